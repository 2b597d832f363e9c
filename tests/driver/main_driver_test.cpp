/*
 * Runs the whole program in process through run_program, with string streams in place of console,
 * error output and input, and checks the returned status, the text printed, vexmoor.log and the
 * state left in the RunContext. The log and the default configuration are found by relative path,
 * so a test enters a fresh temporary folder before it builds a DriverRun. The statuses tell the
 * endings apart: 0 for help, 1 for a configuration that does not parse, 2 for a bad command line
 * and 3 for a run stopped by an error.
 */
#include "driver/main_driver.h"

#include <gtest/gtest.h>

#include <sstream>
#include <unordered_set>

#include "driver/run_context.h"
#include "support/test_env.h"

namespace vexmoor {
namespace {

using testing::ScopedCwd;
using testing::TempDir;

// The streams are declared before ctx because members are built in declaration order and ctx is
// given all three. The run happens in the constructor, so a finished object already holds its
// results; input is empty, so a read meets end of input at once.
struct DriverRun {
  std::ostringstream console;
  std::ostringstream errors;
  std::istringstream input;
  RunContext ctx{console, errors, input};
  int status = -1;

  explicit DriverRun(const std::vector<std::string>& args) { status = run_program(ctx, args); }
};

// Only the last path component counts, split at either kind of slash, and it need only contain the
// name in any letter case: `C:\games\myvexmoor2.EXE` matches, while `/usr/vexmoor/prog` comes down
// to `prog`. The fallback is a message returned in place of a file name.
TEST(DefaultConfiguration, FollowsTheProgramName) {
  struct Case {
    const char* program;
    const char* expected;
  } cases[] = {
      {"Vexmoor.exe", "vexmoor/configuration"},
      {"/opt/bin/VEXMOOR", "vexmoor/configuration"},
      {"C:\\games\\myvexmoor2.EXE", "vexmoor/configuration"},
      {"./build/vexmoor", "vexmoor/configuration"},
      {"prog", "no configuration file specified"},
      {"/usr/vexmoor/prog", "no configuration file specified"},  // directories do not count
      {"", "no configuration file specified"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(default_configuration_file(c.program), c.expected) << c.program;
}

TEST(CommandLine, HelpAndOptionErrorsEndBeforeAnything) {
  TempDir dir;
  ScopedCwd cwd(dir.path());
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* first_line;
  } cases[] = {
      {{"vexmoor", "--help"}, 0, ""},
      {{"vexmoor", "-help"}, 0, ""},
      {{"vexmoor", "--cfg"}, 2, "vexmoor: option `--cfg' needs an argument.\n"},
      {{"vexmoor", "--x"}, 2, "vexmoor: unknown option `--x'.\n"},
      {{"vexmoor", "--dry-run", "--restore"},
       2,
       "vexmoor: --dry-run converts in memory; --init, --restore and --uninstall convert "
       "nothing.\n"},
  };
  for (const Case& c : cases) {
    DriverRun run(c.args);
    EXPECT_EQ(run.status, c.status) << c.args[1];
    // For help first_line is empty, so the text starts with the blank line before the usage; an
    // option error puts its message ahead of the same usage.
    std::string expected = std::string(c.first_line) +
                           "\nusage: Vexmoor [options] [specific-resource-files-to-convert]\n\n"
                           "Options:\n\n"
                           "  --cfg X\tread global configuration from file X\n"
                           "  --seed N\tseed the random draws with N (default 20261224): the "
                           "same seed gives the same output\n"
                           "  --quiet \tno progress line and no informational lines on the "
                           "console (the log keeps them)\n"
                           "  --restore \tput the Source back from what an interrupted run left, "
                           "and convert nothing\n"
                           "  --uninstall \tput the Target back from its first backups, and "
                           "convert nothing\n"
                           "  --dry-run \tconvert in memory and write nothing into either game "
                           "(only the log and the error files)\n"
                           "  --init FOLDER\tset up vexmoor/ in this folder (the Target game's) "
                           "for the Source game in FOLDER, and convert nothing\n"
                           "  -help\t\tdisplay this list of options\n"
                           "  --help\tdisplay this list of options\n";
    EXPECT_EQ(run.errors.str(), expected) << c.args[1];
    EXPECT_EQ(run.console.str(), "\t\tVexmoor (Beta v4)\n\n") << c.args[1];
    // Even a run that ends at its options leaves an entry for the main timer.
    EXPECT_EQ(run.ctx.common.timers.totals().count("main"), 1u);
  }
}

TEST(Driver, WithoutAConfigurationTheRunStopsWithStatusThree) {
  TempDir dir;
  ScopedCwd cwd(dir.path());
  DriverRun run({"prog"});
  EXPECT_EQ(run.status, 3);
  // The fallback text is opened as if it were a file name, which is why it stands where the error
  // names the file.
  EXPECT_EQ(run.console.str(),
            "\t\tVexmoor (Beta v4)\n\n"
            "\n*** Reading Global Configuration ***\n"
            "\nERROR: no configuration file specified: No such file or directory\n");
  std::string log = dir.read("vexmoor.log");
  // rfind with position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(log.rfind("Quarn v 128 Log\n\n prog\n", 0), 0u) << log;
  size_t timings = log.find("\n\t\tGlintel Timings\n");
  ASSERT_NE(timings, std::string::npos) << log;
  // Searching from the heading onwards keeps an earlier "main " in the log from satisfying the
  // check.
  EXPECT_NE(log.find("main ", timings), std::string::npos);
  EXPECT_NE(log.find("TOTAL ", timings), std::string::npos);
  EXPECT_FALSE(run.ctx.common.out.log_is_open());
}

TEST(Driver, ProgramNamedVexmoorReadsItsOwnConfiguration) {
  TempDir dir;
  dir.write("vexmoor/configuration", "// nothing to apply\n");
  ScopedCwd cwd(dir.path());
  DriverRun run({"C:\\Games\\Vexmoor.exe", "ar0100.are", "ar0200.Are", "readme"});
  EXPECT_NE(dir.read("vexmoor.log").find("[vexmoor/configuration] parsed (0 rules)\n"),
            std::string::npos);
  // Arguments are upper-cased, split at the dot and held last first; `readme` has no dot, so its
  // type is empty. The user_named set keeps the dot even then, as `README.`.
  std::vector<ResourcePair> expected = {{"README", ""}, {"AR0200", "ARE"}, {"AR0100", "ARE"}};
  EXPECT_EQ(run.ctx.specific_files, expected);
  // Only these names may be read from paths of their own.
  EXPECT_EQ(run.ctx.games.user_named,
            (std::unordered_set<std::string>{"README.", "AR0200.ARE", "AR0100.ARE"}));
  // Without games the spell rules cannot be read: the error stops the run.
  EXPECT_EQ(run.status, 3);
  EXPECT_NE(run.console.str().find("\nERROR: resource [SPELL.IDS] not found\n"), std::string::npos)
      << run.console.str();
}

TEST(Driver, ConfigurationSyntaxErrorEndsWithStatusOne) {
  TempDir dir;
  dir.write("bad.cfg", "~source~ ( ~x~ )\n");
  ScopedCwd cwd(dir.path());
  DriverRun run({"prog", "--cfg", "bad.cfg"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.console.str().find("ERROR: parsing [bad.cfg]: "), std::string::npos)
      << run.console.str();
  // The timings heading belongs to the log and must not reach the console.
  EXPECT_EQ(run.console.str().find("Glintel"), std::string::npos);
}

// Quiet changes what the console shows, not how the run ends: the status is still 3 and the error
// is still printed.
TEST(Driver, QuietRunKeepsItsInformationalLinesInTheLog) {
  TempDir dir;
  ScopedCwd cwd(dir.path());
  DriverRun run({"prog", "--quiet"});
  EXPECT_EQ(run.status, 3);
  const std::string console = run.console.str();
  EXPECT_EQ(console.find("*** Reading Global Configuration ***"), std::string::npos) << console;
  EXPECT_NE(console.find("\nERROR: "), std::string::npos) << console;
  EXPECT_NE(testing::read_file(dir / "vexmoor.log").find("*** Reading Global Configuration ***"),
            std::string::npos);
}

}  // namespace
}  // namespace vexmoor
