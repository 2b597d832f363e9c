/*
 * Drives the option parser with word lists and tables, and compares the actions run, the exit
 * status and the text on the error stream. The parser asks for an exit by throwing ExitRequest,
 * which run_parser turns into a number, so one test can go through many endings. The last tests
 * call print_usage directly to check the default help lines and the pauses in long lists.
 */
#include "common/options.h"

#include <gtest/gtest.h>

#include "support/test_env.h"

namespace vexmoor {
namespace {

using testing::CapturedCommon;

// Runs the parser and returns the exit status it asked for, or -1 when it
// returned normally.
int run_parser(CapturedCommon& c, const std::vector<std::string>& words,
               const std::vector<OptionSpec>& table,
               const std::function<void(const std::string&)>& anonymous, const std::string& usage) {
  // Only ExitRequest is caught. A Failure from an action passes through to the test, and -1 cannot
  // be confused with the statuses 0 and 2 expected here.
  try {
    parse_options(c.common, words, table, anonymous, usage);
    return -1;
  } catch (const ExitRequest& exit) {
    return exit.status();
  }
}

// The two help lines are not in sample_table; the usage printer adds them, with tabs where table
// entries have a space.
const char* const kOptionList =
    "usage: vexmoor [options] files\n"
    "  --cfg set the configuration file\n"
    "  -v be verbose\n"
    "  -help\t\tdisplay this list of options\n"
    "  --help\tdisplay this list of options\n";

// The flags start at the opposite of what the set and clear options store, so an option that did
// nothing would be noticed.
struct Recorded {
  std::vector<std::string> calls;
  bool verbose = false;
  bool quiet = true;
};

// The table keeps references and pointers into r, so r must outlive every use of the table.
std::vector<OptionSpec> sample_table(Recorded& r) {
  return {
      {"--cfg", OptionString{[&r](const std::string& s) { r.calls.push_back("cfg " + s); }},
       "set the configuration file"},
      {"-v", OptionSet{&r.verbose}, "be verbose"},
  };
}

TEST(ParseOptions, RunsActionsInOrderAndPassesOtherWordsToTheHandler) {
  CapturedCommon c;
  Recorded r;
  // The name -u stands here twice to show that the first entry wins. The second would add "second
  // -u" to the calls.
  std::vector<OptionSpec> table = {
      {"-u", OptionUnit{[&r] { r.calls.push_back("unit"); }}, ""},
      {"-s", OptionSet{&r.verbose}, ""},
      {"-c", OptionClear{&r.quiet}, ""},
      {"-n", OptionInt{[&r](int64_t v) { r.calls.push_back("int " + std::to_string(v)); }}, ""},
      {"-f", OptionFloat{[&r](double v) { r.calls.push_back("float " + std::to_string(v)); }},
       ""},
      {"-u", OptionUnit{[&r] { r.calls.push_back("second -u"); }}, ""},
      {"--", OptionRest{[&r](const std::string& s) { r.calls.push_back("rest " + s); }}, ""},
  };
  auto anonymous = [&r](const std::string& w) { r.calls.push_back("word [" + w + "]"); };
  // The first word is the program's name and is not parsed. An empty word goes to the handler like
  // a file name, and after -- even -u is handed on as plain text.
  EXPECT_EQ(run_parser(c, {"prog", "a.cre", "-u", "", "-s", "-c", "-n", "0x1F", "-f", "2.5",
                           "--", "-u", "x"},
                       table, anonymous, "usage"),
            -1);
  // The set and clear options write straight to their flags and leave no call. 0x1F arrives as 31,
  // and std::to_string prints 2.5 with six decimals.
  std::vector<std::string> expected = {"word [a.cre]", "unit",    "word []",  "int 31",
                                       "float 2.500000", "rest -u", "rest x"};
  EXPECT_EQ(r.calls, expected);
  EXPECT_TRUE(r.verbose);
  EXPECT_FALSE(r.quiet);
  EXPECT_EQ(c.errors.str(), "");
}

TEST(ParseOptions, MistakesPrintTheirMessageAndTheListAndExitWithTwo) {
  struct Case {
    std::vector<std::string> words;
    std::string message;
  };
  // A lone dash counts as an option, and --cfg=a.txt is looked up as one whole name, so a value
  // must be a separate word. Numbers must use up their whole argument: 12x, a leading blank and
  // 1.5e are all refused.
  const std::vector<Case> cases = {
      {{"prog", "--cfg"}, "prog: option `--cfg' needs an argument.\n"},
      {{"prog", "--x"}, "prog: unknown option `--x'.\n"},
      {{"prog", "-"}, "prog: unknown option `-'.\n"},
      {{"prog", "--cfg=a.txt"}, "prog: unknown option `--cfg=a.txt'.\n"},
      {{"prog", "-n", "12x"}, "prog: wrong argument `12x'; option `-n' expects an integer.\n"},
      {{"prog", "-n", " 12"}, "prog: wrong argument ` 12'; option `-n' expects an integer.\n"},
      {{"prog", "-f", "1.5e"}, "prog: wrong argument `1.5e'; option `-f' expects a real number.\n"},
      {{"prog", "-bad", "1"}, "prog: no good.\n"},
      {{"prog", "reject"}, "prog: not a file.\n"},
  };
  for (const Case& test : cases) {
    CapturedCommon c;
    std::vector<OptionSpec> table = {
        {"--cfg", OptionString{[](const std::string&) {}}, "set the configuration file"},
        {"-v", OptionUnit{[] {}}, "be verbose"},
        {"-n", OptionInt{[](int64_t) {}}, "n"},
        {"-f", OptionFloat{[](double) {}}, "f"},
        {"-bad", OptionString{[](const std::string&) { throw BadArgument("no good"); }}, "b"},
    };
    const std::vector<std::string>& words = test.words;
    // BadArgument is how an action or the handler rejects a word. The parser adds the program name
    // in front and a full stop behind, giving "prog: not a file." for this one.
    auto anonymous = [](const std::string& w) {
      if (w == "reject") throw BadArgument("not a file");
    };
    EXPECT_EQ(run_parser(c, words, table, anonymous, "usage"), 2) << words.back();
    std::string list =
        "usage\n"
        "  --cfg set the configuration file\n"
        "  -v be verbose\n"
        "  -n n\n"
        "  -f f\n"
        "  -bad b\n"
        "  -help\t\tdisplay this list of options\n"
        "  --help\tdisplay this list of options\n";
    // The message comes first, then the full list in table order, all on the error stream.
    EXPECT_EQ(c.errors.str(), test.message + list) << words.back();
    EXPECT_EQ(c.console.str(), "");
  }
}

TEST(ParseOptions, HelpPrintsOnlyTheListAndExitsWithZero) {
  for (const char* help : {"-help", "--help"}) {
    CapturedCommon c;
    Recorded r;
    // The --cfg after the help word lacks its argument and would be a mistake with status 2.
    // Status 0 shows that parsing stops at the help word.
    EXPECT_EQ(run_parser(c, {"vexmoor", help, "--cfg"}, sample_table(r),
                         [](const std::string&) {}, "usage: vexmoor [options] files"),
              0)
        << help;
    EXPECT_EQ(c.errors.str(), kOptionList) << help;
  }
}

TEST(ParseOptions, OtherFailuresOfAnActionAreNotOptionErrors) {
  CapturedCommon c;
  // Only BadArgument becomes a usage message; a plain Failure must reach the caller unchanged.
  std::vector<OptionSpec> table = {{"-x", OptionUnit{[] { throw Failure("disk full"); }}, ""}};
  EXPECT_THROW(parse_options(c.common, {"p", "-x"}, table, [](const std::string&) {}, "u"),
               Failure);
}

TEST(PrintUsage, TablesWithTheirOwnHelpEntriesGetNoDefaultLines) {
  CapturedCommon c;
  std::vector<OptionSpec> table = {{"--help", OptionUnit{[] {}}, "mine"},
                                   {"-help", OptionUnit{[] {}}, "mine too"}};
  print_usage(c.common, table, "u");
  EXPECT_EQ(c.errors.str(), "u\n  --help mine\n  -help mine too\n");
}

std::vector<OptionSpec> numbered_table(int count) {
  std::vector<OptionSpec> table;
  for (int i = 1; i <= count; ++i)
    table.push_back({"-o" + std::to_string(i), OptionUnit{[] {}}, "h"});
  return table;
}

// Builds the expected text on its own, with the prompt placed in front of each entry whose number
// is in pauses_before.
std::string numbered_list(int count, const std::vector<int>& pauses_before) {
  std::string text = "u\n";
  for (int i = 1; i <= count; ++i) {
    for (int p : pauses_before)
      if (p == i) text += "\n\t\tPress Enter For More Options\n";
    text += "  -o" + std::to_string(i) + " h\n";
  }
  return text + "  -help\t\tdisplay this list of options\n  --help\tdisplay this list of options\n";
}

TEST(PrintUsage, PausesBeforeThe11thAnd22ndEntryUnlessTheTerminalIsXterm) {
  {
    // Two empty lines answer the two pauses. The third must still be in the input afterwards, or
    // the printer has read too much.
    CapturedCommon c("\n\nleft over\n", "vt100");
    print_usage(c.common, numbered_table(25), "u");
    EXPECT_EQ(c.errors.str(), numbered_list(25, {11, 22}));
    std::string rest;
    std::getline(c.in, rest);
    EXPECT_EQ(rest, "left over");  // exactly one line read per pause
  }
  // The terminal name is compared as a whole: xterm-256color pauses like any other, and so does an
  // empty name.
  for (const char* term : {"xterm", "xterm-256color", ""}) {
    CapturedCommon c("", term);
    print_usage(c.common, numbered_table(25), "u");
    // Made into a std::string because comparing two char pointers would compare addresses, not
    // text.
    if (std::string(term) == "xterm")
      EXPECT_EQ(c.errors.str(), numbered_list(25, {}));
    else  // at the end of the input the list simply goes on
      EXPECT_EQ(c.errors.str(), numbered_list(25, {11, 22})) << term;
  }
}

}  // namespace
}  // namespace vexmoor
