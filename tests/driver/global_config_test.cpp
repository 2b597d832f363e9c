/*
 * Applies small configuration texts to a run context and checks what they leave behind: settings,
 * files on disk, string tables in memory and console output. Every test goes through apply_text,
 * which parses a text and hands its entries one by one to the code under test. Entries act on the
 * harness's shared context, so a later entry sees what earlier ones set, and a game that an entry
 * works on must be in the context first. Relative paths resolve in the harness's temporary folder.
 * Errors come in two kinds: failure_of gives the message of a thrown failure, exit_status_of the
 * status with which the program ends.
 */
#include "driver/global_config.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "common/files.h"
#include "driver/config_test_env.h"
#include "gamefiles/game.h"
#include "support/fixture_game.h"

namespace vexmoor::testing {
namespace {

// The entries of a configuration text, applied in order.
void apply_text(ConfigHarness& h, const std::string& text) {
  // The name given to the parser is the one its errors show, as in "ERROR: parsing
  // [configuration]: ". Nothing is caught here, so a failing entry stops the loop while the
  // entries before it stay applied.
  for (const Rule& entry : parse_rule_text(h.ctx.common, "configuration", text))
    apply_configuration_entry(h.ctx, entry);
}

TEST(GlobalConfig, VariantKeysSetTheVariants) {
  ConfigHarness h;
  // Lower case here and upper case below give the same variant: the case of the name does not
  // matter.
  apply_text(h, "~target.variant~ [ ~iwd2~ ]");
  EXPECT_EQ(h.ctx.config.target_variant, GameVariant::IWD2);
  // No entry has set the Source yet, so this is the default, and the target key has left it alone.
  EXPECT_EQ(h.ctx.config.source_variant, GameVariant::BG1);
  apply_text(h, "~source.variant~ [ ~bg2~ ] ~source.variant~ [ ~IWD2~ ]");
  EXPECT_EQ(h.ctx.config.source_variant, GameVariant::IWD2);  // the last value wins
  // An unknown variant throws a failure, whereas an unknown value of iwd2.formats ends the program
  // as a malformed entry.
  EXPECT_EQ(failure_of([&] { apply_text(h, "~source.variant~ [ ~BG3~ ]"); }),
            "unsupported infinity engine variant");
}

TEST(GlobalConfig, MalformedEntriesEndTheProgram) {
  struct Case {
    const char* text;
    const char* key;
  };
  // In order: no value, two values, an unknown key, braces for brackets, a list where set.strref
  // takes two bare strings, bare strings where a list is due, and two refused format names.
  // ~Native~ is refused although ~native~ is accepted, so these names depend on case.
  const Case cases[] = {
      {"~source~ [ ]", "source"},
      {"~source~ [ ~a~ ~b~ ]", "source"},
      {"~no.such.key~ [ ~x~ ]", "no.such.key"},
      {"~premade.npc.directory~ { ~x~ }", "premade.npc.directory"},
      {"~set.strref~ [ ~1~ ~text~ ]", "set.strref"},
      {"~tra.directory~ ~1~ ~text~", "tra.directory"},
      {"~iwd2.formats~ [ ~Native~ ]", "iwd2.formats"},
      {"~iwd2.formats~ [ ~v9~ ]", "iwd2.formats"},
  };
  for (const Case& c : cases) {
    ConfigHarness h;
    EXPECT_EQ(exit_status_of([&] { apply_text(h, c.text); }), 1) << c.text;
    // The whole console is compared: a known key with the wrong shape gets the same message as an
    // unknown key, and nothing else is printed.
    EXPECT_EQ(h.console.str(),
              std::string("ERROR: unknown global configuration [") + c.key + "]\n")
        << c.text;
  }
}

TEST(GlobalConfig, EveryPlainKeyTakesExactlyOneValue) {
  // Two keys are left out because their shape differs: convert.ai.scripts takes any number of
  // names, and set.strref takes a number and a text without brackets.
  for (const char* key :
       {"source", "target", "source.variant", "target.variant", "parse.rules.in",
        "premade.npc.directory", "random.spawn.cre", "bringer.cre", "blank.script.bcs",
        "tra.directory", "error.files.in", "delete.files.in", "copy.to.target.override",
        "copy.to.source.override", "backup.files.in", "iwd2.formats"}) {
    // These are the counts on either side of one. No file ~a~ exists, so a creature key that
    // opened its value before checking the count would print a loading error and fail the
    // comparison below.
    for (const char* values : {"[ ]", "[ ~a~ ~b~ ]"}) {
      ConfigHarness h;
      const std::string text = std::string("~") + key + "~ " + values;
      EXPECT_EQ(exit_status_of([&] { apply_text(h, text); }), 1) << text;
      EXPECT_EQ(h.console.str(), std::string("ERROR: unknown global configuration [") + key + "]\n")
          << text;
    }
  }
}

TEST(GlobalConfig, Iwd2FormatsKeyChoosesTheFormatsOfAnIwd2Target) {
  ConfigHarness h;
  EXPECT_EQ(h.ctx.config.convert.iwd2_formats, Iwd2Formats::Bg2);
  apply_text(h, "~iwd2.formats~ [ ~native~ ]");
  EXPECT_EQ(h.ctx.config.convert.iwd2_formats, Iwd2Formats::Native);
  // Setting the first format again shows that the last entry decides, and that ~native~ is not a
  // switch that stays on.
  apply_text(h, "~iwd2.formats~ [ ~bg2~ ]");
  EXPECT_EQ(h.ctx.config.convert.iwd2_formats, Iwd2Formats::Bg2);
}

TEST(GlobalConfig, NonNumericStrrefIsAParseError) {
  ConfigHarness h;
  // The number starts with valid digits, so this fails only if the whole word must be a number;
  // reading 12 and dropping the x would pass unnoticed.
  EXPECT_EQ(exit_status_of([&] { apply_text(h, "~set.strref~ ~12x~ ~text~"); }), 1);
  const std::string out = h.console.str();
  EXPECT_NE(out.find("Not An Integer"), std::string::npos) << out;
  EXPECT_NE(out.find("ERROR: parsing [configuration]: "), std::string::npos) << out;
}

TEST(GlobalConfig, PlainValuesAndCreatureFiles) {
  ConfigHarness h;
  // Must exist before the entries are applied, because random.spawn.cre reads the file at once.
  // The folders and the script named below are stored as plain text and are not created here.
  h.dir.write("spawn.cre", "CRE V1.0");
  apply_text(h,
             "~premade.npc.directory~ [ ~npcs~ ] ~blank.script.bcs~ [ ~blank~ ]"
             "~tra.directory~ [ ~tra~ ] ~random.spawn.cre~ [ ~spawn.cre~ ]"
             "~error.files.in~ [ ~errs~ ]");
  EXPECT_EQ(h.ctx.config.convert.premade_npc_directory, "npcs");
  EXPECT_EQ(h.ctx.config.convert.blank_script, "blank");
  EXPECT_EQ(h.ctx.config.translation_directory, "tra");
  // The setting holds the contents of the file, not its name.
  EXPECT_EQ(h.ctx.config.convert.random_spawn_creature, "CRE V1.0");
  EXPECT_EQ(h.ctx.common.out.error_directory(), "errs");

  EXPECT_EQ(failure_of([&] { apply_text(h, "~bringer.cre~ [ ~missing.cre~ ]"); }),
            "missing.cre: No such file or directory");
  EXPECT_NE(h.console.str().find("ERROR: error loading [missing.cre]\n"), std::string::npos);
}

TEST(GlobalConfig, DirectoryWalkSkipsFilesThatFailAndReportsMissingFolders) {
  ConfigHarness h;
  h.dir.write("walk/a", "1");
  h.dir.write("walk/b", "2");
  std::vector<std::string> seen;
  for_each_file_in("walk", [&](const std::string& path) {
    seen.push_back(path);
    // Thrown for each file: if the first failure ended the walk, only one path would be seen.
    throw Failure("one file fails");
  });
  // A directory is read in no fixed order.
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::string>{"walk/a", "walk/b"}));
  // A folder that cannot be opened fails to the caller, unlike a failure on a single file inside
  // it.
  EXPECT_EQ(failure_of([&] { for_each_file_in("nowhere", [](const std::string&) {}); }),
            "cannot open directory nowhere");
  for (const char* key : {"delete.files.in", "copy.to.source.override", "copy.to.target.override"})
    EXPECT_EQ(failure_of([&] { apply_text(h, std::string("~") + key + "~ [ ~nowhere~ ]"); }),
              "cannot open directory nowhere")
        << key;
}

TEST(GlobalConfig, DeleteFilesLeavesSubfolders) {
  ConfigHarness h;
  h.dir.write("junk/a.cre", "x");
  // Empty files are deleted too, although the keys that copy files pass over them.
  h.dir.write("junk/b.itm", "");
  h.dir.write("junk/keep/c.cre", "x");
  apply_text(h, "~delete.files.in~ [ ~junk~ ]");
  EXPECT_FALSE(file_exists("junk/a.cre"));
  EXPECT_FALSE(file_exists("junk/b.itm"));
  EXPECT_EQ(h.dir.read("junk/keep/c.cre"), "x");
}

TEST(GlobalConfig, SourceKeyWritesBringbackAndRewritesSettings) {
  ConfigHarness h;
  const std::string bg1 = h.dir / "bg1";
  FixtureGame().add_file("baldur.ini", "CD1:=D:\\\n").write(bg1);
  // The source key writes its bringback file into this folder.
  make_directories("vexmoor");
  apply_text(h, "~source~ [ ~" + bg1 + "~ ]");
  EXPECT_EQ(h.ctx.config.source_directory, bg1);
  EXPECT_EQ(h.ctx.games.source.directory, bg1);
  // The current game is a pointer to the Source inside the context, not a copy of it.
  EXPECT_EQ(h.ctx.games.the_game, &h.ctx.games.source);
  EXPECT_EQ(h.dir.read("vexmoor/bringback"), bg1);  // no line break
  // Only the path changes: D: gives way to the Source folder, and the backslash and line break
  // after it stay.
  EXPECT_EQ(h.dir.read("bg1/baldur.ini"), "CD1:=" + bg1 + "\\\n");
}

TEST(GlobalConfig, TargetKeyChecksTheInstallationsFirst) {
  struct Case {
    const char* name;
    bool full_install;
    bool same_directory;  // else a case-only difference
    // Null when the message contains the temporary folder's path, which is known only at run time;
    // the text is then built below.
    const char* expected;
  };
  const Case cases[] = {
      {"incomplete Source", false, true,
       "You did not make a full install of Baldur's Gate!\n\n"
       "Uninstall then re-install BG with a full install and try again.\n\n"},
      {"case-only difference", true, false, nullptr},
  };
  for (const Case& c : cases) {
    // The line break answers "Press ENTER to exit."
    ConfigHarness h("\n");
    // Without this archive the run stops at the check for a full install. With it, that check
    // passes and the comparison of directories is reached.
    if (c.full_install) h.dir.write("bg1/Data/AREA2700.BIF", "BIFFV1  ");
    h.ctx.config.source_directory = h.dir / "bg1";
    std::string here = h.here();
    std::string target = here;
    // Turns "vexmoor-test" into "VEXMOOR-test" in the last place it occurs. The harness's path
    // must contain that name, or replace throws std::out_of_range.
    if (!c.same_directory) target.replace(target.rfind("vexmoor-test"), 7, "VEXMOOR");
    EXPECT_EQ(exit_status_of([&] { apply_text(h, "~target~ [ ~" + target + "~ ]"); }), 1) << c.name;
    std::string expected =
        c.expected ? std::string(c.expected)
                   : "You're running this in the wrong directory!\n\n"
                     "The current working directorty is:\n\n " + here + "\n\n"
                     "Vexmoor should be run in this directory:\n\n " + target + ":\n\n";
    EXPECT_EQ(h.console.str(), expected +
                                   "\nPress ENTER to exit.\n")
        << c.name;
    // The directory is stored before the checks, so it is set even though the program ends.
    EXPECT_EQ(h.ctx.config.target_directory, target);
  }
}

TEST(GlobalConfig, CopyToTargetOverrideSkipsEmptyFiles) {
  ConfigHarness h;
  h.dir.write("extra/a.itm", "item");
  h.dir.write("extra/empty.itm", "");
  h.dir.write("extra/sub/b.itm", "nested");
  make_directories("bg2/override");
  // The copy needs only the Target's directory, so no game is loaded.
  h.ctx.games.target.directory = h.dir / "bg2";
  apply_text(h, "~copy.to.target.override~ [ ~extra~ ]");
  EXPECT_EQ(h.dir.read("bg2/override/a.itm"), "item");
  EXPECT_FALSE(file_exists("bg2/override/empty.itm"));
  EXPECT_FALSE(file_exists("bg2/override/sub"));
}

TEST(GlobalConfig, BackupFilesCopiesTheTargetFiles) {
  ConfigHarness h;
  // The backup key also reads the chosen language's strings and fails without this file. Left
  // empty, it sets no string, so no string table has to be loaded.
  h.dir.write("vexmoor/tra/english/vexmoor.tra", "");
  h.dir.write("dialog.tlk", "TLK V1  ");
  // The copy keeps the installation's own spelling of the name.
  h.dir.write("CHITIN.KEY", "KEY V1  ");
  h.dir.write("override/x.cre", "creature");
  h.dir.write("override/empty.cre", "");
  h.ctx.games.target.directory = h.here();
  apply_text(h, "~backup.files.in~ [ ~saved~ ]");
  EXPECT_EQ(h.dir.read("saved/dialog.tlk"), "TLK V1  ");
  EXPECT_EQ(h.dir.read("saved/CHITIN.KEY"), "KEY V1  ");
  // The Target has no second string table, and the backup goes on without one.
  EXPECT_FALSE(file_exists("saved/dialogf.tlk"));
  EXPECT_EQ(h.dir.read("saved/override/x.cre"), "creature");
  EXPECT_FALSE(file_exists("saved/override/empty.cre"));
  EXPECT_EQ(h.console.str().find("already created"), std::string::npos);

  // A second run keeps the first run's copies of the untouched files.
  h.dir.write("dialog.tlk", "changed by the run");
  // Both files now differ from their copies, so copying again would show in the checks below.
  h.dir.write("override/x.cre", "changed creature");
  apply_text(h, "~backup.files.in~ [ ~saved~ ]");
  EXPECT_NE(h.console.str().find(
                "Directory saved/override already created, skipping directory creation\n"),
            std::string::npos);
  EXPECT_EQ(h.dir.read("saved/dialog.tlk"), "TLK V1  ");
  EXPECT_EQ(h.dir.read("saved/override/x.cre"), "creature");
}

TEST(GlobalConfig, AiScriptsKeyTakesAnyNumberOfNamesAndSkipsMissingScripts) {
  ConfigHarness h;
  // An empty list is valid for this key. Neither ~a~ nor ~b~ exists, and the empty console shows
  // that they are skipped without a message.
  apply_text(h, "~convert.ai.scripts~ [ ] ~convert.ai.scripts~ [ ~a~ ~b~ ]");
  EXPECT_EQ(h.console.str(), "");
}

TEST(GlobalConfig, SetStrrefReplacesBothTablesInMemory) {
  ConfigHarness h;
  FixtureGame target;
  // A string with two texts makes the fixture write a second table, dialogf, so that both tables
  // can be checked.
  target.add_gendered_string("he", "she");
  target.add_string("old");
  target.write(h.dir / "bg2");
  h.ctx.games.target = load_game(h.ctx.common, std::vector<std::string>{h.dir / "bg2"});
  const TlkTable before = h.ctx.games.target.dialog;
  // The table holds strings 0 and 1, so 2 is just past the end and -1 just before the start.
  // 4294967297 is 2^32 + 1: cut to 32 bits it would become 1 and replace ~new text~ with ~x~.
  apply_text(h, "~set.strref~ ~1~ ~new text~ ~set.strref~ ~2~ ~x~ ~set.strref~ ~-1~ ~x~"
                "~set.strref~ ~4294967297~ ~x~");
  const Game& game = h.ctx.games.target;
  const TlkEntry expected{7, "", 0, 0, "new text"};
  EXPECT_EQ(game.dialog[1], expected);
  EXPECT_EQ((*game.dialogf)[1], expected);
  EXPECT_EQ(game.dialog[0], before[0]);
  EXPECT_EQ(game.dialog.size(), 2u);
  EXPECT_TRUE(game.dialog_modified);
  EXPECT_TRUE(game.dialogf_modified);
  const std::string out = h.console.str();
  // The second number of the printed range is the size of the table, one more than the last index.
  for (const char* number : {"2", "-1", "4294967297"})
    EXPECT_NE(out.find(std::string("SET_STRING ") + number + " out of range 0 -- 2\n"),
              std::string::npos)
        << number << "\n" << out;
}

TEST(GlobalConfig, LanguageStringsComeFromTheChosenFile) {
  struct Case {
    const char* name;
    const char* tra;
    const char* failure;  // "" when the strings are set
  };
  // In the first case string 0 refers to translation 5, which the same text defines as #5, so both
  // strings get its text and sound.
  const Case cases[] = {
      {"inline and referenced strings", "#0 = @5  #5 = ~five~ [SND5] ~cinq~", ""},
      {"a strref is refused", "#0 = #12", "SET_STRING does not allow #strrefs"},
      {"references in a cycle fail", "#0 = @1 #1 = @0",
       "translation @1 refers back to itself"},
  };
  for (const Case& c : cases) {
    ConfigHarness h;
    FixtureGame target;
    target.add_gendered_string("a", "b");
    // With the string above, the table has entries 0 to 5, which keeps #5 in range.
    for (int i = 0; i < 5; ++i) target.add_string("filler");
    target.write(h.dir.path());
    h.ctx.games.target = load_game(h.ctx.common, std::vector<std::string>{h.dir.path()});
    h.dir.write("vexmoor/tra/french/vexmoor.tra", c.tra);
    make_directories("override");
    // The language strings are set as part of the backup entry; no key of their own is needed.
    std::string failure = failure_of([&] { apply_text(h, "~backup.files.in~ [ ~saved~ ]"); });
    EXPECT_EQ(failure, c.failure) << c.name;
    if (*c.failure) continue;
    const Game& game = h.ctx.games.target;
    EXPECT_EQ(game.dialog[0], (TlkEntry{7, "SND5", 0, 0, "five"})) << c.name;
    // The sound stands after the first text and goes with that one only, so the second table's
    // entry has none.
    EXPECT_EQ((*game.dialogf)[0], (TlkEntry{7, "", 0, 0, "cinq"})) << c.name;
    EXPECT_EQ(game.dialog[5], (TlkEntry{7, "SND5", 0, 0, "five"})) << c.name;
  }
}

TEST(GlobalConfig, NoLanguageFolderFailsToOpenTheTranslationFile) {
  ConfigHarness h;
  // With no language to choose, the language name in the path stays empty, hence the two slashes.
  EXPECT_EQ(failure_of([&] { apply_text(h, "~backup.files.in~ [ ~saved~ ]"); }),
            "vexmoor/tra//vexmoor.tra: No such file or directory");
}

}  // namespace
}  // namespace vexmoor::testing
