// The undo commands on the sample installation: `--restore` after a killed
// run, `--uninstall` after two runs; both refuse when what they need is gone.
#include "driver/undo.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <map>
#include <sstream>

#include "common/files.h"
#include "driver/main_driver.h"
#include "driver/run_context.h"
#include "driver/source_override.h"
#include "support/program_process.h"
#include "support/sample_installation.h"
#include "support/test_env.h"

namespace vexmoor {
namespace {

using testing::ScopedCwd;
using testing::TempDir;

// Relative path -> contents of every file below `folder`, the program's data
// folder and log left out.
std::map<std::string, std::string> game_files(const std::string& folder) {
  // Keyed by relative path, so two snapshots compare equal whatever order the directory walk
  // gives, and an added, missing or changed file makes them differ. Empty folders leave no entry.
  std::map<std::string, std::string> files;
  for (auto it = std::filesystem::recursive_directory_iterator(folder);
       it != std::filesystem::recursive_directory_iterator(); ++it) {
    std::string relative = std::filesystem::relative(it->path(), folder).string();
    // The names are compared with the path relative to `folder`, so just a top-level match is
    // skipped. Recursion must be switched off before the loop steps on, or the walk would go down
    // into the folder.
    if (relative == "vexmoor" || relative == "ryn2") {
      it.disable_recursion_pending();
      continue;
    }
    if (it->is_regular_file() && relative != "vexmoor.log")
      files[relative] = testing::read_file(it->path().string());
  }
  return files;
}

struct RunResult {
  int status;
  std::string console;
};

// Runs the program within the test process, with `answers` in place of typed input. Only the exit
// status and the console text come back; text sent to the errors stream is not returned. The
// working folder is set first because the program is given no path to the Target among its
// arguments.
RunResult run_in(const std::string& folder, const std::vector<std::string>& args,
           const std::string& answers = "") {
  std::ostringstream console, errors;
  std::istringstream input(answers);
  RunContext ctx(console, errors, input);
  ScopedCwd cwd(folder);
  int status = run_program(ctx, args);
  return {status, console.str()};
}

class Undo : public ::testing::Test {
 protected:
  void SetUp() override {
    // The installation is written first because `sample_` supplies both folders. KHALID.CRE is a
    // Source file that a run replaces and has to put back; USER.2DA is a Target file that has to
    // survive both commands.
    sample_ = testing::write_sample_installation(dir_.path());
    testing::write_file_with_parents(sample_.source + "/override/KHALID.CRE", "Source's Khalid");
    testing::write_file_with_parents(sample_.target + "/override/USER.2DA", "the user's table");
  }
  TempDir dir_;
  testing::SampleInstallation sample_;
};

TEST_F(Undo, RestorePutsBackWhatAKilledRunLeft) {
  auto source_before = game_files(sample_.source);
  auto target_before = game_files(sample_.target);
  // Nothing left by an earlier run: nothing to do.
  RunResult clean = run_in(sample_.target, {"vexmoor", "--restore"});
  EXPECT_EQ(clean.status, 0);
  EXPECT_NE(clean.console.find(
                "Nothing to restore: no earlier run left files in the BG1 override folder.\n"),
            std::string::npos)
      << clean.console;

  // With a second language present the run stops at the language question, which gives the test a
  // fixed point at which to kill it.
  testing::write_file_with_parents(sample_.target + "/vexmoor/tra/french/vexmoor.tra",
                                   "@2 = ~Bienvenue.~\n");
  {
    testing::ProgramProcess killed(sample_.target, {"vexmoor", "khali01.wav"});
    // The two answers carry the run as far as the language prompt. No third one is sent, so the
    // run blocks there with its files still in the Source's override folder.
    killed.send("K\nN\n");
    ASSERT_TRUE(killed.wait_for_output("Choose your language:")) << killed.output();
    // SIGKILL cannot be caught, so none of the program's own clean-up code runs. The wait makes
    // sure the process has ended before its files are looked at.
    killed.signal(SIGKILL);
    killed.wait();
  }
  // The file goes before its folder, since std::filesystem::remove deletes a directory only when
  // it is empty.
  std::filesystem::remove(sample_.target + "/vexmoor/tra/french/vexmoor.tra");
  std::filesystem::remove(sample_.target + "/vexmoor/tra/french");
  // Proves that the killed run really left its own file in place; without this the restore below
  // could pass with nothing to do.
  ASSERT_NE(game_files(sample_.source)["override/KHALID.CRE"], "Source's Khalid");

  RunResult restore = run_in(sample_.target, {"vexmoor", "--restore"});
  ASSERT_EQ(restore.status, 0) << restore.console;
  std::string khalid = sample_.source + "/override/KHALID.CRE";
  EXPECT_NE(restore.console.find("\n*** Restoring the Source ***\n"
                                 "Deleting files that were copied over to the BG1 override folder\n"
                                 "Put back " + khalid + "\n"
                                 "The BG1 override folder is restored.\n"),
            std::string::npos)
      << restore.console;
  EXPECT_EQ(restore.console.find("*** Converting ***"), std::string::npos);
  // The Source as it was; the Target's tables and index untouched.
  auto source_after = game_files(sample_.source);
  source_after.erase("baldur.ini");  // the killed run rewrote it, on purpose
  source_before.erase("baldur.ini");
  EXPECT_EQ(source_after, source_before);
  auto target_after = game_files(sample_.target);
  for (const char* file : {"dialog.tlk", "chitin.key"})
    EXPECT_EQ(target_after[file], target_before[file]) << file;
  // The record has to go once its files are back, as one left behind would still list work that is
  // done.
  EXPECT_FALSE(file_exists(sample_.target + "/" + kInstalledRecordFile));
}

TEST_F(Undo, RestoreRefusesWhenASavedOriginalIsGone) {
  std::string installed = sample_.source + "/override/KHALID.CRE";
  // The record names a saved copy that the test never creates. Refusal has to come before the
  // installed file is touched, which the last check confirms.
  testing::write_file_with_parents(sample_.target + "/" + kInstalledRecordFile,
                                   installed_record_text({{installed, "vexmoor/copyback/KHALID.CRE"}}));
  RunResult restore = run_in(sample_.target, {"vexmoor", "--restore"});
  EXPECT_EQ(restore.status, 1);
  EXPECT_NE(restore.console.find("Cannot restore: the saved original vexmoor/copyback/KHALID.CRE "
                                 "is missing.\nNothing was changed.\n"),
            std::string::npos)
      << restore.console;
  EXPECT_EQ(testing::read_file(installed), "Source's Khalid");
}

TEST_F(Undo, UninstallPutsTheTargetBackAsBeforeTheFirstRun) {
  auto before = game_files(sample_.target);
  ASSERT_EQ(run_in(sample_.target, {"vexmoor", "khali01.wav"}, "K\nN\n").status, 0);
  // The user adds a file of their own between two runs.
  testing::write_file_with_parents(sample_.target + "/override/LATER.ITM", "a mod's item");
  // The expected end state is the first snapshot plus this file: uninstall takes away what the
  // runs added but keeps what the user added in between.
  before["override/LATER.ITM"] = "a mod's item";
  // This run must leave the backups of the first one alone, or uninstall would bring back the
  // state after run one instead of the state before it.
  ASSERT_EQ(run_in(sample_.target, {"vexmoor", "mbasg1.bam"}, "K\nN\n").status, 0);
  ASSERT_NE(game_files(sample_.target), before);

  // A missing backup: refused, nothing changed.
  std::string key_backup = sample_.target + "/vexmoor/backup/chitin.key";
  std::string saved_key = testing::read_file(key_backup);
  std::filesystem::remove(key_backup);
  // Taken between the runs and the refused command, so the comparison shows that the refusal left
  // the converted files exactly as they were, rather than restoring dialog.tlk before noticing the
  // missing index.
  auto converted = game_files(sample_.target);
  RunResult refused = run_in(sample_.target, {"vexmoor", "--uninstall"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.console.find("Cannot uninstall: no backup of chitin.key (looked for "
                                 "vexmoor/backup/chitin.key).\nNothing was changed.\n"),
            std::string::npos)
      << refused.console;
  EXPECT_EQ(game_files(sample_.target), converted);
  // Puts the backup back so that the same twice-converted installation can now be uninstalled for
  // real.
  testing::write_file_with_parents(key_backup, saved_key);

  RunResult uninstall = run_in(sample_.target, {"vexmoor", "--uninstall"});
  ASSERT_EQ(uninstall.status, 0) << uninstall.console;
  EXPECT_EQ(game_files(sample_.target), before);
  std::string console = uninstall.console;
  // Each line is searched for separately, so their order and any text between them are left open.
  for (std::string line : {"Restored dialog.tlk from vexmoor/backup/dialog.tlk\n",
                           "Restored chitin.key from vexmoor/backup/chitin.key\n",
                           "Restored baldur.ini from vexmoor/backup/BG2baldur.ini\n",
                           "Removed override/CHARSTR.2DA (added by a run)\n",
                           "The Target is back as its first backups hold it.\n"})
    EXPECT_NE(console.find(line), std::string::npos) << line << console;
  EXPECT_FALSE(file_exists(sample_.target + "/" + kTargetAdditionsRecord));
}

}  // namespace
}  // namespace vexmoor
