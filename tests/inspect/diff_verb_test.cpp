// The diff verb: how two field lists line up and print, how the readers'
// listings split into fields, and the verb on both sample campaigns after a
// real run, every converted type in each direction, found through the run's
// record of Target names.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "common/bytes.h"
#include "common/error.h"
#include "convert/reference_layout.h"
#include "driver/main_driver.h"
#include "driver/run_context.h"
#include "gamefiles/game.h"
#include "inspect/diff_fields.h"
#include "inspect/diff_listing.h"
#include "inspect/inspect_outcome.h"
#include "support/item_fixture.h"
#include "support/sample_installation.h"
#include "support/test_env.h"

namespace vexmoor {
namespace {

using inspect::DiffField;
using inspect::DiffFields;
using testing::inspect;
using testing::Outcome;

// "<mark> key | source | target" per row, for comparing line-ups.
std::string dump(const std::vector<inspect::DiffRow>& rows) {
  std::string text;
  for (const inspect::DiffRow& row : rows) {
    const char* mark = row.change == inspect::FieldChange::Same      ? " "
                       : row.change == inspect::FieldChange::Changed ? "*"
                       : row.change == inspect::FieldChange::Removed ? "-"
                                                                     : "+";
    text += std::string(mark) + " " + row.key + " | " + row.source + " | " + row.target + "\n";
  }
  return text;
}

std::string dump(const DiffFields& fields) {
  std::string text;
  for (const DiffField& field : fields)
    text += field.key + " = " + field.value + (field.quiet ? " (quiet)" : "") + "\n";
  return text;
}

TEST(DiffLineUp, PairsFieldsByKeyAndPlacesWhatOneSideAloneHas) {
  struct Case {
    const char* what;
    DiffFields source, target;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"same and changed", {{"a", "1"}, {"b", "2"}}, {{"a", "1"}, {"b", "3"}},
       "  a | 1 | 1\n* b | 2 | 3\n"},
      {"added where the Target has it, removed where the Source had it",
       {{"a", "1"}, {"gone", "x"}, {"c", "3"}},
       {{"a", "1"}, {"new", "y"}, {"c", "3"}, {"tail", "z"}},
       "  a | 1 | 1\n- gone | x | \n+ new |  | y\n  c | 3 | 3\n+ tail |  | z\n"},
      {"a field the Target moved stays at its Source place",
       {{"a", "1"}, {"b", "2"}, {"c", "3"}}, {{"c", "3"}, {"a", "1"}, {"b", "2"}},
       "  a | 1 | 1\n  b | 2 | 2\n  c | 3 | 3\n"},
      {"repeated keys pair in order", {{"slot", "A"}, {"slot", "B"}},
       {{"slot", "A"}, {"slot", "C"}, {"slot", "D"}},
       "  slot | A | A\n* slot | B | C\n+ slot |  | D\n"},
      {"an empty field only one side has says nothing", {{"a", "1"}, {"gone", ""}},
       {{"a", "1"}, {"new", ""}}, "  a | 1 | 1\n"},
      {"quiet fields and empty ones show only when they change",
       {{"w0", "0x0", true}, {"w1", "0x1", true}, {"name", ""}, {"gone", "0x2", true}},
       {{"w0", "0x0", true}, {"w1", "0x7", true}, {"name", ""}, {"new", "0x3", true}},
       "* w1 | 0x1 | 0x7\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(dump(inspect::line_up(c.source, c.target)), c.expected) << c.what;
}

TEST(DiffLineUp, PrintsTwoColumnsWithMarksAndACount) {
  const std::string long_text(45, 'x');
  std::vector<inspect::DiffRow> rows = inspect::line_up(
      {{"tileset", "AR2700"}, {"size", "92"}, {"text", long_text}, {"gone", "A\x01"}},
      {{"tileset", "FW2700"}, {"size", "92"}, {"text", "short"}, {"new", "B"}});
  EXPECT_EQ(inspect::render_diff("AR2700.WED (Source)", "FW2700.WED (Target)", rows),
            "AR2700.WED (Source) -> FW2700.WED (Target)\n"
            "* tileset  AR2700                                    FW2700\n"
            "  size     92                                        92\n"
            "* text     " + long_text + "\n"
            "                                                     short\n"
            "- gone     A\\x01\n"
            "+ new                                                B\n"
            "5 fields: 2 changed, 1 removed, 1 added\n");
}

TEST(DiffFields, ReaderListingsSplitIntoTheirFields) {
  struct Case {
    const char* what;
    DiffFields (*split)(std::string_view);
    std::string listing, expected;
  };
  const std::vector<Case> cases = {
      {"creature lines", inspect::listing_fields,
       "CRE V1.0 (824 bytes)\n"
       "name: 93 ~AERIE~\n"
       "experience value: 75  experience: 0\n"
       "ea 2 (PC)  specific 0\n"
       "scripts: override [AERIE] class []\n"
       "abilities: STR 18 INT -1\n"
       "resistances: fire 0 magic fire 0\n"
       "memorised spells:\n"
       "items: 1\n"
       "  slot 9: [IT0000] charges 0/0/0 flags 0x0\n"
       "sounds:\n"
       "  slot 2: 0 ~<NO TEXT>~\n"
       "feat ranks (0x1D8-0x1F1): 0 0  1\n",
       "format = CRE V1.0 (824 bytes)\n"
       "name = 93 ~AERIE~\n"
       "experience value = 75\nexperience = 0\n"
       "ea = 2 (PC)\nspecific = 0\n"
       "scripts override = [AERIE]\nscripts class = []\n"
       "abilities STR = 18\nabilities INT = -1\n"
       "resistances = fire 0 magic fire 0\n"
       "items = 1\nitems slot 9 = [IT0000] charges 0/0/0 flags 0x0\n"
       "sounds slot 2 = 0 ~<NO TEXT>~\n"
       "feat ranks (0x1D8-0x1F1) = 0 0  1\n"},
      {"item lines", inspect::item_listing_fields,
       "signature                 ITM V2.0\n"
       "appearance                \n"
       "category                  20 Long_sword\n"
       "equipping effects: 1\n"
       "  effect 12 Damage: target 2 power 0 resource [] save 0+0\n"
       "ability 0: type 1 (melee) use_icon [ISWORD] damage 1d8+0 type 0, 1 effects\n"
       "  effect 17 Healing: target 1 power 3\n"
       "ability 1: use_icon [ISPELL] first effect 0, 0 effects\n"
       "identified description:\n"
       "What it does.\n\nWeight: 0\n",
       "signature = ITM V2.0\n"
       "appearance = \n"
       "category = 20 Long_sword\n"
       "equipping effects = 1\n"
       "equipping effects effect 0 opcode = 12 Damage\n"
       "equipping effects effect 0 target = 2\nequipping effects effect 0 power = 0\n"
       "equipping effects effect 0 resource = []\nequipping effects effect 0 save = 0+0\n"
       "ability 0 effects = 1 effects\n"
       "ability 0 type = 1 (melee)\nability 0 use_icon = [ISWORD]\n"
       "ability 0 damage = 1d8+0\nability 0 type 2 = 0\n"
       "ability 0 effect 0 opcode = 17 Healing\n"
       "ability 0 effect 0 target = 1\nability 0 effect 0 power = 3\n"
       "ability 1 effects = 0 effects\n"
       "ability 1 = use_icon [ISPELL] first effect 0\n"
       "identified description = What it does. / Weight: 0\n"},
      {"table rows", inspect::table_fields,
       "2DA V1.0\n0\n   NAME   LABEL\nKHALID  10003 7\nIMOEN 10004\n",
       "signature = 2DA V1.0\ndefault = 0\ncolumns = NAME LABEL\n"
       "row KHALID = 10003 7\nrow IMOEN = 10004\n"},
      {"identifier rows", inspect::table_fields, "IDS V1.0\n0 Bonus_to_AC\n12 Damage\n",
       "row IDS = V1.0\nrow 0 = Bonus_to_AC\nrow 12 = Damage\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(dump(c.split(c.listing)), c.expected) << c.what;
}

// Two layouts of one format, the second with 16 bytes inserted into its
// header (as a newer version of a format does): the named fields meet
// wherever each layout puts them, and the moved table shows its new offset.
TEST(DiffFields, TwoLayoutsOfAFormatLineUpByFieldName) {
  using P = SectionPlacement;
  const std::vector<ReferenceSection> first = {
      {"header", P::Header, 0, 0, 0, 0x20, {{0x08, "WED", "tileset"}, {0x10, "BCS", "script"}}},
      {"actors", P::Table, 0x18, 0x1C, 4, 8, {{0x00, "CRE", "creature"}}},
  };
  const std::vector<ReferenceSection> second = {
      {"header", P::Header, 0, 0, 0, 0x30, {{0x08, "WED", "tileset"}, {0x20, "BCS", "script"}}},
      {"actors", P::Table, 0x28, 0x2C, 4, 8, {{0x00, "CRE", "creature"}}},
  };
  auto file = [](const char* signature, size_t header, size_t script, size_t table) {
    Bytes bytes(header + 8, '\0');
    bytes.replace(0, 8, signature);
    bytes.replace(0x08, 6, "AR0100");
    bytes.replace(script, 6, "SCRIPT");
    write_u32(bytes, table, static_cast<uint32_t>(header));
    write_u32(bytes, table + 4, 1);
    bytes.replace(header, 6, "GUARD1");
    return bytes;
  };
  Bytes old_form = file("FORMV1.0", 0x20, 0x10, 0x18);
  Bytes new_form = file("FORMV2.0", 0x30, 0x20, 0x28);
  std::vector<inspect::DiffRow> rows = inspect::line_up(
      inspect::reference_fields(old_form, "A.FRM", first, nullptr, false),
      inspect::reference_fields(new_form, "A.FRM", second, nullptr, false));
  EXPECT_EQ(dump(rows),
            "* signature | FORMV1.0 | FORMV2.0\n"
            "* size | 40 | 56\n"
            "  header tileset | AR0100 | AR0100\n"
            "  header script | SCRIPT | SCRIPT\n"
            "  actors count | 1 | 1\n"
            "* actors offset | 0x20 | 0x30\n"
            "  actors 0 creature | GUARD1 | GUARD1\n");
}

// The sample campaign of each direction, converted whole once for all the
// cases of its suite.
struct ConvertedSample {
  ConvertedSample(testing::SampleInstallation (*write)(const std::string&),
                  const char* answers, void (*prepare)(const testing::SampleInstallation&)) {
    sample = write(dir.path());
    if (prepare) prepare(sample);
    std::ostringstream console, errors;
    std::istringstream input(answers);
    RunContext ctx{console, errors, input};
    testing::ScopedCwd cwd(sample.target);
    status = run_program(ctx, {"vexmoor"});
    log = console.str();
  }

  Outcome diff(const std::vector<std::string>& names) const {
    std::vector<std::string> words = {"diff", sample.source, sample.target};
    words.insert(words.end(), names.begin(), names.end());
    return inspect(words);
  }

  testing::TempDir dir;
  testing::SampleInstallation sample;
  int status = -1;
  std::string log;
};

// The printed comparison with every run of spaces as one, so that a case
// names a line without its column padding.
std::string squeezed(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != ' ' || out.empty() || out.back() != ' ') out += c;
  return out;
}

struct DiffCase {
  std::vector<std::string> names;  // NAME.EXT [TARGET_NAME.EXT]
  std::vector<std::string> lines;  // squeezed lines the comparison shows
};

void PrintTo(const DiffCase& c, std::ostream* out) { *out << c.names[0]; }

void expect_diff(const ConvertedSample& run, const DiffCase& c) {
  ASSERT_EQ(run.status, 0) << run.log;
  Outcome o = run.diff(c.names);
  ASSERT_EQ(o.status, 0) << o.err;
  const std::string shown = squeezed(o.out);
  for (const std::string& line : c.lines)
    EXPECT_NE(shown.find("\n" + squeezed(line) + "\n"), std::string::npos) << line << "\n"
                                                                          << o.out;
}

// Every row of the record names a resource the Target now has (where the
// Source's own resource reads at all).
void expect_record_resolves(const ConvertedSample& run, const std::vector<std::string>& rows) {
  ASSERT_EQ(run.status, 0) << run.log;
  const std::string record = testing::read_file(run.sample.target + "/vexmoor/names.tsv");
  for (const std::string& row : rows)
    EXPECT_NE(("\n" + record).find("\n" + row + "\n"), std::string::npos) << row << "\n" << record;
  testing::CapturedCommon common;
  Game source = load_game(common.common, std::vector<std::string>{run.sample.source});
  Game target = load_game(common.common, std::vector<std::string>{run.sample.target});
  testing::ScopedCwd cwd(run.sample.target);
  std::istringstream lines(record);
  int resolved = 0;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string source_name, type, target_name;
    ASSERT_TRUE(fields >> source_name >> type >> target_name) << line;
    try {
      load_resource(common.common, source, source_name, type);
    } catch (const Failure&) {
      continue;  // the sample's lava tileset has no tiles to read
    }
    EXPECT_NO_THROW(load_resource(common.common, target, target_name, type)) << line;
    ++resolved;
  }
  EXPECT_GT(resolved, 50);
}

class Bg1ToBg2Diff : public ::testing::TestWithParam<DiffCase> {
 protected:
  static void SetUpTestSuite() {
    run_ = new ConvertedSample(
        [](const std::string& out) { return testing::write_sample_installation(out); }, "K\nN\n",
        nullptr);
  }
  static void TearDownTestSuite() {
    delete run_;
    run_ = nullptr;
  }
  static inline ConvertedSample* run_ = nullptr;
};

TEST_P(Bg1ToBg2Diff, ShowsTheConversionFieldByField) { expect_diff(*run_, GetParam()); }

TEST_F(Bg1ToBg2Diff, RecordOfTargetNamesNamesEveryConvertedAndLinkedResource) {
  expect_record_resolves(*run_, {"BALDUR\tGAM\tBALDUR", "WORLDMAP\tWMP\tWORLDMAP",
                                 "AR2700\tARE\tFW2700", "AR2700\tWED\tFW2700",
                                 "AR2700\tTIS\t_AR2700", "CHARSTR\t2DA\tCHARSTR",
                                 "KHALID\tCRE\t_KHALID", "SPWI101\tSPL\tSPWI101"});
}

INSTANTIATE_TEST_SUITE_P(
    EveryConvertedType, Bg1ToBg2Diff,
    ::testing::Values(
        DiffCase{{"AR2700.ARE"},
                 {"* header tileset AR2700 FW2700", "* header area north AR2800 FW2800",
                  "* header area script AR2700 _AR2700", "  actors count 3 3",
                  "* actors 0 creature CR000000 _R000000",
                  // A long Source value puts the Target's on a line of its own.
                  "* info points 0 text 10051 ~You see the way to the next area.~\n"
                  "  92 ~You see the way to the next area.~",
                  "* spawn points 0 creature 1 SPSP0000 _DSP0000",
                  // The song numbers past 32 move up by one.
                  "* song entry +0x00 0x00000028 (40) 0x00000029 (41)"}},
        DiffCase{{"ar2700.wed"},
                 {"* overlay tileset AR2700 _AR2700",
                  // The tile map's cells under an overlay name themselves.
                  "* bytes +0x40 0xFFFF0000 (4294901760) 0x00010000 (65536)"}},
        DiffCase{{"AR2700.TIS"}, {"  size 256 256"}},
        DiffCase{{"BALDUR.GAM"},
                 {"* signature GAMEV1.1 GAMEV2.0", "* header current area AR2700 FW2700",
                  "* non-party characters 0 creature IMOEN _IMOEN",
                  "+ familiars offset 0x4D4", "+ familiars CRE +0x00 FAMPSD"}},
        DiffCase{{"WORLDMAP.WMP"},
                 {"* map background WORLDMAP _ORLDMAP", "* areas 3 loading area AR3000 FW3000",
                  "* links 0 encounter area 1 AR3000 FW3000"}},
        DiffCase{{"ST0000.STO"},
                 {"* header name 10037 ~Store ST0000~ 100 ~Store ST0000~",
                  "* items for sale 0 item IT0000 _IT0000", "  cures 0 spell SPPR101 SPPR101"}},
        DiffCase{{"KHALID.CRE"},
                 {"* scripts override [KHALID] [_KHALID]", "* dialogue [KHALIDJ] [_KHALIDJ]",
                  "* portraits small [KHALIDS] [_HALIDS]"}},
        DiffCase{{"IT0000.ITM"},
                 {"  signature ITM V1 ITM V1", "* icon ISWORD _ISWORD",
                  "* ability 0 use_icon [ISWORD] [_ISWORD]", "  ability 0 damage 1d8+0 1d8+0"}},
        DiffCase{{"SPWI101.SPL"},
                 {"* unidentified_name 10009 ~Spell SPWI101~ 76 ~Spell SPWI101~",
                  "* icon ISPELL _ISPELL"}},
        DiffCase{{"AR2700.BCS"},
                 {"* block 0 trigger 0 Global(\"Visited\",\"AR2700\",0) "
                  "Global(\"Visited\",\"FW2700\",0)",
                  "  block 0 response 0 RESPONSE #100 RESPONSE #100",
                  "* block 0 response 0 action 1 CreateItem(\"IT0000\",1,0,0) "
                  "CreateItem(\"_IT0000\",1,0,0)"}},
        DiffCase{{"DL000000.DLG"},
                 {"* state 0 10043 ~Welcome to AR2700.~ 119 ~Welcome to AR2700.~",
                  "  state 0 trigger Global(\"Met\",\"GLOBAL\",0) Global(\"Met\",\"GLOBAL\",0)",
                  "* state 0 reply 0 next DL000000 state 1 _L000000 state 1",
                  "  state 0 reply 1 next end end"}},
        DiffCase{{"CHARSTR.2DA"}, {"* row KHALID 10003 7 40 7", "* row IMOEN 10004 10004 41 41"}},
        // A Target name given on the command line needs no record.
        DiffCase{{"AR2800.ARE", "FW2800.ARE"}, {"* header tileset AR2800 FW2800"}}));

// The BG2 Source's first item gains effects before the run, so the
// comparison shows them beside their IWD2 form.
void give_first_item_effects(const testing::SampleInstallation& sample) {
  testing::CapturedCommon common;
  Game source = load_game(common.common, std::vector<std::string>{sample.source});
  Bytes item = load_resource(common.common, source, "IT0001", "ITM").contents;
  testing::FixtureItem potion;
  potion.category = 9;
  potion.identified_name = read_i32(item, 0x0C);
  potion.icon = "IPOTION";
  testing::FixtureAbility drink;
  drink.type = 3;
  drink.use_icon = "IPOTION";
  testing::FixtureEffect heal;
  heal.opcode = 17;
  heal.target = 1;
  heal.parameter1 = 8;
  drink.effects.push_back(heal);
  potion.abilities.push_back(drink);
  testing::FixtureEffect armour;
  armour.opcode = 0;
  armour.parameter1 = 2;
  potion.equipping_effects.push_back(armour);
  testing::write_file_with_parents(sample.source + "/override/IT0001.ITM", potion.bytes());
}

class Bg2ToIwd2Diff : public ::testing::TestWithParam<DiffCase> {
 protected:
  static void SetUpTestSuite() {
    run_ = new ConvertedSample(testing::write_iwd2_sample_installation, "D\nN\n",
                               give_first_item_effects);
  }
  static void TearDownTestSuite() {
    delete run_;
    run_ = nullptr;
  }
  static inline ConvertedSample* run_ = nullptr;
};

TEST_P(Bg2ToIwd2Diff, ShowsTheConversionFieldByField) { expect_diff(*run_, GetParam()); }

TEST_F(Bg2ToIwd2Diff, RecordOfTargetNamesNamesEveryConvertedAndLinkedResource) {
  expect_record_resolves(*run_, {"BALDUR\tGAM\tBALDUR", "AR2700\tARE\tAR0000",
                                 "AERIE\tCRE\t_AERIE", "IT0001\tITM\t_IT0001"});
}

// The V2.2 sound table takes the V1.0 sounds into other slots: each Target
// slot meets the Source slot it came from.
TEST_F(Bg2ToIwd2Diff, CreatureSoundsMeetTheSlotsTheyCameFrom) {
  ASSERT_EQ(run_->status, 0) << run_->log;
  Outcome o = run_->diff({"AERIE.CRE"});
  ASSERT_EQ(o.status, 0) << o.err;
  const std::string shown = squeezed(o.out);
  size_t slot = shown.find("\n* sounds slot 9 ");
  ASSERT_NE(slot, std::string::npos) << o.out;
  const std::string line = shown.substr(slot + 1, shown.find('\n', slot + 1) - slot - 1);
  // Source slot 9 went to the Target's third slot: its text on both sides.
  const size_t first = line.find(" ~AERIE~ ");
  EXPECT_NE(first, std::string::npos) << line;
  EXPECT_EQ(line.substr(line.size() - 8), " ~AERIE~") << line;
  EXPECT_NE(shown.find("\n+ sounds Target slot 1 0 ~<NO TEXT>~\n"), std::string::npos) << o.out;
}

INSTANTIATE_TEST_SUITE_P(
    EveryConvertedType, Bg2ToIwd2Diff,
    ::testing::Values(
        // The fields of a V1.0 creature meet their V2.2 places; what only one
        // format has is removed or added.
        DiffCase{{"AERIE.CRE"},
                 {"* format CRE V1.0 (824 bytes) CRE V2.2 (2306 bytes)",
                  "* levels 3 0 0 total 3, fighter 3", "* abilities STR 0 14",
                  "+ saves fortitude 0", "* scripts override [AERIE] [_AERIE]",
                  "- scripts class []", "+ scripts team []", "+ challenge rating 0",
                  "* dialogue [AERIEJ] [_AERIEJ]",
                  "* items slot 9 [IT0000] charges 0/0/0 flags 0x0 [_IT0000] charges 0/0/0 "
                  "flags 0x0",
                  "* hit points 0 / 0 28 / 28"}},
        // An ITM V1 beside its ITM V2.0 form, the effects by opcode name.
        DiffCase{{"IT0001.ITM"},
                 {"* signature ITM V1 ITM V2.0", "* category 9 9 Potion",
                  "  equipping effects effect 0 opcode 0 Bonus_to_AC 0 Bonus_to_AC",
                  "  equipping effects effect 0 p1 2 2",
                  "  ability 0 effect 0 opcode 17 Healing 17 Healing",
                  "  ability 0 effect 0 p1 8 8"}},
        DiffCase{{"SPPR101.SPL"}, {"* icon ISPELL _ISPELL"}},
        DiffCase{{"AR2700.ARE"},
                 {"* header tileset AR2700 AR0000", "* actors 0 creature CR000000 _R000000"}},
        DiffCase{{"AR2700.WED"}, {"* overlay tileset AR2700 _AR2700"}},
        DiffCase{{"BALDUR.GAM"},
                 {"  signature GAMEV2.0 GAMEV2.0",
                  "* non-party characters 0 creature AERIE _AERIE"}},
        DiffCase{{"WORLDMAP.WMP"}, {"* areas 0 area AR2700 AR0000"}},
        DiffCase{{"ST0000.STO"}, {"* items for sale 0 item IT0000 _IT0000"}},
        // The block the conversion puts first is added; the Source's block
        // still meets its converted form.
        DiffCase{{"AR2700.BCS"},
                 {"* blocks 1 2", "+ Target block 0 trigger 0 InCutsceneMode()",
                  "* block 0 trigger 0 Global(\"Visited\",\"AR2700\",0) "
                  "Global(\"Visited\",\"AR0000\",0)",
                  "* block 0 response 0 action 1 CreateItem(\"IT0000\",1,0,0) "
                  "CreateItem(\"_IT0000\",1,0,0)"}},
        DiffCase{{"AERIEJ.DLG"}, {"  states 1 1"}}));

// The same campaign into IWD2's own forms. The Source's first area gains a
// projectile trap and its first store becomes a container with a capacity,
// so that the comparison shows what only one version has and what moved.
void ask_for_iwd2_forms(const testing::SampleInstallation& sample) {
  const std::string configuration = sample.target + "/vexmoor/configuration";
  testing::write_file_with_parents(
      configuration, testing::read_file(configuration) + "~iwd2.formats~ [ ~native~ ]\n");
  testing::CapturedCommon common;
  Game source = load_game(common.common, std::vector<std::string>{sample.source});
  Bytes area = load_resource(common.common, source, "AR2700", "ARE").contents;
  write_u32(area, 0xCC, static_cast<uint32_t>(area.size()));
  write_u32(area, 0xD0, 1);
  area += Bytes(0x1C, '\0');
  testing::write_file_with_parents(sample.source + "/override/AR2700.ARE", area);
  Bytes store = load_resource(common.common, source, "ST0000", "STO").contents;
  write_u32(store, 0x08, 5);
  write_u16(store, 0x22, 100);
  testing::write_file_with_parents(sample.source + "/override/ST0000.STO", store);
}

class Bg2ToIwd2FormsDiff : public ::testing::TestWithParam<DiffCase> {
 protected:
  static void SetUpTestSuite() {
    run_ = new ConvertedSample(testing::write_iwd2_sample_installation, "D\nN\n",
                               ask_for_iwd2_forms);
  }
  static void TearDownTestSuite() {
    delete run_;
    run_ = nullptr;
  }
  static inline ConvertedSample* run_ = nullptr;
};

TEST_P(Bg2ToIwd2FormsDiff, ShowsEachVersionBesideTheOtherFieldByField) {
  expect_diff(*run_, GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    AreaStoreAndSavedGame, Bg2ToIwd2FormsDiff,
    ::testing::Values(
        // The header fields IWD2 inserts at 0x54 and the actors' difficulty
        // mask are added; BG2's projectile traps are removed; every section
        // moves by the inserted bytes.
        DiffCase{{"AR2700.ARE"},
                 {"* signature AREAV1.0 AREAV9.1", "* header tileset AR2700 AR0000",
                  "+ header party level for difficulty 2 11",
                  "+ header party level for difficulty 3 13", "+ header average party level 0",
                  "* actors offset 0x11C 0x12C", "* actors 0 creature CR000000 _R000000",
                  "+ actors 0 difficulties 7", "- projectile traps count 1"}},
        // A container is another type in IWD2; its capacity meets its new place.
        DiffCase{{"ST0000.STO"},
                 {"* signature STORV1.0 STORV9.0", "* header type 5 4", "  header capacity 100 100",
                  "* items for sale offset 0x9C 0xF0", "* items for sale 0 item IT0000 _IT0000"}},
        // The character records line up by name, the familiars by place;
        // BG2's stored locations have no IWD2 form.
        DiffCase{{"BALDUR.GAM"},
                 {"* signature GAMEV2.0 GAMEV2.2", "* header current area AR2700 AR0000",
                  "  party members count 0 0", "- stored locations count 0",
                  "* non-party characters 0 creature AERIE _AERIE",
                  "* non-party characters 0 area AR2700 AR0000",
                  "  familiars CRE +0x00 FAMPSD FAMPSD", "  familiars CRE +0x40 FAMQUAS FAMQUAS"}}));

TEST(DiffVerb, FailsWithOneLineNamingWhatIsWrong) {
  testing::TempDir dir;
  testing::SampleInstallation sample = testing::write_sample_installation(dir.path());
  struct Case {
    std::vector<std::string> names;
    std::string err;
  };
  const std::string record = sample.target + "/vexmoor/names.tsv";
  const std::vector<Case> before_a_run = {
      {{}, "vexmoor-inspect: usage: vexmoor-inspect diff SOURCE_GAME TARGET_GAME NAME.EXT "
           "[TARGET_NAME.EXT]\n"},
      {{"AR2700"}, "vexmoor-inspect: expected NAME.EXT, got [AR2700]\n"},
      {{"AR2700.ARE", "FW2700"}, "vexmoor-inspect: expected TARGET_NAME.EXT, got [FW2700]\n"},
      {{"AR2700.ARE", "FW2700.WED"},
       "vexmoor-inspect: expected a Target resource of type ARE, got [FW2700.WED]\n"},
      {{"AR2700.ARE"}, "vexmoor-inspect: no record of Target names in " + sample.target +
                           " (vexmoor/names.tsv): name the Target resource after the Source one\n"},
  };
  for (const Case& c : before_a_run) {
    std::vector<std::string> words = {"diff", sample.source, sample.target};
    words.insert(words.end(), c.names.begin(), c.names.end());
    Outcome o = inspect(words);
    EXPECT_EQ(o.status, 1) << c.err;
    EXPECT_EQ(o.err, c.err);
    EXPECT_EQ(o.out, "");
  }
  testing::write_file_with_parents(record, "AR2700\tARE\tFW2700\n");
  Outcome o = inspect({"diff", sample.source, sample.target, "AR2800.ARE"});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, "vexmoor-inspect: AR2800.ARE is not in the record of Target names " + record +
                       "\n");
}

}  // namespace
}  // namespace vexmoor
