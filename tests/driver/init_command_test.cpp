// `vexmoor --init SOURCE_FOLDER` on synthetic installations of the real
// games: each game is recognised from its files, the data set of either
// direction is written with both folders filled in, what the checks find
// missing is reported, a wrong pair, an unknown game and an existing
// vexmoor/ are refused, and no game file changes in any case.
#include "driver/init_command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>

#include "common/files.h"
#include "driver/game_detection.h"
#include "driver/main_driver.h"
#include "driver/run_context.h"
#include "support/installations.h"
#include "support/test_env.h"

namespace vexmoor::testing {
namespace {

namespace fs = std::filesystem;

// The data sets as they lie in the source tree. The tests compare what --init wrote with these
// files instead of keeping a copy of the expected text, so a change to a data set needs no change
// here.
const std::string kData = std::string(VEXMOOR_SOURCE_DIR) + "/data";

// What a run leaves behind: its exit status and the text of its console stream. The error stream
// is given to the program but is not returned.
struct Outcome {
  int status;
  std::string console;
};

// One run of the program in `folder`.
Outcome run_in(const std::string& folder, const std::vector<std::string>& args,
               const std::string& input = "") {
  std::ostringstream console, errors;
  std::istringstream in(input);
  // The program takes the current folder as the Target, so the folder is changed before
  // run_program starts.
  ScopedCwd cwd(folder);
  RunContext ctx(console, errors, in);
  int status = run_program(ctx, args);
  return {status, console.str()};
}

// Every file below the folder but the program's own, by relative path.
std::map<std::string, std::string> game_files(const std::string& folder) {
  // Maps each path to the file's contents, so comparing two of these maps shows added, removed and
  // altered files alike. The vexmoor folder is left out because --init creates it, and a
  // comparison across a successful run would otherwise differ.
  return testing::files_below(folder, "vexmoor");
}

// Writes the game's files together with its executable and returns the folder, which callers then
// use as the Source or Target path. Calling write on the installation itself, as the "no
// executable" case below does, leaves the executable out.
std::string write(InstalledGame game, const std::string& directory) {
  return write_installation(installation(game), game, directory);
}

// Checks both halves of the answer: a recognised game has a variant and an empty why_not, and a
// folder that is not recognised has no variant and a reason.
TEST(GameDetection, EachGameIsRecognisedFromTheFilesItShips) {
  struct Case {
    const char* name;
    std::optional<InstalledGame> game;  // nullopt: an empty folder
    bool executable;
    std::optional<GameVariant> variant;
    bool throne;
    const char* why_not;
  };
  // The order of the checks shows in the "no index" row: its empty folder lacks the executable as
  // well, yet the expected reason names chitin.key alone.
  const Case cases[] = {
      {"BG1", InstalledGame::Bg1, true, GameVariant::BG1, false, ""},
      {"BG2", InstalledGame::Bg2, true, GameVariant::BG2, false, ""},
      {"BG2 with ToB", InstalledGame::Bg2WithThrone, true, GameVariant::BG2, true, ""},
      {"IWD2", InstalledGame::Iwd2, true, GameVariant::IWD2, false, ""},
      {"no index", std::nullopt, false, std::nullopt, false, "it has no chitin.key"},
      {"no executable", InstalledGame::Bg2, false, std::nullopt, false,
       "it has neither IWD2.exe nor BGMain.exe"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    std::string folder = dir / "game";
    // The "no index" case writes no game at all, so the folder has to be made here for
    // recognise_game to have something to look at.
    fs::create_directories(folder);
    if (c.game && c.executable) write(*c.game, folder);
    if (c.game && !c.executable) installation(*c.game).write(folder);
    CapturedCommon common;
    DetectedGame found = recognise_game(common.common, folder);
    EXPECT_EQ(found.variant, c.variant) << c.name;
    EXPECT_EQ(found.throne_of_bhaal, c.throne) << c.name;
    EXPECT_EQ(found.why_not, c.why_not) << c.name;
  }
}

TEST(GameDetection, NamesAreMatchedWithoutRegardToCase) {
  TempDir dir;
  installation(InstalledGame::Bg2).write(dir / "bg2");
  fs::rename(dir / "bg2/chitin.key", dir / "bg2/CHITIN.KEY");
  // Two bytes are enough here, because the game is recognised by the executable's name.
  write_file_with_parents(dir / "bg2/bgmain.EXE", "MZ");
  CapturedCommon common;
  DetectedGame found = recognise_game(common.common, dir / "bg2");
  EXPECT_EQ(found.variant, GameVariant::BG2);
  // The name is reported as it is spelled on the disk, not in the usual form BGMain.exe.
  EXPECT_EQ(found.executable, "bgmain.EXE");
}

// Runs --init for both supported directions, then compares the console text, the written data set
// and the files of both games with what is expected.
TEST(InitCommand, WritesTheDataSetOfEitherDirection) {
  struct Case {
    InstalledGame source, target;
    const char* data_set;
    const char* titles;  // the two lines naming the games, with @S and @T for the folders
    const char* checks;  // expected in the report of the checks
  };
  // The last row is there for the title of a Source without Throne of Bhaal. Its empty checks text
  // is found in any output, so that row asks nothing of the report.
  const Case cases[] = {
      {InstalledGame::Bg1, InstalledGame::Bg2, "bg1-bg2",
       "Source: Baldur's Gate in @S (BGMain.exe)\n"
       "Target: Baldur's Gate II (Shadows of Amn) in @T (BGMain.exe)\n",
       "Nothing is missing.\n"},
      {InstalledGame::Bg2WithThrone, InstalledGame::Iwd2, "bg2-iwd2",
       "Source: Baldur's Gate II with Throne of Bhaal in @S (BGMain.exe)\n"
       "Target: Icewind Dale II in @T (IWD2.exe)\n",
       "Icewind Dale II lacks CHARBASE.CRE (the template every converted creature is written "
       "into), which the creature conversion reads from it.\n"
       "Put a CRE file of that name in its override folder (or reinstall the game).\n"},
      {InstalledGame::Bg2, InstalledGame::Iwd2, "bg2-iwd2",
       "Source: Baldur's Gate II (Shadows of Amn) in @S (BGMain.exe)\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data_set);
    TempDir dir;
    std::string source = write(c.source, dir / "source");
    std::string target = write(c.target, dir / "target");
    // Taken before the run, as the reference for the two comparisons that close the loop.
    auto source_before = game_files(source), target_before = game_files(target);

    // The Source named relative to the Target, as a user types it.
    Outcome init = run_in(target, {"vexmoor", "--init", "../source"});
    EXPECT_EQ(init.status, 0) << init.console;
    std::string titles = c.titles;
    // The report has to show the path that write returned, although the command was given
    // "../source". A row's titles must contain @S, since replace throws when find returns npos.
    titles.replace(titles.find("@S"), 2, source);
    // The last row names no Target line, so a missing @T is allowed.
    if (size_t at = titles.find("@T"); at != std::string::npos) titles.replace(at, 2, target);
    EXPECT_NE(init.console.find(titles), std::string::npos) << init.console;
    EXPECT_NE(init.console.find(c.checks), std::string::npos) << init.console;
    EXPECT_TRUE(init.console.ends_with(
        "\nNext, in this folder, run the conversion (it asks a few questions):\n\n    vexmoor\n\n"
        "Then read the error files in vexmoor/errors.\n"))
        << init.console;

    // Every file of the data set, the configuration with both folders.
    std::string set = kData + "/" + c.data_set;
    // Walks the data set rather than the written folder, so a file that --init failed to copy is
    // noticed.
    for (const auto& entry : fs::recursive_directory_iterator(set)) {
      if (!entry.is_regular_file()) continue;
      std::string relative = fs::relative(entry.path(), set).string();
      // The folder is looked for directly below vexmoor/ by its last name: x/.keep expects
      // vexmoor/x. A .keep nested deeper, such as a/b/.keep, would be looked for as vexmoor/b.
      if (entry.path().filename() == ".keep") {
        // An empty folder of the data set.
        EXPECT_TRUE(is_directory(target + "/vexmoor/" + entry.path().parent_path().filename().string()));
        // The marker itself is not copied.
        EXPECT_FALSE(file_exists(target + "/vexmoor/" + relative));
        continue;
      }
      std::string expected = read_file(entry.path().string());
      if (relative == "configuration") {
        // The first occurrence of each mark becomes the folder's path; the rest of the
        // configuration must match byte for byte. Both marks have to be present in the data set's
        // file, or replace throws.
        expected.replace(expected.find(kSourceFolderMark), std::string(kSourceFolderMark).size(),
                         source);
        expected.replace(expected.find(kTargetFolderMark), std::string(kTargetFolderMark).size(),
                         target);
      }
      EXPECT_EQ(read_file(target + "/vexmoor/" + relative), expected) << relative;
    }
    EXPECT_EQ(game_files(source), source_before);
    EXPECT_EQ(game_files(target), target_before);
  }
}

TEST(InitCommand, ReportsWhatIsMissingAndHowToFixIt) {
  TempDir dir;
  // A BG1 Source without its full install, into an unpatched BG2.
  FixtureGame bg1 = installation(InstalledGame::Bg1);
  // With empty contents the archive stays named in the game's index but is not on the disk, which
  // is what an incomplete install looks like to the checks.
  bg1.place_biff("data\\AREA2700.bif", "");
  std::string source = write_installation(bg1, InstalledGame::Bg1, dir / "bg1");
  std::string target = write(InstalledGame::Bg2WithThrone, dir / "bg2");
  // Replaces the executable that write has just made with one that does not pass for a patched
  // one. It comes before the snapshot below, so it does not count as a change made by --init.
  write_file_with_parents(target + "/BGMain.exe", "MZ");
  auto target_before = game_files(target);
  Outcome init = run_in(target, {"vexmoor", "--init", source});
  // Things to fix are advice, not failure: the data set is set up and the status stays 0.
  EXPECT_EQ(init.status, 0);
  // The count of 2 stands for the incomplete Source and the unpatched Target. The last text
  // depends on the Target having Throne of Bhaal, which selects the combined patch.
  for (const char* expected :
       {"\n2 thing(s) to fix before the run:\n\n",
        "\nYou did not make a full install of Baldur's Gate!\n\n"
        "Uninstall then re-install BG with a full install and try again.\n\n",
        "\nYou haven't patched your game yet!\n\n",
        "/pub/patches/bg2tob_26498_eur.exe\nThis game has Throne of Bhaal: take a SoA + ToB "
        "patch.\n"})
    EXPECT_NE(init.console.find(expected), std::string::npos) << expected << init.console;
  EXPECT_EQ(game_files(target), target_before);

  // A BG2 Source missing an archive, into an IWD2 that has its creature template.
  TempDir other;
  FixtureGame bg2 = installation(InstalledGame::Bg2WithThrone);
  bg2.place_biff("data\\25Dialog.bif", "");
  source = write_installation(bg2, InstalledGame::Bg2WithThrone, other / "bg2");
  FixtureGame iwd2 = installation(InstalledGame::Iwd2);
  // With this template in the Target, CHARBASE.CRE moves from the list of what is lacking to the
  // list of what is taken at run time. The check after the loop confirms that it is no longer
  // reported as lacking.
  iwd2.add_biff_file("data\\Default.bif", "CHARBASE", "CRE", "CRE V2.2");
  target = write_installation(iwd2, InstalledGame::Iwd2, other / "iwd2");
  init = run_in(target, {"vexmoor", "--init", source});
  EXPECT_EQ(init.status, 0);
  for (const char* expected :
       {"its index names the archive data/25Dialog.bif, which is neither in ",
        "Taken from the installed Icewind Dale II at run time: CHARBASE.CRE, LISTSPLL.2DA.\n",
        "Icewind Dale II lacks MXSPLWIZ.2DA (spell slots)", "Not made by --init: the prepared "})
    EXPECT_NE(init.console.find(expected), std::string::npos) << expected << init.console;
  EXPECT_EQ(init.console.find("lacks CHARBASE"), std::string::npos);
}

// Each refusal must give status 1, end the console text with its message and leave the Target's
// files as they were.
TEST(InitCommand, RefusesAndWritesNothing) {
  struct Case {
    const char* name;
    std::optional<InstalledGame> source;  // nullopt: a folder without a game
    InstalledGame target;
    bool data_folder_exists;
    const char* message;  // after "Cannot set up Vexmoor: "; @S is the Source folder
  };
  const Case cases[] = {
      {"unknown Source", std::nullopt, InstalledGame::Bg2, false,
       "@S is not a game this program knows: it has no chitin.key.\n"},
      {"BG2 into BG2", InstalledGame::Bg2, InstalledGame::Bg2, false,
       "Baldur's Gate II (Shadows of Amn) into Baldur's Gate II (Shadows of Amn) is not a "
       "conversion this program makes; it converts Baldur's Gate into Baldur's Gate II and "
       "Baldur's Gate II into Icewind Dale II.\n"},
      {"BG1 into IWD2", InstalledGame::Bg1, InstalledGame::Iwd2, false,
       "Baldur's Gate into Icewind Dale II is not a conversion this program makes; it converts "
       "Baldur's Gate into Baldur's Gate II and Baldur's Gate II into Icewind Dale II.\n"},
      {"vexmoor/ exists", InstalledGame::Bg1, InstalledGame::Bg2, true,
       "vexmoor/ exists already in this folder. Remove it (or move it away) to set up again; "
       "after a run, `vexmoor --uninstall` first puts the Target back.\n"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    std::string source = dir / "source";
    // Made even when no game goes into it, so that the first row tests a folder without a game and
    // not a path that does not exist.
    fs::create_directories(source);
    if (c.source) write(*c.source, source);
    std::string target = write(c.target, dir / "target");
    if (c.data_folder_exists) write_file_with_parents(target + "/vexmoor/configuration", "mine");
    auto target_before = game_files(target);
    Outcome init = run_in(target, {"vexmoor", "--init", source});
    EXPECT_EQ(init.status, 1) << c.name;
    std::string message = std::string("Cannot set up Vexmoor: ") + c.message;
    // Among these rows the unknown Source is the one whose message names a folder; the others pass
    // through unchanged.
    if (size_t at = message.find("@S"); at != std::string::npos) message.replace(at, 2, source);
    EXPECT_TRUE(init.console.ends_with(message)) << c.name << "\n" << init.console;
    EXPECT_EQ(game_files(target), target_before) << c.name;
    // game_files skips vexmoor/, so its state is checked separately: a folder that was there keeps
    // the user's configuration, and otherwise none may appear.
    if (c.data_folder_exists)
      EXPECT_EQ(read_file(target + "/vexmoor/configuration"), "mine") << c.name;
    else
      EXPECT_FALSE(file_exists(target + "/vexmoor")) << c.name;
  }
}

TEST(InitCommand, ARunWithoutConfigurationSaysHowToMakeOne) {
  TempDir dir;
  Outcome run = run_in(dir.path(), {"vexmoor"});
  // A run that finds no configuration ends with 3, which tells it apart from the status 1 of a
  // refused --init.
  EXPECT_EQ(run.status, 3);
  EXPECT_NE(run.console.find("\nERROR: vexmoor/configuration: No such file or directory\n" +
                             std::string(kMakeConfigurationHint) + "\n"),
            std::string::npos)
      << run.console;
}

}  // namespace
}  // namespace vexmoor::testing
