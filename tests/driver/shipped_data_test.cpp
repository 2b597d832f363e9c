// The shipped data sets at work. The program's own translation, over games
// carrying the shipped pseudo identifier files and rules, takes every effect,
// icon and slot the fact maps pair to its counterpart in both directions; and
// a whole BG2-to-IWD2 start-up and run, set up by --init in an IWD2 folder
// that holds only what the game ships (IWD2.exe, icewind2.ini, the index and
// its archives, the string table), writes items whose effects carry the IWD2
// numbers, leaves out with its rule line an effect IWD2 lacks, and gives the
// items IWD2's categories, and writes areas, stores and the saved game in
// IWD2's own forms; a spell with the same effects gets them the same way,
// its portrait icon numbered as IWD2 numbers it. A BG1-to-BG2 run set up
// the same way does the same for an item and a spell.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <ostream>
#include <sstream>

#include "common/bytes.h"
#include "common/files.h"
#include "convert/reference_reader.h"
#include "driver/main_driver.h"
#include "driver/run_context.h"
#include "rules/rule_file.h"
#include "rules/rule_loader.h"
#include "rules/translate_effects.h"
#include "rules/translate_ids.h"
#include "support/area_fixture.h"
#include "support/installations.h"
#include "support/item_fixture.h"
#include "support/two_game_run.h"
#include "tools/make_data/fact_table.h"

namespace vexmoor::testing {
namespace {

namespace fs = std::filesystem;

const std::string kData = std::string(VEXMOOR_SOURCE_DIR) + "/data";
const std::string kFacts = kData + "/facts";

// Source number -> the Target number the map pairs it with.
std::map<int, int> paired(const std::string& map_file, const std::string& source_column,
                          const std::string& target_column, const std::string& offhand = "") {
  FactTable map(kFacts, map_file);
  std::map<int, int> pairs;
  for (const auto& row : map.rows()) {
    const std::string& match = row[map.column("match")];
    if (match != "same" && match != "renumbered") continue;
    int to = map.number(row, target_column);
    if (!offhand.empty() && !row[map.column(offhand)].empty()) to = map.number(row, offhand);
    pairs[map.number(row, source_column)] = to;
  }
  return pairs;
}

// The pseudo identifier files of a data set put where the configuration
// installs them, and its rules read as a run reads them.
class ShippedDataTest : public TwoGameRunTest {
 protected:
  void load_data_set(const std::string& set) {
    for (const char* file : {"SRCOP", "SRCICON", "SRCSLOT"})
      source.add_override(std::string(file) + ".IDS",
                          read_file(kData + "/" + set + "/source-override/" + file + ".IDS"));
    for (const char* file : {"TARGOP", "TARGICON", "TARGSLOT"})
      target.add_override(std::string(file) + ".IDS",
                          read_file(kData + "/" + set + "/target-override/" + file + ".IDS"));
    load();
    RulesContext rules = ctx.rules_context();
    load_rule_directory(ctx.common, kData + "/" + set + "/rules", rule_loader(rules));
  }
  void check_every_pair(const struct Direction& direction);
};

struct Direction {
  const char* set;
  const char* source;
  const char* target;
  const char* opcode_map;
  const char* icon_map;
};

void ShippedDataTest::check_every_pair(const Direction& d) {
  load_data_set(d.set);
  RulesContext rules = ctx.rules_context();
  std::string source_number = std::string(d.source) + "_number";
  std::string target_number = std::string(d.target) + "_number";

  for (auto [from, to] : paired(d.opcode_map, source_number, target_number)) {
    EffectRecord effect;
    effect.opcode = static_cast<uint16_t>(from);
    std::vector<EffectRecord> converted = convert_effect(rules, "TEST", effect);
    ASSERT_EQ(converted.size(), 1u) << "opcode " << from;
    EXPECT_EQ(converted[0].opcode, to) << "opcode " << from;
  }
  for (auto [from, to] : paired(d.icon_map, source_number, target_number))
    EXPECT_EQ(convert_icon(rules, from), to) << "icon " << from;

  std::map<int, int> slots;
  if (std::string(d.target) == "iwd2")
    slots = paired("item_slot_map_bg2_iwd2.tsv", "bg2_position", "iwd2_position",
                   "iwd2_offhand_position");
  else
    for (int slot = 0; slot <= 37; ++slot) slots[slot] = slot;
  for (auto [from, to] : slots) {
    if (from >= 38) continue;  // the selection words are no slots
    EXPECT_EQ(translate_ids_value(rules, from, "SRCSLOT", "TARGSLOT", IdsReport::Off), to)
        << "slot " << from;
  }
  EXPECT_EQ(error_file("ICON"), "");
}

TEST_F(ShippedDataTest, BaldursGateIntoBaldursGateTwoPairsEveryEffectIconAndSlot) {
  check_every_pair({"bg1-bg2", "bg1", "bg2", "opcode_map_bg1_bg2.tsv",
                    "portrait_icon_map_bg1_bg2.tsv"});
}

TEST_F(ShippedDataTest, BaldursGateTwoIntoIcewindDaleTwoPairsEveryEffectIconAndSlot) {
  check_every_pair({"bg2-iwd2", "bg2", "iwd2", "opcode_map_bg2_iwd2.tsv",
                    "portrait_icon_map_bg2_iwd2.tsv"});
  // An icon IWD2 lacks keeps its number and leaves the rule line to complete.
  RulesContext rules = ctx.rules_context();
  EXPECT_EQ(convert_icon(rules, 1), 1);
  EXPECT_EQ(error_file("ICON"), "~Dire_Charm.srcicon~ [ ~1.targicon~ ]\n");
}

constexpr int kPortraitIconOpcode = 142;

// The opcode of each equipping effect of an ITM V2.0 file.
std::vector<int> equipping_opcodes(const std::string& item) {
  EXPECT_EQ(item.substr(0, 8), "ITM V2.0");
  uint32_t table = read_u32(item, 0x6A);
  uint16_t count = read_u16(item, 0x70);
  std::vector<int> opcodes;
  for (uint32_t i = 0; i < count; ++i) opcodes.push_back(read_u16(item, table + 48 * i));
  return opcodes;
}

// One effect as written: its opcode and second parameter (the portrait
// icon of an icon effect).
struct WrittenEffect {
  int opcode;
  int parameter2;
  bool operator==(const WrittenEffect&) const = default;
};
std::ostream& operator<<(std::ostream& out, const WrittenEffect& e) {
  return out << e.opcode << "/" << e.parameter2;
}

// Effects of a container: `own` of them to carry itself, the rest on its
// one ability, with `lacking` (an opcode the Target lacks) amid the
// ability's and the portrait-icon effect showing icon `icon`.
struct EffectSplit {
  std::vector<FixtureEffect> own, ability;
  std::vector<WrittenEffect> own_written, ability_written;  // with the Target numbers
};
EffectSplit split_effects(const std::map<int, int>& opcodes, uint16_t lacking,
                          std::pair<int, int> icon) {
  EffectSplit split;
  size_t index = 0;
  for (auto [from, to] : opcodes) {
    FixtureEffect effect;
    effect.opcode = static_cast<uint16_t>(from);
    WrittenEffect written{to, 0};
    if (from == kPortraitIconOpcode) {
      effect.parameter2 = icon.first;
      written.parameter2 = icon.second;
    }
    bool own = index++ < opcodes.size() / 2;
    (own ? split.own : split.ability).push_back(effect);
    (own ? split.own_written : split.ability_written).push_back(written);
    if (index == opcodes.size() * 3 / 4) {
      FixtureEffect unpaired;
      unpaired.opcode = lacking;
      split.ability.push_back(unpaired);
    }
  }
  return split;
}

// The effects an ITM V1 or SPL V1 file carries itself and those of its
// first ability, in table order.
std::pair<std::vector<WrittenEffect>, std::vector<WrittenEffect>> written_effects(
    const std::string& file) {
  uint32_t table = read_u32(file, 0x6A);
  auto range = [&](uint32_t first, uint32_t count) {
    std::vector<WrittenEffect> effects;
    for (uint32_t i = first; i < first + count; ++i)
      effects.push_back({read_u16(file, table + 48 * i), read_i32(file, table + 48 * i + 8)});
    return effects;
  };
  uint32_t ability = read_u32(file, 0x64);
  return {range(0, read_u16(file, 0x70)),
          range(read_u16(file, ability + 0x20), read_u16(file, ability + 0x1E))};
}

// The Target name the run recorded for a Source resource.
std::string recorded_name(const std::string& target, const std::string& source,
                          const std::string& type) {
  std::istringstream rows(read_file(target + "/vexmoor/names.tsv"));
  for (std::string line; std::getline(rows, line);)
    if (line.starts_with(source + "\t" + type + "\t"))
      return line.substr(source.size() + type.size() + 2);
  return "<not recorded>";
}

// The lines of an error file but the notes on effects whose fields the run
// leaves as they are (and, for items, on their descriptions).
std::vector<std::string> opcode_reports(const std::string& target) {
  std::istringstream lines(read_file(target + "/vexmoor/errors/OPCODE"));
  std::vector<std::string> reports;
  for (std::string line; std::getline(lines, line);)
    if (!line.starts_with("VERIFY ") && !line.starts_with("DESCRIBE ")) reports.push_back(line);
  return reports;
}

// Every file below the folder but the program's own, by relative path.
std::map<std::string, std::string> game_files(const std::string& folder) {
  return testing::files_below(folder, "vexmoor");
}

int run_in(const std::string& folder, const std::vector<std::string>& args,
           const std::string& input, std::string& console_text) {
  std::ostringstream console, errors;
  std::istringstream in(input);
  ScopedCwd cwd(folder);
  RunContext ctx(console, errors, in);
  int status = run_program(ctx, args);
  console_text = console.str();
  return status;
}

TEST(ShippedDataRun, BaldursGateTwoIntoABareIcewindDaleTwo) {
  TempDir dir;
  FixtureGame bg2 = installation(InstalledGame::Bg2WithThrone);
  // One item carries every BG2 effect IWD2 has; the others one category
  // each, armour and shields told apart by their appearance.
  std::map<int, int> opcodes = paired("opcode_map_bg2_iwd2.tsv", "bg2_number", "iwd2_number");
  FixtureItem all_effects;
  all_effects.category = 20;
  for (auto [from, to] : opcodes)
  {
    FixtureEffect effect;
    effect.opcode = static_cast<uint16_t>(from);
    all_effects.equipping_effects.push_back(effect);
  }
  // And one IWD2 lacks: BG2's save against death (IWD2's 33 is fortitude).
  FixtureEffect unpaired;
  unpaired.opcode = 33;
  all_effects.equipping_effects.push_back(unpaired);
  bg2.add_biff_file("data\\Items.bif", "ITALL", "ITM", all_effects.bytes());
  // A spell with the same effects, casting and ability sharing them; its
  // portrait icon (Hopelessness) has another number in IWD2.
  EffectSplit split = split_effects(opcodes, 33, {44, 47});
  FixtureSpell spell;
  spell.casting_effects = split.own;
  spell.abilities = {{"", split.ability}};
  bg2.add_biff_file("data\\Spells.bif", "SPALL", "SPL", spell.bytes());
  struct Category {
    uint16_t bg2;
    const char* appearance;
    uint16_t iwd2;
  };
  const Category categories[] = {
      {0, "", 0},     {1, "", 1},     {2, "2A", 60}, {2, "3A", 62},  {2, "4A", 65},
      {2, "2W", 67},  {5, "", 5},     {9, "", 9},    {12, "D1", 41}, {12, "D3", 49},
      {20, "", 20},   {28, "", 28},   {35, "", 35},
  };
  std::vector<std::string> names = {"ITALL.ITM", "SPALL.SPL"};
  for (size_t i = 0; i < std::size(categories); ++i) {
    FixtureItem item;
    item.category = categories[i].bg2;
    item.appearance = categories[i].appearance;
    std::string name = "ITCAT" + std::to_string(i);
    bg2.add_biff_file("data\\Items.bif", name, "ITM", item.bytes());
    names.push_back(name + ".ITM");
  }
  std::string source = write_installation(bg2, InstalledGame::Bg2WithThrone, dir / "bg2");
  std::string target =
      write_installation(installation(InstalledGame::Iwd2), InstalledGame::Iwd2, dir / "iwd2");

  auto target_before = game_files(target);
  std::string console;
  ASSERT_EQ(run_in(target, {"vexmoor", "--init", source}, "", console), 0) << console;
  std::vector<std::string> args = {"vexmoor"};
  args.insert(args.end(), names.begin(), names.end());
  // Rare sounds kept, no kits.
  int status = run_in(target, args, "K\nN\n", console);
  ASSERT_EQ(status, 0) << console;

  std::string override_folder = target + "/override/";
  std::vector<int> expected;
  for (auto [from, to] : opcodes) expected.push_back(to);
  std::sort(expected.begin(), expected.end());
  std::string item = read_file(override_folder + "_ITALL.ITM");
  std::vector<int> written = equipping_opcodes(item);
  EXPECT_EQ(written, expected);
  auto icon = std::find(written.begin(), written.end(), kPortraitIconOpcode);
  ASSERT_NE(icon, written.end());
  EXPECT_EQ(read_i32(item, read_u32(item, 0x6A) + 48 * (icon - written.begin()) + 8), 0);
  auto [casting, ability] =
      written_effects(read_file(override_folder + recorded_name(target, "SPALL", "SPL") + ".SPL"));
  EXPECT_EQ(casting, split.own_written);
  EXPECT_EQ(ability, split.ability_written);
  for (size_t i = 0; i < std::size(categories); ++i) {
    std::string item = read_file(override_folder + "_ITCAT" + std::to_string(i) + ".ITM");
    EXPECT_EQ(read_u16(item, 0x1C), categories[i].iwd2) << "category " << categories[i].bg2;
  }
  // Every paired effect found its Target opcode: besides the notes on
  // effects whose fields the run leaves as they are, the reports are the
  // rule lines of the effect IWD2 lacks, which was left out (the last
  // resource named is converted first).
  EXPECT_EQ(opcode_reports(target),
            (std::vector<std::string>{
                "~Stat_Save_vs_Death_Modifier.srcop~ [ ~~ ] // left out of SPALL",
                "~Stat_Save_vs_Death_Modifier.srcop~ [ ~~ ] // left out of ITALL"}));
  EXPECT_FALSE(file_exists(target + "/vexmoor/errors/ICON"));
  // The Source's override is as it was: the pseudo files were taken out.
  for (const char* file : {"SRCOP.IDS", "SRCICON.IDS", "SRCSLOT.IDS"})
    EXPECT_FALSE(file_exists(source + "/override/" + file)) << file;

  // The run turned acceleration off in icewind2.ini; the uninstall puts the
  // Target back, that file included.
  EXPECT_NE(read_file(target + "/icewind2.ini"), target_before["icewind2.ini"]);
  ASSERT_EQ(run_in(target, {"vexmoor", "--uninstall"}, "", console), 0) << console;
  EXPECT_NE(console.find("Restored icewind2.ini from vexmoor/backup/IWD2icewind2.ini\n"),
            std::string::npos)
      << console;
  EXPECT_EQ(game_files(target), target_before);
}

// The configuration --init writes for an IWD2 Target asks for IWD2's own
// forms: the saved game, the area it names and a store come out as IWD2
// writes them, and read back with the program's readers.
TEST(ShippedDataRun, BaldursGateTwoIntoIcewindDaleTwoWritesIwd2sOwnForms) {
  TempDir dir;
  FixtureGame bg2 = installation(InstalledGame::Bg2WithThrone);
  bg2.add_biff_file("data\\AREA0100.bif", "AR0100", "ARE", bg1_area("AR0100").bytes());
  bg2.add_biff_file("data\\AREA0100.bif", "AR0100", "WED", bg1_tileset("AR0100", 1, 1, {}));
  bg2.add_biff_file("data\\Default.bif", "ST0100", "STO", store_file(1, "", "").bytes());
  SectionedFile game = saved_game_file("GAMEV2.0", "AR0100");
  game.single(kGameFamiliars, game_familiars());
  bg2.add_biff_file("data\\Default.bif", "BALDUR", "GAM", game.bytes());
  std::string source = write_installation(bg2, InstalledGame::Bg2WithThrone, dir / "bg2");
  std::string target =
      write_installation(installation(InstalledGame::Iwd2), InstalledGame::Iwd2, dir / "iwd2");

  std::string console;
  ASSERT_EQ(run_in(target, {"vexmoor", "--init", source}, "", console), 0) << console;
  EXPECT_NE(read_file(target + "/vexmoor/configuration").find("\n~iwd2.formats~ [ ~native~ ]\n"),
            std::string::npos);
  // A run that names resources follows only the areas it names.
  ASSERT_EQ(run_in(target, {"vexmoor", "BALDUR.GAM", "AR0100.ARE", "ST0100.STO"}, "K\nN\n",
                   console),
            0)
      << console;

  // The record of the run names each Target file.
  std::map<std::string, std::string> written;
  std::istringstream record(read_file(target + "/vexmoor/names.tsv"));
  for (std::string source_name, type, target_name; record >> source_name >> type >> target_name;)
    written[source_name + "." + type] = target_name + "." + type;
  const std::pair<const char*, const char*> forms[] = {
      {"AR0100.ARE", "AREAV9.1"}, {"ST0100.STO", "STORV9.0"}, {"BALDUR.GAM", "GAMEV2.2"}};
  for (const auto& [name, signature] : forms) {
    ASSERT_TRUE(written.count(name)) << name << "\n" << console;
    std::string file = written[name];
    std::string bytes = read_file(target + "/override/" + file);
    EXPECT_EQ(bytes.substr(0, 8), signature) << file;
    EXPECT_NO_THROW(check_references(bytes, file, file.substr(file.size() - 3))) << file;
  }
}

TEST(ShippedDataRun, BaldursGateIntoBaldursGateTwo) {
  TempDir dir;
  FixtureGame bg1 = installation(InstalledGame::Bg1);
  // An item and a spell carry every BG1 effect BG2 has, and one BG2 lacks;
  // the portrait icon Nauseated has another number in BG2.
  std::map<int, int> opcodes = paired("opcode_map_bg1_bg2.tsv", "bg1_number", "bg2_number");
  EffectSplit split = split_effects(opcodes, 110, {7, 126});
  FixtureItem sword;
  sword.category = 20;
  sword.equipping_effects = split.own;
  sword.abilities.resize(1);
  sword.abilities[0].effects = split.ability;
  bg1.add_biff_file("data\\Items.bif", "SW1H01", "ITM", sword.bytes());
  FixtureSpell spell;
  spell.casting_effects = split.own;
  spell.abilities = {{"", split.ability}};
  bg1.add_biff_file("data\\Spells.bif", "SPALL", "SPL", spell.bytes());
  std::string source = write_installation(bg1, InstalledGame::Bg1, dir / "bg1");
  std::string target =
      write_installation(installation(InstalledGame::Bg2), InstalledGame::Bg2, dir / "bg2");
  std::string console;
  ASSERT_EQ(run_in(target, {"vexmoor", "--init", source}, "", console), 0) << console;
  ASSERT_EQ(run_in(target, {"vexmoor", "SW1H01.ITM", "SPALL.SPL"}, "K\nN\n", console), 0)
      << console;
  std::string item = read_file(target + "/override/_SW1H01.ITM");
  EXPECT_EQ(item.substr(0, 8), "ITM V1  ");
  for (const std::string& written :
       {item, read_file(target + "/override/" + recorded_name(target, "SPALL", "SPL") + ".SPL")}) {
    auto [own, ability] = written_effects(written);
    EXPECT_EQ(own, split.own_written);
    EXPECT_EQ(ability, split.ability_written);
  }
  EXPECT_EQ(opcode_reports(target),
            (std::vector<std::string>{"~Retreat_From.srcop~ [ ~~ ] // left out of SPALL",
                                      "~Retreat_From.srcop~ [ ~~ ] // left out of SW1H01"}));
  EXPECT_FALSE(file_exists(target + "/vexmoor/errors/ICON"));
  EXPECT_EQ(console.find("Effect opcodes are kept"), std::string::npos) << console;
  // The Target keeps its pseudo identifier files; the Source's are taken out.
  for (const char* file : {"TARGOP.IDS", "TARGICON.IDS", "TARGSLOT.IDS"})
    EXPECT_EQ(read_file(target + "/override/" + file),
              read_file(kData + "/bg1-bg2/target-override/" + file));
  for (const char* file : {"SRCOP.IDS", "SRCICON.IDS", "SRCSLOT.IDS"})
    EXPECT_FALSE(file_exists(source + "/override/" + file)) << file;
}

}  // namespace
}  // namespace vexmoor::testing
