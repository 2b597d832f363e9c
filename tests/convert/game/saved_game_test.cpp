// The saved-game converter: header, familiar block and output name, the two
// passes over the joinable characters, and their failures.

#include "convert/game/saved_game.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "common/bytes.h"
#include "convert/campaign_fixture.h"
#include "convert/game/saved_game_v22.h"
#include "support/creature_fixture.h"
#include "support/creature_run.h"
#include "support/failure_text.h"

namespace vexmoor {
namespace {

using testing::bg1_creature;
using testing::failure_text;
using testing::game_npc;
using testing::read_file;
using testing::saved_game_file;
namespace fx = testing;

// Converts small hand-made BALDUR.GAM files and checks the written game, the order of the creature
// conversions and the error files. SavedGameTest replaces the other converters with fakes that
// record into calls, so the two passes over the joinable characters can be told apart.
// JoinableIwd2Test lets real creatures through and checks how they are merged into prepared
// templates and, in the IWD2 form, embedded in the game. In both fixtures the usual order is to
// add the source files, load, add the rules, set the configuration and then create the context and
// convert.
class SavedGameTest : public testing::CampaignTest {
 protected:
  // Runs without calling load(), so a test can still add its own overrides before it loads.
  void SetUp() override {
    fake_other_converters();
    // The areas are answered by rules: they are the area converter's tests.
    source.add_override("AR0100.ARE", "not converted here");
  }
  // Call this once the overrides are in place. Adding 2 to the literal skips "AR", so AR2600 is
  // answered with "FW" + "2600" = FW2600 and needs no area conversion.
  void load_with_area_rules() {
    load();
    for (const char* area : {"AR0100", "AR2600", "AR4500"})
      ctx.rules.rule_table.add_rule(area, "ARE", std::string("FW") + (area + 2));
  }
  // The Source converters plus a BG1 creature converter that records the
  // joinable-character conversions of the second pass.
  void convert_with_recorded_second_pass() {
    // This table is handed over for the second pass; the first pass goes through the context's
    // dispatcher. The "joinable" prefix therefore marks second-pass calls in the shared list.
    ConverterTable converters;
    converters["CRE/BG1"] = [this](ConvertContext&, const std::string& target,
                                   const std::string& source_name) {
      calls.push_back("joinable " + source_name + ">" + target);
    };
    ConvertContext run = convert_context();
    convert_saved_game(run, "_BALDUR", "baldur", converters);
  }
};

TEST_F(SavedGameTest, Bg1GameWithoutCharactersBecomesABg2GameWithFamiliars) {
  Bytes game = saved_game_file("GAMEV1.1", "AR2600").bytes();
  source.add_override("BALDUR.GAM", game);
  load_with_area_rules();
  // The returned name carries the prefix, but the file itself is written as BALDUR.GAM, the name
  // the next checks look for.
  EXPECT_EQ(ctx.convert_resource("BALDUR", "GAM"), "_BALDUR");
  EXPECT_FALSE(written("_BALDUR.GAM"));

  Bytes out = output("BALDUR.GAM");
  // The source is a bare header of 180 bytes; the familiar block adds 400, and 0x68 must hold 180,
  // the old end of the file.
  ASSERT_EQ(out.size(), game.size() + 400);
  EXPECT_EQ(out.substr(0, 8), "GAMEV2.0");
  EXPECT_EQ(read_resref(out, 0x40), "FW2600");
  EXPECT_EQ(read_u8(out, 0x64), 3);
  EXPECT_EQ(read_u32(out, 0x68), game.size());
  // Everything else of the Source stays.
  Bytes expected_rest = game.substr(0x48);
  // The copy begins at 0x48, just behind the eight-byte area name at 0x40, so file offsets are
  // reduced by 0x48: 0x64 becomes 0x1C. The two fields the conversion sets are patched in before
  // comparing.
  write_u8(expected_rest, 0x64 - 0x48, 3);
  write_u32(expected_rest, 0x68 - 0x48, static_cast<uint32_t>(game.size()));
  EXPECT_EQ(out.substr(0x48, game.size() - 0x48), expected_rest);

  // Nine names of 8 bytes fill the first 72 bytes, two single bytes follow at 72 and 73, and the
  // remaining 326 must be zero. FAMPSD stands at both index 0 and index 3, so the order matters as
  // well as the set of names.
  Bytes familiars = out.substr(game.size());
  const std::vector<std::string> names = {"FAMPSD",  "FAMFER",  "FAMIMP", "FAMPSD", "FAMRAB",
                                          "FAMDUST", "FAMFAIR", "FAMCAT", "FAMQUAS"};
  for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(read_resref(familiars, 8 * i), names[i]);
  EXPECT_EQ(read_u8(familiars, 72), 84);
  EXPECT_EQ(read_u8(familiars, 73), 40);
  EXPECT_EQ(familiars.substr(74), Bytes(400 - 74, '\0'));

  // No line break after the size: the save line continues it.
  EXPECT_NE(console.str().find("Filesize is 180["), std::string::npos) << console.str();
}

TEST_F(SavedGameTest, VariantsAndSignaturesAreCheckedBeforeAnythingIsWritten) {
  struct Case {
    std::string signature;
    GameVariant source, target;
    std::string failure;
  };
  // The first case has a signature that fits its source, so the target variant alone stops it. The
  // middle two pair a supported source and target with the other game's signature, and the last
  // fails on its source variant.
  const std::vector<Case> cases = {
      {"GAMEV2.0", GameVariant::BG2, GameVariant::BG1, "unsupported target variant"},
      {"GAMEV2.0", GameVariant::BG1, GameVariant::BG2, "not a valid GAME V1.1 file (wrong sig)"},
      {"GAMEV1.1", GameVariant::BG2, GameVariant::IWD2, "not a valid GAME V2.0 file (wrong sig)"},
      {"GAMEV2.2", GameVariant::IWD2, GameVariant::BG2, "unsupported variant"},
  };
  load();
  for (const Case& c : cases) {
    testing::write_file_with_parents(dir / "bg1/override/BALDUR.GAM",
                                     saved_game_file(c.signature, "AR2600").bytes());
    // The saved game is replaced after load(), so the source's folders are emptied before the next
    // conversion looks for it.
    ctx.games.source.folders.clear();
    ctx.config.source_variant = c.source;
    ctx.config.target_variant = c.target;
    // Created inside the loop, after the variants of this case are set.
    ConvertContext run = convert_context();
    EXPECT_EQ(failure_text([&] { convert_saved_game(run, "_BALDUR", "baldur"); }), c.failure);
  }
  EXPECT_FALSE(written("BALDUR.GAM"));
  EXPECT_TRUE(calls.empty());
}

TEST_F(SavedGameTest, JoinableCharactersAreConvertedTwiceKnowingTheirScripts) {
  source.add_override("IMOEN.CRE", bg1_creature("imoenscr", "IMOEN_DEAD"));
  source.add_override("XZAR.CRE", bg1_creature("XZARSCR", "XZAR_DEAD"));
  testing::SectionedFile game = saved_game_file("GAMEV1.1", "AR2600");
  game.table(fx::kGameNpcs, {game_npc("imoen", "AR0100"), game_npc("XZAR", "AR4500")});
  source.add_override("BALDUR.GAM", game.bytes());
  load_with_area_rules();
  // What the script converter would see while the character is converted.
  std::vector<std::string> known_scripts;
  // Replaces the first-pass converter and looks up both script rules at the moment a character is
  // converted. That records when a rule appeared, which checking the table after the run could not
  // show.
  ctx.dispatcher.set_converter("CRE/BG1", [&](ConvertContext& run, const std::string& target,
                                              const std::string& source_name) {
    calls.push_back("CRE " + source_name + ">" + target);
    for (const char* script : {"IMOENSCR", "XZARSCR"})
      if (run.rules.rule_table().find_rule(script, "is_npc_script"))
        known_scripts.push_back(source_name + ":" + script);
  });

  convert_with_recorded_second_pass();
  // The passes are not interleaved: both characters finish the first before either starts the
  // second. The source name keeps its case, while the target name is upper case.
  EXPECT_EQ(calls, (std::vector<std::string>{"CRE imoen>_IMOEN", "CRE XZAR>_XZAR",
                                             "joinable imoen>_IMOEN", "joinable XZAR>_XZAR"}));
  // A character's script is registered just before its own conversion, not for the whole party up
  // front: IMOEN's turn does not yet know XZARSCR, but XZAR's turn knows both.
  EXPECT_EQ(known_scripts, (std::vector<std::string>{"imoen:IMOENSCR", "XZAR:IMOENSCR",
                                                     "XZAR:XZARSCR"}));
  // The fixture spelled these imoenscr and IMOEN_DEAD; the rule stores the script in upper case
  // and the death variable in lower case.
  EXPECT_EQ(ctx.rules.rule_table.find_rule("IMOENSCR", "is_npc_script"), "imoen_dead");
  EXPECT_EQ(ctx.rules.rule_table.find_rule("IMOEN", "CRE"), "_IMOEN");

  Bytes out = output("BALDUR.GAM");
  // 0x30 holds the offset of the character table. Its records are 352 bytes long, so XZAR's begins
  // at npcs + 352.
  size_t npcs = read_u32(out, 0x30);
  EXPECT_EQ(read_resref(out, npcs + 0x0C), "_IMOEN");
  EXPECT_EQ(read_resref(out, npcs + 0x18), "FW0100");
  EXPECT_EQ(read_resref(out, npcs + 352 + 0x0C), "_XZAR");
  EXPECT_EQ(read_resref(out, npcs + 352 + 0x18), "FW4500");
  EXPECT_EQ(error_file("GAM"), "");
}

TEST_F(SavedGameTest, AFailingCharacterIsReportedAndTheOthersGoOn) {
  source.add_override("WRONG.CRE", bg1_creature("WRONGSCR", "W_DEAD", "CRE V9.0"));
  source.add_override("AJANTIS.CRE", bg1_creature("AJANSCR", "AJ_DEAD"));
  testing::SectionedFile game = saved_game_file("GAMEV1.1", "AR2600");
  // GHOST has no creature file and WRONG has a bad signature. AJANTIS comes last, so it is reached
  // only if neither failure ends the loop.
  game.table(fx::kGameNpcs, {game_npc("GHOST", "AR0100"), game_npc("WRONG", "AR0100"),
                             game_npc("AJANTIS", "AR0100")});
  source.add_override("BALDUR.GAM", game.bytes());
  load_with_area_rules();

  convert_with_recorded_second_pass();
  // The missing creature is reported twice and the badly signed one once; the counts below show
  // that WRONG never reaches the second-pass converter.
  EXPECT_EQ(error_file("GAM"),
            "[GHOST.CRE] resource [GHOST.CRE] not found\n"
            "[GHOST.CRE] resource [GHOST.CRE] not found\n"
            "[WRONG.CRE] not a valid CRE 1.0 file (wrong sig)\n");
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "joinable AJANTIS>_AJANTIS"), 1);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "joinable WRONG>_WRONG"), 0);
  EXPECT_TRUE(written("BALDUR.GAM"));
}

TEST_F(SavedGameTest, DamagedSavedGamesFailBeforeAnythingIsConverted) {
  Bytes game = saved_game_file("GAMEV1.1", "AR2600").table(fx::kGameNpcs, {game_npc("A", "")})
                   .bytes();
  Bytes too_many = game;
  // 0x34 is the character count. Three records of 352 bytes from 0xB4 would end at 180 + 1056 =
  // 1236, while the file has 532 bytes.
  write_u32(too_many, 0x34, 3);
  load_with_area_rules();
  ConvertContext run = convert_context();
  const std::vector<std::pair<Bytes, std::string>> cases = {
      {game.substr(0, 0x60),
       "BALDUR.GAM: section header (1 entries of 108 bytes at 0x0) does not fit the file (96 "
       "bytes)"},
      {too_many,
       "BALDUR.GAM: section non-party characters (3 entries of 352 bytes at 0xB4) does not fit "
       "the file (532 bytes)"},
  };
  // Takes the context as a parameter so that the same damaged files can be run in both output
  // forms.
  auto check = [&](ConvertContext& converting, const Bytes& bytes, const std::string& failure) {
    testing::write_file_with_parents(dir / "bg1/override/BALDUR.GAM", bytes);
    ctx.games.source.folders.clear();
    EXPECT_EQ(failure_text([&] { convert_saved_game(converting, "_BALDUR", "baldur"); }),
              failure);
  };
  // These runs must come before the configuration is switched to the IWD2 form below.
  for (const auto& [bytes, failure] : cases) check(run, bytes, failure);

  // The same in IWD2's form, which also needs the sections it carries over.
  ctx.config.target_variant = GameVariant::IWD2;
  ctx.config.convert.iwd2_formats = Iwd2Formats::Native;
  ConvertContext native = convert_context();
  for (const auto& [bytes, failure] : cases) check(native, bytes, failure);
  for (auto [fields, name] : {std::pair{fx::kGameParty, "party members"},
                              {fx::kGameGlobals, "global variables"},
                              {fx::kGameJournal, "journal entries"},
                              {fx::kGamePocketPlane, "pocket-plane locations"}}) {
    // Starts from the intact game each time, so one table is damaged per round. An offset equal to
    // the file size with a count of 1 leaves no room for even one entry.
    Bytes bytes = game;
    write_u32(bytes, fields.offset_field, static_cast<uint32_t>(game.size()));
    write_u32(bytes, fields.count_field, 1);
    testing::write_file_with_parents(dir / "bg1/override/BALDUR.GAM", bytes);
    ctx.games.source.folders.clear();
    std::string message = failure_text([&] { convert_saved_game(native, "_BALDUR", "baldur"); });
    // Compares just the start of the message, since the entry size that follows differs between
    // the tables.
    EXPECT_EQ(message.rfind(std::string("BALDUR.GAM: section ") + name + " (1 entries", 0), 0u)
        << message;
  }
  EXPECT_TRUE(calls.empty());
  EXPECT_FALSE(written("BALDUR.GAM"));
}

// BG2 joinable characters rebuilt for IWD2 in the creatures prepared for them.
class JoinableIwd2Test : public testing::CreatureRunTest {
 protected:
  void SetUp() override {
    testing::CreatureRunTest::SetUp();
    // The text is no area; convert_game adds the rule that maps AR0100 to AR0001.
    source.add_override("AR0100.ARE", "answered by a rule");
  }
  // A template as an installation prepares it: the stale spell pages of
  // charbase point at empty pages inside the file, so the written creature
  // reads back.
  static Bytes prepared_creature() {
    Bytes prepared = testing::charbase(800);
    // Offsets and counts are two parallel arrays of 32-bit words. With every count 0, the pages
    // can share one address inside the file.
    auto empty_pages = [&](size_t offsets, size_t counts, int pages) {
      for (int i = 0; i < pages; ++i) {
        write_u32(prepared, offsets + 4 * i, testing::kCharbaseHeader);
        write_u32(prepared, counts + 4 * i, 0);
      }
    };
    // The arrays adjoin: 63 offsets take 252 bytes, and 0x3BA + 0xFC = 0x4B6, where the counts
    // start. Likewise 0x5B2 + 9 * 4 = 0x5D6. Changing a page count without its start addresses
    // would overwrite neighbouring fields.
    empty_pages(0x3BA, 0x4B6, 63);  // class spells by level
    empty_pages(0x5B2, 0x5D6, 9);   // domain spells
    // These three pages keep offset and count side by side, hence a count address of page + 4 and
    // a step of 8 between pages.
    for (size_t page : {0x5FA, 0x602, 0x60A}) empty_pages(page, page + 4, 1);
    return prepared;
  }
  // A fighter with a weapon (so that nothing is drawn) and the three scripts.
  static Bytes imoen() {
    return testing::BgCreature()
        .set_u8(0x273, 2).set_u8(0x234, 5).set_u8(0x272, 1).set_u8(0x271, 1)
        .set_u16(0x28, 0x6000).set_text(0x280, "IMOEN_DEAD")
        .set_text(0x248, "XSCR").set_text(0x260, "LOWSCR").set_text(0x268, "IMOENDEF")
        .item("SW1H01", 9)
        .bytes();
  }
  // Creature files and prepared templates must be in place before the call, because it loads and
  // converts in one go. The listed characters all stand in AR0100.
  void convert_game(const std::vector<std::string>& characters) {
    std::vector<testing::Record> npcs;
    for (const std::string& name : characters) npcs.push_back(game_npc(name, "AR0100"));
    source.add_override("BALDUR.GAM",
                        saved_game_file("GAMEV2.0", "AR0100").table(fx::kGameNpcs, npcs).bytes());
    load_bg2_to_iwd2();
    ctx.rules.rule_table.add_rule("AR0100", "ARE", "AR0001");
    // A Target name with a lower-case x: only an upper-case X drops a script.
    ctx.rules.rule_table.add_rule("LOWSCR", "BCS", "lowx");
    ctx.config.convert.premade_npc_directory = dir / "npcs";
    ConvertContext run = convert_context();
    convert_saved_game(run, "_BALDUR", "baldur");
  }
};

TEST_F(JoinableIwd2Test, TheCharacterIsWrittenIntoItsPreparedCreature) {
  source.add_override("IMOEN.CRE", imoen());
  Bytes prepared = prepared_creature();
  dir.write("npcs/IMOEN.cre", prepared);
  convert_game({"IMOEN"});

  EXPECT_EQ(error_file("GAM"), "");
  EXPECT_EQ(error_file("INFO"), "GAM: ~_XSCR.BCS~ [ ~None.bcs~ ]\n");
  Bytes out = read_file(override_file("_IMOEN.CRE"));
  EXPECT_EQ(out.substr(0, 8), "CRE V2.2");
  EXPECT_EQ(read_u8(out, 0x384), 128);
  // Names hold 8 characters. IMOENDEF already has 8, so the underscore replaces its first letter,
  // whereas the shorter XSCR gets it in front.
  EXPECT_EQ(read_resref(out, 0x294), "_MOENDEF");  // default
  EXPECT_EQ(read_resref(out, 0x28C), "lowx");      // general
  // XSCR becomes _XSCR, whose upper-case X has it dropped; the INFO line above records the
  // replacement.
  EXPECT_EQ(read_resref(out, 0x274), "");          // override, dropped
  EXPECT_EQ(read_text_field(out, 0x394, 16), "imoen_dead");
  // The prepared creature's levels stay; the stand-alone conversion's do not.
  EXPECT_EQ(out[0x8A], prepared[0x8A]);
  // As the creature is written into the template, its item list starts exactly at the template's
  // old end.
  EXPECT_EQ(read_u32(out, 0x616), prepared.size());
  EXPECT_EQ(read_resref(out, prepared.size()), "_SW1H01");
  Bytes game = read_file(override_file("BALDUR.GAM"));
  EXPECT_EQ(read_resref(game, read_u32(game, 0x30) + 0x0C), "_IMOEN");
}

TEST_F(JoinableIwd2Test, EachFailureIsReportedOnceAndTheOthersGoOn) {
  Bytes unreadable = imoen();
  // The creature really holds one item, so the raised count makes reading it fail.
  write_u32(unreadable, 0x2C0, 1000);  // more items than the file holds
  source.add_override("BROKEN.CRE", unreadable);
  source.add_override("NOPREP.CRE", imoen());
  source.add_override("IMOEN.CRE", imoen());
  dir.write("npcs/IMOEN.cre", prepared_creature());
  // BROKEN fails while its source is read, NOPREP because no prepared file has its name, and
  // IMOEN, placed last, must still succeed.
  convert_game({"BROKEN", "NOPREP", "IMOEN"});

  EXPECT_EQ(error_file("GAM"),
            "[BROKEN.CRE] error reading BG2 CRE\n"
            "[NOPREP.CRE] " + dir / "npcs/NOPREP.cre" + ": No such file or directory\n");
  EXPECT_EQ(read_u8(read_file(override_file("_IMOEN.CRE")), 0x384), 128);
  EXPECT_TRUE(file_exists(override_file("BALDUR.GAM")));
}

TEST_F(JoinableIwd2Test, Iwd2FormEmbedsTheCharactersAndLaysTheGameOutAgain) {
  source.add_override("IMOEN.CRE", imoen());
  dir.write("npcs/IMOEN.cre", prepared_creature());
  const Bytes embedded_bg2 = imoen();
  testing::Record npc = game_npc("IMOEN", "AR0100");
  npc.u32(0x08, static_cast<uint32_t>(embedded_bg2.size())).resref(0x9C, "SPWI112");
  // With an empty creature name there is nothing to convert for this party member, though its
  // record does point to an embedded BG2 creature.
  testing::Record protagonist = game_npc("", "AR0100");
  protagonist.u32(0x08, static_cast<uint32_t>(embedded_bg2.size()));
  fx::SectionedFile bg2 = saved_game_file("GAMEV2.0", "AR0100");
  // Nonzero values make the later zero checks meaningful: these three fields must be cleared, not
  // copied.
  bg2.header().u32(0x1C, 1).u32(0x48, 0x999).u32(0x64, 7);
  bg2.table(fx::kGameParty, {protagonist});
  bg2.table(fx::kGameNpcs, {npc});
  bg2.table(fx::kGameGlobals, {testing::Record(0x54).text(0, 32, "CHAPTER").u32(0x28, 2),
                               testing::Record(0x54).text(0, 32, "MET_IMOEN").u32(0x28, 1)});
  bg2.table(fx::kGameJournal, {testing::Record(0x0C).u32(0, 1234).u32(4, 99)});
  bg2.table(fx::kGamePocketPlane, {testing::Record(0x0C).resref(0, "AR4500")});
  bg2.table(fx::kGameStoredLocations, {testing::Record(0x0C).resref(0, "AR0100")});
  Bytes source_game = bg2.bytes();
  // Both characters embed their BG2 creature at the end.
  for (uint32_t table : {0x20u, 0x30u}) {
    // The offset is stored before the creature is appended, while the size still equals the
    // position where it will start. Appending first would point behind it.
    write_u32(source_game, read_u32(source_game, table) + 0x04,
              static_cast<uint32_t>(source_game.size()));
    source_game += embedded_bg2;
  }
  source.add_override("BALDUR.GAM", source_game);
  load_bg2_to_iwd2();
  ctx.rules.rule_table.add_rule("AR0100", "ARE", "AR0001");
  ctx.rules.rule_table.add_rule("SPWI112", "SPL", "SPWI112");
  ctx.config.convert.premade_npc_directory = dir / "npcs";
  ctx.config.convert.iwd2_formats = Iwd2Formats::Native;
  ConvertContext run = convert_context();
  convert_saved_game(run, "_BALDUR", "baldur");

  const Bytes game = read_file(override_file("BALDUR.GAM"));
  ASSERT_EQ(game.substr(0, 8), "GAMEV2.2");
  for (size_t field : {0x1C, 0x28, 0x2C, 0x48, 0x64, 0x6C, 0x70})
    EXPECT_EQ(read_u32(game, field), 0u) << std::hex << field;
  // Header, party member, non-party character and its creature, globals,
  // journal, pocket plane, familiars: one after the other.
  EXPECT_EQ(read_u32(game, 0x20), 0xB4u);
  ASSERT_EQ(read_u32(game, 0x24), 1u);
  // Records grow from BG2's 352 bytes to IWD2's 832, so the non-party record begins at 180 + 832 =
  // 1012 and its creature at 1844.
  const size_t party = 0xB4, record = party + kIwd2CharacterSize;
  // The source's offset and size must not survive here: they describe a BG2 creature that the new
  // layout does not carry.
  EXPECT_EQ(read_u32(game, party + 0x04), 0u);  // no creature to embed
  EXPECT_EQ(read_u32(game, party + 0x08), 0u);
  EXPECT_EQ(read_resref(game, party + 0x18), "AR0001");
  EXPECT_EQ(read_u32(game, 0x30), record);
  ASSERT_EQ(read_u32(game, 0x34), 1u);
  EXPECT_EQ(read_resref(game, record + 0x0C), "_IMOEN");
  EXPECT_EQ(read_resref(game, record + 0x18), "AR0001");
  // The quick spell was set at +0x9C in the BG2 record and moves to +0xAC in the larger one.
  EXPECT_EQ(read_resref(game, record + 0xAC), "SPWI112");
  const Bytes creature = read_file(override_file("_IMOEN.CRE"));
  const size_t embedded = record + kIwd2CharacterSize;
  EXPECT_EQ(read_u32(game, record + 0x04), embedded);
  ASSERT_EQ(read_u32(game, record + 0x08), creature.size());
  // The embedded copy must match the separately written _IMOEN.CRE byte for byte, so both come
  // from the same finished creature.
  EXPECT_TRUE(game.substr(embedded, creature.size()) == creature);
  size_t next = embedded + creature.size();
  // These tables keep their entry format, so their bytes are compared with the source at its own
  // offsets. Only their position changes, and next moves on by each size to prove there are no
  // gaps.
  for (auto [table, size] : {std::pair<uint32_t, size_t>{0x38, 2 * 0x54}, {0x50, 0x0C},
                             {0x78, 0x0C}}) {
    EXPECT_EQ(read_u32(game, table), next) << std::hex << table;
    EXPECT_EQ(game.substr(next, size), source_game.substr(read_u32(source_game, table), size));
    next += size;
  }
  EXPECT_EQ(read_u32(game, 0x3C), 2u);
  EXPECT_EQ(read_u32(game, 0x68), next);
  ASSERT_EQ(game.size(), next + 0x190);
  EXPECT_EQ(read_resref(game, next), "FAMPSD");
  // 64 / 8 = 8, the ninth and last name.
  EXPECT_EQ(read_resref(game, next + 64), "FAMQUAS");
  // Here the two bytes behind the names are zero too, unlike the BG2 form, which has 84 and 40
  // there.
  EXPECT_EQ(game.substr(next + 72), Bytes(0x190 - 72, '\0'));

  EXPECT_EQ(error_file("GAM"),
            "[BALDUR.GAM party member 0] no IWD2 creature to embed in the saved game\n");
  // Searches for the line instead of comparing the whole file, because INFO can also hold script
  // replacements.
  EXPECT_NE(error_file("INFO").find("BALDUR.GAM: 1 stored locations left out, IWD2 saved games "
                                    "have none\n"),
            std::string::npos)
      << error_file("INFO");
}

}  // namespace
}  // namespace vexmoor
