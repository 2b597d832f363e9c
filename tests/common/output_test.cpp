/*
 * Checks where text goes among the console, the log and the per-category error files, and when it
 * gets there. The tests drive Output through `open_log`, the printing calls and `close_log`, then
 * compare the captured console with the files on disk. Later groups cover the progress line, quiet
 * mode with its held-back text, and block buffering, where a question or an ERROR line forces the
 * text out. Files are read after the log is closed or another flush point, except where the timed
 * flush itself is tested.
 */
#include "common/output.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <sstream>
#include <thread>

#include "common/common.h"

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
  // Without an open log this text is dropped, not kept for later: it is missing from the log read
  // at the end.
  out.log_only("never seen\n");
  // Falls back to the console here; the same call after `open_log` reaches the log alone.
  out.log_or_print("console while no log\n");
  out.open_log("vexmoor.log", {"./vexmoor", "--cfg", "x"});
  out.log_and_print("both %s\n", "ways");
  // The field is five wide, so 2.5 is padded to "  2.5" and the log shows three spaces after the
  // word.
  out.log_only("log %5.1f%%\n", 2.5);
  out.log_or_print("log now\n");
  EXPECT_EQ(c.console.str(), "before 1\nconsole while no log\nboth ways\n");
  out.close_log();
  // The log is closed again, so this is dropped like the one before it was opened.
  out.log_only("after\n");
  EXPECT_EQ(dir.read("vexmoor.log"),
            "Quarn v 128 Log\n\n ./vexmoor --cfg x\nboth ways\nlog   2.5%\nlog now\n");
}

// A missing log must not stop the program: `open_log` returns normally, and the reason from the
// system appears on the console.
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
  // The category selects the error file and is not part of the text written.
  out.report_error("CONVERT", "~%s.projectl~ [ ~%s.projectl~ ]\n", "12", "12");
  // A second report in the same category is added to the file, not written over the first.
  out.report_error("CONVERT", "second\n");
  // Applies to the reports that follow; CONVERT stays in the default folder, and the missing
  // levels of the new one are created when needed.
  out.set_error_directory("mine/deep/errs");
  out.report_error("ICON", "icon\n");
  out.close_log();
  EXPECT_EQ(dir.read("ryn2/errors/CONVERT"), "~12.projectl~ [ ~12.projectl~ ]\nsecond\n");
  EXPECT_EQ(dir.read("mine/deep/errs/ICON"), "icon\n");
  EXPECT_EQ(c.console.str(), "~12.projectl~ [ ~12.projectl~ ]\nsecond\nicon\n");
  EXPECT_EQ(dir.read("vexmoor.log"),
            "Quarn v 128 Log\n\n\n~12.projectl~ [ ~12.projectl~ ]\nsecond\nicon\n");
}

TEST(Output, AnErrorFileThatCannotBeOpenedFails) {
  TempDir dir;
  ScopedCwd cwd(dir.path());
  // A plain file with the folder's name makes opening anything below it fail, whatever rights the
  // test runs with.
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
  // A parent step, a subfolder and a bare ".." must each throw.
  for (const char* category : {"../escaped", "sub/ICON", ".."})
    EXPECT_THROW(c.common.out.report_error(category, "x\n"), Failure) << category;
  // This is where "../escaped" would land, one level above the errors folder.
  EXPECT_FALSE(std::filesystem::exists(dir / "escaped"));
  // The refusal comes before any output, so the report text is not on the console either.
  EXPECT_EQ(c.console.str(), "");
}

// Console and error output in one stream, as on a terminal, so the order
// of the progress line and the other output shows.
struct Screen {
  // Declared before `out`, which is given this stream: members are built in order and destroyed in
  // reverse, so the stream outlives its user.
  std::ostringstream screen;
  Output out{screen, screen};
  // A clock in seconds set by hand, so elapsed times are exact and no test has to wait.
  double now = 100;
  void enable() {
    // The lambda holds `this` and reads `now` at each call, so the Screen must not be moved or
    // copied once progress is enabled.
    out.enable_progress([this] { return now; });
  }
};

TEST(Progress, OneLineErasedBeforeOtherOutputAndDrawnAgain) {
  Screen s;
  s.out.show_progress(1, "AR0100.ARE");  // not enabled yet: nothing
  EXPECT_EQ(s.screen.str(), "");
  s.enable();
  // Enabled at 100 and now at 165: 65 seconds, shown as 1:05.
  s.now = 165;
  s.out.show_progress(3, "AR2600.ARE", 2);
  // The carriage return goes back to the first column and the escape sequence erases to the end of
  // the line, so a shorter line leaves nothing of a longer one behind.
  const std::string line = "\r3 converted, now AR2600.ARE, 1:05 elapsed, 2 queued\033[K";
  EXPECT_EQ(s.screen.str(), line);
  s.out.log_and_print("convert: %s\n", "X.CRE");
  s.out.write_error_output("usage\n");
  // Each other output, error output included, erases the line, prints its own text and draws the
  // line again below it.
  EXPECT_EQ(s.screen.str(), line + "\r\033[Kconvert: X.CRE\n" + line + "\r\033[Kusage\n" + line);
  s.screen.str("");
  s.out.end_progress();
  s.out.log_and_print("done\n");
  // The line is erased once and not drawn again after `end_progress`.
  EXPECT_EQ(s.screen.str(), "\r\033[Kdone\n");
}

TEST(Progress, ShownOnlyOnATerminalThatIsNotDumbAndNotWhenQuiet) {
  struct Case {
    bool quiet, terminal;
    const char* term;
    bool wanted;
  } cases[] = {
      {false, true, "xterm", true},  {false, false, "xterm", false}, {false, true, "dumb", false},
      {false, true, "", false},      {true, true, "xterm", false},
  };
  // The first row is the one that shows progress; each of the others changes one condition, and an
  // empty terminal name counts like "dumb".
  for (const Case& c : cases)
    EXPECT_EQ(wants_progress(c.quiet, c.terminal, c.term), c.wanted)
        << c.quiet << c.terminal << c.term;
}

TEST(QuietOutput, InformationalLinesGoToTheLogOnlyUntilTheUserIsAsked) {
  TempDir dir;
  ScopedCwd cwd(dir.path());
  // The answer must be supplied beforehand, as `read_line` takes it from this text.
  CapturedCommon c("K\n");
  Output& out = c.common.out;
  out.open_log("vexmoor.log", {});
  out.set_error_directory(dir / "errors");
  out.set_quiet(true);
  out.log_and_print("convert: X.CRE\n");
  // The newline in front must not hide the ERROR prefix from the quiet filter.
  out.log_and_print("\nERROR: %s\n", "stopped");
  out.log_and_print("WARNING: odd\n");
  out.report_error("CONVERT", "       X.CRE : broken\n");
  // Errors, warnings and reports pass the filter; the convert line is held back for now.
  EXPECT_EQ(c.console.str(), "\nERROR: stopped\nWARNING: odd\n       X.CRE : broken\n");

  // A question shows its held-back text before it waits.
  out.log_and_print("[K]eep two, [D]elete them\n");
  c.common.input.read_line("keep");
  // The question brings out all the held-back lines in their own order, not just the last, so the
  // user sees what is being asked.
  EXPECT_EQ(c.console.str(),
            "\nERROR: stopped\nWARNING: odd\n       X.CRE : broken\n"
            "convert: X.CRE\n[K]eep two, [D]elete them\n");
  // The log keeps the order of the calls, with the convert line first, whereas on the console that
  // line came after the errors.
  EXPECT_EQ(dir.read("vexmoor.log"),
            "Quarn v 128 Log\n\n\nconvert: X.CRE\n\nERROR: stopped\nWARNING: odd\n"
            "       X.CRE : broken\n[K]eep two, [D]elete them\n");
}

}  // namespace
}  // namespace vexmoor

namespace vexmoor {
namespace {

// While a log is open, the log and the error files are written in blocks;
// each of these writes out everything held before it, at once.
TEST(BufferedOutput, EveryFlushPointWritesOutAllThatIsHeld) {
  struct Case {
    const char* name;
    std::function<void(testing::CapturedCommon&)> flush_point;
    // What the flush point itself adds to the log, which has to be written out with the rest;
    // empty where it adds nothing.
    const char* last_log_text;
  } cases[] = {
      {"a question", [](auto& c) { c.common.input.read_line("keep"); }, ""},
      {"an ERROR line", [](auto& c) { c.common.out.log_and_print("\nERROR: %s\n", "stop"); },
       "\nERROR: stop\n"},
      {"a report with an ERROR line",
       [](auto& c) { c.common.out.report_error("ERROR", "\tERROR: x\n"); }, "\tERROR: x\n"},
      {"the log stream's flush", [](auto& c) { c.common.out.log_stream()->flush(); }, ""},
      {"closing the log", [](auto& c) { c.common.out.close_log(); }, ""},
  };
  for (const Case& one : cases) {
    TempDir dir;
    ScopedCwd cwd(dir.path());
    // Used by the row that asks a question; the other rows leave it unread.
    CapturedCommon c("answer\n");
    Output& out = c.common.out;
    out.open_log("vexmoor.log", {"vexmoor"});
    out.log_and_print("converting %s\n", "X.CRE");
    out.report_error("CRE", "X.CRE : no ERROR in the middle\n");
    // After this the log holds text from three kinds of call and the error file holds one report,
    // all waiting for the flush point.
    out.log_only("[X.CRE] saved\n");
    one.flush_point(c);
    // Read while the log is still open, except in the closing row, so the text can only be there
    // because it was flushed.
    EXPECT_EQ(dir.read("vexmoor.log"),
              std::string("Quarn v 128 Log\n\n vexmoor\nconverting X.CRE\n"
                          "X.CRE : no ERROR in the middle\n[X.CRE] saved\n") +
                  one.last_log_text)
        << one.name;
    // The error file must be written out too, even by the flush point that addresses just the log
    // stream.
    EXPECT_EQ(dir.read("ryn2/errors/CRE"), "X.CRE : no ERROR in the middle\n") << one.name;
  }
}

TEST(BufferedOutput, HeldTextIsWrittenOutWithinAboutASecondWithNoOtherCall) {
  TempDir dir;
  ScopedCwd cwd(dir.path());
  CapturedCommon c;
  c.common.out.open_log("vexmoor.log", {});
  c.common.out.log_only("a line, and then a long silence\n");
  c.common.out.report_error("ARE", "a report\n");
  const std::string expected = "Quarn v 128 Log\n\n\na line, and then a long silence\na report\n";
  // Twice the promised second and more, for a busy machine.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // The loop makes no call on Output, only reads the files, and it ends as soon as both are
  // complete, so the full five seconds pass only on a failure.
  while ((dir.read("vexmoor.log") != expected || dir.read("ryn2/errors/ARE") != "a report\n") &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // Checked again after the loop, so running out of time fails with the actual contents shown.
  EXPECT_EQ(dir.read("vexmoor.log"), expected);
  EXPECT_EQ(dir.read("ryn2/errors/ARE"), "a report\n");
}

TEST(BufferedOutput, WithoutALogEveryWriteGoesOutAtOnce) {
  TempDir dir;
  ScopedCwd cwd(dir.path());
  CapturedCommon c;
  c.common.out.report_error("ITM", "first\n");
  EXPECT_EQ(dir.read("ryn2/errors/ITM"), "first\n");
  // Opening and closing a log switches the buffering on and off again; the next report must once
  // more reach the file at once, after the earlier text.
  c.common.out.open_log("vexmoor.log", {});
  c.common.out.close_log();
  c.common.out.report_error("ITM", "after the log\n");
  EXPECT_EQ(dir.read("ryn2/errors/ITM"), "first\nafter the log\n");
}

// A console that is no terminal is written in blocks, and the error output
// (here the same stream, as with 2>&1) still comes in its place.
TEST(BufferedOutput, ABufferedConsoleKeepsItsOrderWithTheErrorOutput) {
  std::ostringstream screen;
  std::istringstream answers("y\n");
  // One stream serves as both console and error output, so any change of order shows in the text.
  Common common(screen, screen, answers);
  common.out.set_console_buffered(true);
  common.out.log_and_print("one\n");
  // The held "one" has to be written before this, or "usage" would come first on the screen.
  common.out.write_error_output("usage\n");
  common.out.log_and_print("two\n");
  common.out.print("three\n");
  // A question must write out the buffered lines, or the user would be asked without seeing them.
  common.input.read_line("go on");
  EXPECT_EQ(screen.str(), "one\nusage\ntwo\nthree\n");
  common.out.log_and_print("four\n");
  // An ERROR line takes the held "four" along with it, in order and without a further call.
  common.out.log_and_print("ERROR: five\n");
  EXPECT_EQ(screen.str(), "one\nusage\ntwo\nthree\nfour\nERROR: five\n");
}

}  // namespace
}  // namespace vexmoor
