#include "common/output.h"

#include <gtest/gtest.h>

#include "support/failure_text.h"
#include "support/test_env.h"

namespace vexmoor {
namespace {

using testing::CapturedCommon;
using testing::failure_text;
using testing::ScopedCwd;
using testing::TempDir;

TEST(Output, TheFourOperationsReachTheirChannels) {
  TempDir dir;
  ScopedCwd cwd(dir.path());
  CapturedCommon c;
  Output& out = c.common.out;
  out.log_and_print("before %d\n", 1);
  out.log_only("never seen\n");
  out.log_or_print("console while no log\n");
  out.open_log("vexmoor.log", {"./vexmoor", "--cfg", "x"});
  out.log_and_print("both %s\n", "ways");
  out.log_only("log %5.1f%%\n", 2.5);
  out.log_or_print("log now\n");
  // Flushed at once: the file holds everything before the log is closed.
  EXPECT_EQ(dir.read("vexmoor.log"),
            "Quarn v 128 Log\n\n ./vexmoor --cfg x\nboth ways\nlog   2.5%\nlog now\n");
  EXPECT_EQ(c.console.str(), "before 1\nconsole while no log\nboth ways\n");
  out.close_log();
  out.log_only("after\n");
  EXPECT_EQ(dir.read("vexmoor.log"),
            "Quarn v 128 Log\n\n ./vexmoor --cfg x\nboth ways\nlog   2.5%\nlog now\n");
}

TEST(Output, ALogThatCannotBeCreatedIsAWarningOnly) {
  TempDir dir;
  ScopedCwd cwd(dir.path());
  CapturedCommon c;
  c.common.out.open_log("no/such/folder/vexmoor.log", {"vexmoor"});
  EXPECT_FALSE(c.common.out.log_is_open());
  EXPECT_EQ(c.console.str(),
            "WARNING: unable to open log file [no/such/folder/vexmoor.log]: No such file or "
            "directory");
}

TEST(Output, ReportErrorCreatesTheErrorDirectoryAndWritesFileConsoleAndLog) {
  TempDir dir;
  ScopedCwd cwd(dir.path());
  CapturedCommon c;
  Output& out = c.common.out;
  out.open_log("vexmoor.log", {});
  out.report_error("CONVERT", "~%s.projectl~ [ ~%s.projectl~ ]\n", "12", "12");
  out.report_error("CONVERT", "second\n");
  out.set_error_directory("mine/deep/errs");
  out.report_error("ICON", "icon\n");
  // Files are read while the run is still going: every line is flushed.
  EXPECT_EQ(dir.read("ryn2/errors/CONVERT"), "~12.projectl~ [ ~12.projectl~ ]\nsecond\n");
  EXPECT_EQ(dir.read("mine/deep/errs/ICON"), "icon\n");
  EXPECT_EQ(c.console.str(), "~12.projectl~ [ ~12.projectl~ ]\nsecond\nicon\n");
  EXPECT_EQ(dir.read("vexmoor.log"),
            "Quarn v 128 Log\n\n\n~12.projectl~ [ ~12.projectl~ ]\nsecond\nicon\n");
}

TEST(Output, AnErrorFileThatCannotBeOpenedFails) {
  TempDir dir;
  ScopedCwd cwd(dir.path());
  dir.write("blocker", "a file where the folder should be");
  CapturedCommon c;
  c.common.out.set_error_directory("blocker");
  EXPECT_EQ(failure_text([&] { c.common.out.report_error("BCS", "x\n"); }),
            "blocker/BCS: Not a directory");
}

}  // namespace
}  // namespace vexmoor

namespace vexmoor {
namespace {

TEST(Output, ACategoryNeverNamesAPathOutOfTheErrorFolder) {
  testing::TempDir dir;
  testing::ScopedCwd cwd(dir.path());
  testing::CapturedCommon c;
  c.common.out.set_error_directory("errors");
  for (const char* category : {"../escaped", "sub/ICON", ".."})
    EXPECT_THROW(c.common.out.report_error(category, "x\n"), Failure) << category;
  EXPECT_FALSE(std::filesystem::exists(dir / "escaped"));
  EXPECT_EQ(c.console.str(), "");
}

}  // namespace
}  // namespace vexmoor
