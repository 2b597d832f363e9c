/*
 * Checks the closing report, the text that print_closing_report writes to the console about the
 * error files of a run. Each test enters a fresh temporary folder, fills error files through
 * report_error and compares the whole report. The error folder is a relative path, so ScopedCwd
 * has to be in place before the first report_error.
 */
#include "driver/closing_report.h"

#include <gtest/gtest.h>

#include <sstream>

#include "driver/run_context.h"
#include "support/test_env.h"

namespace vexmoor {
namespace {

using testing::ScopedCwd;
using testing::TempDir;

struct ReportRun {
  ReportRun() { ctx.common.out.set_error_directory("ryn2/errors"); }
  std::string report(const std::string& rules_directory) {
    console.str("");
    print_closing_report(ctx, rules_directory);
    return console.str();
  }
  // The streams stand before ctx because members are initialised in declaration order and ctx is
  // built from them.
  std::ostringstream console, errors;
  std::istringstream input;
  RunContext ctx{console, errors, input};
};

TEST(ClosingReport, CountsLinesAndRuleLinesOfEveryErrorFileAndSaysWhereTheyGo) {
  TempDir dir;
  ScopedCwd cwd(dir.path());
  ReportRun run;
  Output& out = run.ctx.common.out;
  out.report_error("PROJECTL", "~12.projectl~ [ ~12.projectl~ ]\n");
  out.report_error("ARE", "Source AR2600 becomes FW2600\n");
  out.report_error("PROJECTL", "~7.projectl~ [ ~7.projectl~ ]\n");
  // The leading line break counts as a line of its own: empty, PARSE ERROR and Near Text make 3.
  out.report_error("DLG", "\n[X.D] PARSE ERROR at line 1 column 0-2\nNear Text: abc\n");
  out.report_error("ICON", "~3.srcicon~ [ ~3.targicon~ ]");  // no line break yet
  const std::string files =
      "\n"
      "ryn2/errors/ARE: 1 line, 0 rules to complete\n"
      "ryn2/errors/DLG: 3 lines, 0 rules to complete\n"
      "ryn2/errors/ICON: 1 line, 1 rule to complete\n"
      "ryn2/errors/PROJECTL: 2 lines, 2 rules to complete\n";
  EXPECT_EQ(run.report("vexmoor/rules"),
            files + "The error files are in ryn2/errors: complete the rule lines and copy them "
                    "into a file of vexmoor/rules for the next run\n");
  EXPECT_EQ(run.report(""), files +
                                "The error files are in ryn2/errors: complete the rule lines and "
                                "copy them into a rule file for the next run\n");
}

TEST(ClosingReport, NamesEveryFolderAndSaysNothingWithoutErrorFiles) {
  TempDir dir;
  ScopedCwd cwd(dir.path());
  ReportRun run;
  EXPECT_EQ(run.report("vexmoor/rules"), "");
  Output& out = run.ctx.common.out;
  out.report_error("ARE", "Source AR2600 becomes FW2600\n");
  out.set_error_directory("later");
  out.report_error("KEY", "Cannot add X.TIS to KEY: gone (in Source)\n");
  // The folders come out sorted, so later stands first although it was filled second. With no rule
  // line to complete, the last sentence drops the advice on copying.
  EXPECT_EQ(run.report("vexmoor/rules"),
            "\n"
            "later/KEY: 1 line, 0 rules to complete\n"
            "ryn2/errors/ARE: 1 line, 0 rules to complete\n"
            "The error files are in later and ryn2/errors\n");
}

}  // namespace
}  // namespace vexmoor
