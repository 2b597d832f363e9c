// A whole start-up on fixture installations: the configuration file is read
// and applied, the questions are answered from input lines, and the restore
// at the end leaves the Source override as it was.
#include <unistd.h>

#include <gtest/gtest.h>

#include "common/files.h"
#include "driver/global_config.h"
#include "driver/config_test_env.h"
#include "driver/source_override.h"
#include "gamefiles/game.h"
#include "support/fixture_game.h"

namespace vexmoor::testing {
namespace {

// Maps each file name to its bytes. Entries without content are skipped, so an emptied file and a
// deleted one compare alike; the checks after the restore rest on that.
std::map<std::string, std::string> folder_contents(const std::string& folder) {
  std::map<std::string, std::string> contents;
  for (const std::string& name : list_directory(folder))
    if (file_size(folder + "/" + name) > 0) contents[name] = read_file(folder + "/" + name);
  return contents;
}

// Builds two fixture games, applies the configuration entry by entry with scripted answers, and
// checks the state while the Source is still altered. Only then does it call restore_source and
// compare the override with the copy taken before the run.
TEST(Startup, ConfigurationQuestionsAndRestoreOnFixtureGames) {
  TempDir root;
  const std::string bg1 = root / "bg1";
  const std::string bg2 = root / "bg2";

  FixtureGame source;
  source.add_biff_file("data\\AREA2700.bif", "AR2700", "ARE", "AREAV1.0");
  // The archive is indexed with a backslash and one spelling but lies on disk under another, so
  // opening it depends on matching the path whatever its case.
  source.place_biff("data\\AREA2700.bif", "Data/AREA2700.BIF");
  source.add_string("<NO TEXT>");
  source.add_override("XZAR4.CRE", "source xzar4");
  source.add_override("jaheir.cre", "source jaheira");
  source.add_override("keep.itm", "untouched");
  source.add_file("Baldur.ini", "[Alias]\r\nCD1:=D:\\\r\nHD0:=C:\\\r\n");
  source.write(bg1);
  // Must be taken before any entry is applied, since applying them replaces files in this folder.
  const auto source_override_before = folder_contents(bg1 + "/override");

  FixtureGame target;
  target.add_string("zero");
  target.add_string("one");
  target.add_string("two");
  target.add_override("existing.itm", "target item");
  target.add_file("baldur.ini", "[Program Options]\n3D Acceleration=1\n");
  target.write(bg2);
  std::string exe = bg2 + "/BGMain.exe";
  write_file_with_parents(exe, "");
  // Grows the empty file to this exact length with zero bytes, so its size is all that sets it
  // apart.
  ASSERT_EQ(::truncate(exe.c_str(), 7843886), 0);

  auto data = [&](const std::string& relative, const std::string& bytes) {
    write_file_with_parents(bg2 + "/vexmoor/" + relative, bytes);
  };
  data("tra/english/vexmoor.tra", "#1 = ~One, in English~");
  // Only the German file has a second entry, and with a sound name, so the string checks below
  // also show which language was applied.
  data("tra/german/vexmoor.tra", "#1 = ~Eins, auf Deutsch~\n#2 = ~Zwei~ [ZWEI]");
  data("kits/Xzar/sorcerer_xzar4.cre", "sorcerer xzar4");
  data("kits/Xzar/wizard_xzar4.cre", "wizard xzar4");
  data("cres/jaheir.cre", "prepared jaheira");
  data("cres/xzar.cre", "prepared xzar");
  data("bg1-override/new.itm", "new item");
  data("bg1-override/empty.itm", "");
  data("target-extra/extra.itm", "extra item");
  data("rules/base.rules", "~AR2700.ARE~ [ ~FW2700.ARE~ ]");
  // The relative paths resolve against bg2, the current directory by the time the entries are
  // applied. The two variants differ in case on purpose: bg1 must still be read as BG1.
  data("configuration",
       "// where the games are\n"
       "~source.variant~ [ ~bg1~ ]\n"
       "~target.variant~ [ ~BG2~ ]\n"
       "~source~ [ ~" + bg1 + "~ ]\n"
       "~target~ [ ~" + bg2 + "~ ]\n"
       "~copy.to.source.override~ [ ~vexmoor/bg1-override~ ]\n"
       "~copy.to.target.override~ [ ~vexmoor/target-extra~ ]\n"
       "~set.strref~ ~0~ ~Zero, set~\n"
       "~parse.rules.in~ [ ~vexmoor/rules~ ]\n"
       "~backup.files.in~ [ ~vexmoor/backup~ ]\n");

  ScopedCwd cwd(bg2);
  // Rare sounds: an unreadable answer first; kits: yes; Xzar: sorcerer;
  // language: out of range, then the second listed folder.
  std::vector<std::string> languages = list_directory("vexmoor/tra");
  // Without the two dot entries, positions 0 and 1 are the language folders, matching the numbers
  // the question accepts.
  languages.erase(std::remove_if(languages.begin(), languages.end(),
                                 [](const std::string& n) { return n == "." || n == ".."; }),
                  languages.end());
  // Either listing order works: German is answer 0 if it is listed first, otherwise 1.
  const std::string german = languages[0] == "german" ? "0" : "1";
  std::ostringstream console, errors;
  // Six lines serve four questions, because the first and the last are each asked again after a
  // refused answer.
  std::istringstream in("?\nk\ny\na\n5\n" + german + "\n");
  RunContext ctx(console, errors, in);

  for (const Rule& entry : parse_rule_file(ctx.common, "vexmoor/configuration"))
    apply_configuration_entry(ctx, entry);

  EXPECT_EQ(ctx.config.source_variant, GameVariant::BG1);
  EXPECT_TRUE(ctx.config.convert.keep_rare_sounds);
  EXPECT_TRUE(ctx.config.answers.install_kits);
  EXPECT_EQ(read_file("vexmoor/bringback"), bg1);
  // CD1 now points to the Source folder while HD0 stays as it was. The rewritten file has plain
  // newlines; the backup checked next keeps the original CRLF bytes.
  EXPECT_EQ(read_file(bg1 + "/Baldur.ini"), "[Alias]\nCD1:=" + bg1 + "\\\nHD0:=C:\\\n");
  EXPECT_EQ(read_file("vexmoor/backup/BG1baldur.ini"), "[Alias]\r\nCD1:=D:\\\r\nHD0:=C:\\\r\n");
  EXPECT_EQ(read_file("baldur.ini"), "[Program Options]\n3D Acceleration=0\n");

  // Installed for the run, with the Source's own versions saved.
  EXPECT_EQ(read_file(bg1 + "/override/XZAR4.CRE"), "sorcerer xzar4");
  // This file comes from cres, whereas XZAR4.CRE came from the chosen kit file, with the part up
  // to the underscore dropped and the Source's own spelling kept.
  EXPECT_EQ(read_file(bg1 + "/override/jaheir.cre"), "prepared jaheira");
  EXPECT_EQ(read_file(bg1 + "/override/new.itm"), "new item");
  EXPECT_FALSE(file_exists(bg1 + "/override/empty.itm"));
  EXPECT_EQ(read_file("vexmoor/copyback/XZAR4.CRE"), "source xzar4");
  EXPECT_EQ(read_file("vexmoor/copyback/jaheir.cre"), "source jaheira");

  // Both games are open, the Source is the current one.
  EXPECT_EQ(ctx.games.the_game, &ctx.games.source);
  EXPECT_EQ(ctx.games.target.directory, bg2);
  // The Target's strings, in memory: set.strref, then the German file.
  ASSERT_EQ(ctx.games.target.dialog.size(), 3u);
  EXPECT_EQ(ctx.games.target.dialog[0].text, "Zero, set");
  EXPECT_EQ(ctx.games.target.dialog[1].text, "Eins, auf Deutsch");
  EXPECT_EQ(ctx.games.target.dialog[2].text, "Zwei");
  EXPECT_EQ(ctx.games.target.dialog[2].sound, "ZWEI");
  EXPECT_EQ(ctx.games.target.dialog[2].flags, 7);
  EXPECT_TRUE(ctx.games.target.dialog_modified);

  const std::string* rule = ctx.rules.rule_table.peek_rule("AR2700", "ARE");
  ASSERT_NE(rule, nullptr);
  // The rule value is stored without its type: FW2700.ARE in the rule file becomes FW2700.
  EXPECT_EQ(*rule, "FW2700");
  // New strings are numbered on from the Target's table.
  EXPECT_EQ(ctx.new_strings.next_new_strref(), 3);

  EXPECT_EQ(read_file("override/extra.itm"), "extra item");
  EXPECT_EQ(read_file("vexmoor/backup/dialog.tlk"), target.dialog_file());
  EXPECT_EQ(read_file("vexmoor/backup/override/existing.itm"), "target item");
  // The run copied extra.itm into the override: it is recorded as the
  // run's, not backed up as the user's.
  EXPECT_FALSE(file_exists("vexmoor/backup/override/extra.itm"));
  EXPECT_EQ(read_file("vexmoor/target-override.added"), "extra.itm\n");

  restore_source(ctx);
  // Names count as well as bytes: new.itm must be gone and XZAR4.CRE back under its old spelling.
  EXPECT_EQ(folder_contents(bg1 + "/override"), source_override_before);
  EXPECT_EQ(folder_contents("vexmoor/copyback"), (std::map<std::string, std::string>{}));

  const std::string out = console.str();
  // The prompt appears twice in a row because "?" was refused and the question repeated.
  EXPECT_NE(out.find("[K]eep two, [D]elete them\n[K]eep two, [D]elete them\n"), std::string::npos)
      << out;
  EXPECT_NE(out.find("Possible choices for Xzar are:\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Choose your language:\n"), std::string::npos) << out;
  // A line left over would mean that an expected question was never asked.
  EXPECT_EQ(in.peek(), EOF) << "every answer was used";
}

}  // namespace
}  // namespace vexmoor::testing
