/*
 * Checks how rule text turns into Rule entries, from a single string up to a whole directory. The
 * kind of failure matters: a syntax error is printed and raises ExitRequest with status 1, while a
 * file that cannot be read throws a failure the caller can handle. load_rule_directory builds on
 * that difference, logging a warning and going on after a failure but letting ExitRequest through.
 * Tests that load files enter a temporary folder first, because the relative paths appear word for
 * word in logs and messages.
 */
#include "rules/rule_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>

#include "common/files.h"
#include "support/failure_text.h"
#include "support/test_env.h"

namespace vexmoor {
namespace {

using testing::CapturedCommon;
using testing::failure_text;
using testing::ScopedCwd;
using testing::TempDir;

// One line per entry: key[v|v] for lists, key{v|v} for brace entries,
// key#index=value for numbered entries.
std::string dump(const std::vector<Rule>& rules) {
  std::string out;
  auto join = [](const std::vector<std::string>& values) {
    std::string text;
    // The separator goes before every value but the first, so an empty list gives an empty string.
    for (size_t i = 0; i < values.size(); ++i) text += (i ? "|" : "") + values[i];
    return text;
  };
  for (const Rule& rule : rules) {
    // Lists and brace entries both hold a key and values, so only the bracket style in the output
    // shows which alternative the parser chose.
    if (const auto* list = std::get_if<ListRule>(&rule))
      out += list->key + "[" + join(list->values) + "]\n";
    else if (const auto* convert = std::get_if<ConvertRule>(&rule))
      out += convert->key + "{" + join(convert->values) + "}\n";
    else if (const auto* indexed = std::get_if<IndexedRule>(&rule))
      out += indexed->key + "#" + std::to_string(indexed->index) + "=" + indexed->value + "\n";
  }
  return out;
}

TEST(RuleText, ParsesEntriesVerbatimInFileOrder) {
  struct Row {
    std::string text;
    std::string expected;
  };
  // Numbers may be hexadecimal or binary, with underscores between digits: 0x1F is 31 and -0b1_01
  // is -5. Comments nest. Between tildes everything is kept as it stands, including line breaks,
  // brackets, comment marks, outer spaces and bytes that are not UTF-8. In ~X.ARE~~Y.ARE~ the
  // middle tildes close one string and open the next, while ~~ alone is an empty value.
  const Row rows[] = {
      {"", ""},
      {" \t\r\f\n", ""},
      {"~a.b~ [ ]", "a.b[]\n"},
      {"~a.b~ { }", "a.b{}\n"},
      {"~12.projectl~ [ ~12.projectl~ ]", "12.projectl[12.projectl]\n"},
      {"~NAME.ARE~ {~X.ARE~~Y.ARE~}", "NAME.ARE{X.ARE|Y.ARE}\n"},
      {"~k~ ~12~ ~v~", "k#12=v\n"},
      {"~k~ ~0x1F~ ~v~", "k#31=v\n"},
      {"~k~ ~-0b1_01~ ~~", "k#-5=\n"},
      {"~set.strref~ ~1234~ ~Some text~", "set.strref#1234=Some text\n"},
      {"/* outer /* inner */ still comment */ ~a~ [ ~b~ ]", "a[b]\n"},
      {"~a~ [ ~b~ ] // last comment, no line feed", "a[b]\n"},
      {"// one\n~a~ [ ~b~ ] /* x */ ~c~ { }\n", "a[b]\nc{}\n"},
      {"~a~ [ ~line one\n[still] {it} // \"q\" /* ~ ]", "a[line one\n[still] {it} // \"q\" /* ]\n"},
      {"~  Mixed Case  ~ [ ~ v ~ ]", "  Mixed Case  [ v ]\n"},
      {"~\xE9t\xE9~ [ ]", "\xE9t\xE9[]\n"},
  };
  for (const Row& row : rows) {
    CapturedCommon c;
    EXPECT_EQ(dump(parse_rule_text(c.common, "t.rules", row.text)), row.expected) << row.text;
    EXPECT_EQ(c.console.str(), "") << row.text;
    EXPECT_EQ(c.common.parse.depth(), 0u);
  }
}

TEST(RuleText, ErrorsAreReportedWithTheirPositionAndEndTheProgramWithOne) {
  struct Row {
    std::string text;
    std::string output;
  };
  // Columns start at 0 on the first line but at 1 on later ones, and the end column is inclusive:
  // ~ 12~ covers 4-8. A tab moves to the next multiple of 8, so in the row with # the string ~b~
  // starts at 8 and # stands at 12. When the text ends too early, the last token read is named,
  // not the trailing spaces or comment. Text that starts no token gives only the ERROR line,
  // without the position block.
  const Row rows[] = {
      {"~a.b~ ( ~c~ )",
       "\n[t.rules] PARSE ERROR at line 1 column 6-6\nNear Text: (\n\tsyntax error\n"
       "ERROR: parsing [t.rules]: syntax error\n"},
      {"~k~ ~ 12~ ~v~",
       "\n[t.rules] PARSE ERROR at line 1 column 4-8\nNear Text: ~ 12~\n\tNot An Integer\n"
       "ERROR: parsing [t.rules]: Not An Integer\n"},
      {"~k~ ~v~",
       "\n[t.rules] PARSE ERROR at line 1 column 4-6\nNear Text: ~v~\n\tsyntax error\n"
       "ERROR: parsing [t.rules]: syntax error\n"},
      {"~k~ ~v~  \n// trailing comment\n",
       "\n[t.rules] PARSE ERROR at line 1 column 4-6\nNear Text: ~v~\n\tsyntax error\n"
       "ERROR: parsing [t.rules]: syntax error\n"},
      {"~abc~ ]",
       "\n[t.rules] PARSE ERROR at line 1 column 6-6\nNear Text: ]\n\tsyntax error\n"
       "ERROR: parsing [t.rules]: syntax error\n"},
      {"[ ~a~ ]",
       "\n[t.rules] PARSE ERROR at line 1 column 0-0\nNear Text: [\n\tsyntax error\n"
       "ERROR: parsing [t.rules]: syntax error\n"},
      {"~a~ { ~b~ ]",
       "\n[t.rules] PARSE ERROR at line 1 column 10-10\nNear Text: ]\n\tsyntax error\n"
       "ERROR: parsing [t.rules]: syntax error\n"},
      {"~a~ [\n\t~b~ # ]",
       "\n[t.rules] PARSE ERROR at line 2 column 12-12\nNear Text: #\n\tsyntax error\n"
       "ERROR: parsing [t.rules]: syntax error\n"},
      {"~x\ny~ . ",
       "\n[t.rules] PARSE ERROR at line 2 column 4-4\nNear Text: .\n\tsyntax error\n"
       "ERROR: parsing [t.rules]: syntax error\n"},
      {"~a~ [ ~b~ ]\n/* never closed",
       "\n[t.rules] LEXER ERROR at line 2 column 1-15\nNear Text: /* never closed\n"
       "\tunterminated comment\n"
       "ERROR: parsing [t.rules]: unterminated comment\n"},
      {"/* a /* b */ c", "\n[t.rules] LEXER ERROR at line 1 column 0-13\nNear Text: /* a /* b */ c\n"
                         "\tunterminated comment\n"
                         "ERROR: parsing [t.rules]: unterminated comment\n"},
      {"foo", "ERROR: parsing [t.rules]: lexing: empty token at line 1 column 0\n"},
      {"~a~ [\n  \"b\" ]", "ERROR: parsing [t.rules]: lexing: empty token at line 2 column 3\n"},
      {"~a~ [ ~b~ ] / ~c~", "ERROR: parsing [t.rules]: lexing: empty token at line 1 column 12\n"},
      {"~a~ [ ~b ]", "ERROR: parsing [t.rules]: lexing: empty token at line 1 column 6\n"},
  };
  for (const Row& row : rows) {
    CapturedCommon c;
    try {
      parse_rule_text(c.common, "t.rules", row.text);
      // Unlike FAIL, this does not leave the function, so the remaining rows still run.
      ADD_FAILURE() << "parsed: " << row.text;
    } catch (const ExitRequest& exit) {
      EXPECT_EQ(exit.status(), 1);
    }
    EXPECT_EQ(c.console.str(), row.output) << row.text;
    // The parse state has to be unwound even when the parser leaves by an exception.
    EXPECT_EQ(c.common.parse.depth(), 0u) << row.text;
  }
}

// The error files' lines: those a user can complete and copy as they stand.
TEST(RuleLines, CountsTheLinesThatReadAsEntriesOnTheirOwn) {
  struct Case {
    const char* text;
    size_t rules;
  } cases[] = {
      {"~12.projectl~ [ ~12.projectl~ ]\n", 1},
      {"~BLAKBLAD.srcop~ [ ~~ ] // in BLAKBLAD.ITM\n", 1},
      {"~X.ARE~ { ~X.ARE~ }\n~set.strref~ ~1~ ~text~\n", 2},
      {"~a~ [ ~b~ ] ~c~ [ ]", 1},  // two entries on one line, no final line break
      {"GAM: ~X.BCS~ [ ~None.bcs~ ]\n", 0},
      {"Source AR2600 becomes FW2600\n", 0},
      {"VERIFY SYMBOL 1 2 [X]\n", 0},
      {"~unclosed [ ~x~\n", 0},
      {"~k~ ~twelve~ ~v~\n", 0},
      {"\n// a comment\n\n", 0},
      {"~a~ [\n~b~ ]\n", 0},  // an entry split over lines is no line of its own
      {" \f~a~ [ ~b~ ]\r\n", 1},
      {"/* a */ ~a~ [ ~b~ ]\n", 1},
      {"( ~a~ [ ~b~ ]\n", 0},
      {"\t~a~ [ ~b~ ]\n", 1},
      {"\t\v~a~ [ ~b~ ]\n", 0},
  };
  // Lines are counted, not entries, so two entries on one line give 1 and an entry split over two
  // lines gives 0. A line may begin with a tab or form feed and end in a carriage return, but a
  // vertical tab spoils it.
  for (const Case& c : cases) EXPECT_EQ(count_rule_lines(c.text), c.rules) << c.text;
}

TEST(RuleFile, LogsTheCountAndTimesTheParse) {
  TempDir dir;
  ScopedCwd cwd(dir.path());
  dir.write("r/a.rules", "~a~ [ ~b~ ]\n~c~ ~1~ ~d~\n");
  CapturedCommon c;
  c.common.out.open_log("test.log", {"vexmoor"});
  std::vector<Rule> rules = parse_rule_file(c.common, "r/a.rules");
  EXPECT_EQ(dump(rules), "a[b]\nc#1=d\n");
  // The log is closed before it is read back, so that everything written has reached the file.
  c.common.out.close_log();
  EXPECT_EQ(dir.read("test.log"), "Quarn v 128 Log\n\n vexmoor\n[r/a.rules] parsed (2 rules)\n");
  EXPECT_EQ(c.common.timers.totals().count("parsing rules"), 1u);
  EXPECT_EQ(c.console.str(), "");
}

TEST(RuleFile, FilesThatCannotBeReadFailForTheCaller) {
  TempDir dir;
  ScopedCwd cwd(dir.path());
  // A directory exists but cannot be read as a file, which gives a different message from a
  // missing path.
  ASSERT_TRUE(make_directories("sub"));
  CapturedCommon c;
  for (auto row : {std::pair{"missing.rules", "missing.rules: No such file or directory"},
                   std::pair{"sub", "sub: Is a directory"}}) {
    const char* path = row.first;
    const char* message = row.second;
    EXPECT_EQ(failure_text([&] { parse_rule_file(c.common, path); }), message) << path;
  }
  // Nothing is printed here, which leaves it to the caller to report the failure or carry on.
  EXPECT_EQ(c.console.str(), "");
  EXPECT_EQ(c.common.parse.depth(), 0u);
}

struct DirectoryRun {
  std::vector<std::string> consumed;  // "file-order key" as handed over
  std::string log;
};

DirectoryRun load(const TempDir& dir, const std::function<void(const Rule&)>& extra = {}) {
  ScopedCwd cwd(dir.path());
  CapturedCommon c;
  c.common.out.open_log("test.log", {});
  DirectoryRun run;
  load_rule_directory(c.common, "rules", [&](const Rule& rule) {
    // The key is recorded before extra gets the chance to throw, so an entry that fails still
    // appears in consumed.
    run.consumed.push_back(rule_key(rule));
    if (extra) extra(rule);
  });
  c.common.out.close_log();
  run.log = dir.read("test.log");
  EXPECT_EQ(c.console.str(), "");
  return run;
}

TEST(RuleDirectory, ConsumesFilesInListingOrderAndSkipsDotNames) {
  TempDir dir;
  dir.write("rules/one", "~one.a~ [ ] ~one.b~ [ ]");
  dir.write("rules/two", "~two.a~ { }");
  dir.write("rules/three", "");
  // This text would end the program with a lexing error if it were read, so the test also proves
  // that the file is never parsed.
  dir.write("rules/.backup", "not rules at all");
  DirectoryRun run = load(dir);
  std::vector<std::string> expected;
  std::string expected_log = "Quarn v 128 Log\n\n\n";
  // The listing order depends on the file system, so the expectation is built from the same
  // listing instead of a fixed order.
  for (const std::string& name : list_directory(dir / "rules")) {
    if (name == "one") expected.insert(expected.end(), {"one.a", "one.b"});
    if (name == "two") expected.push_back("two.a");
    if (name[0] != '.')
      expected_log += "[rules/" + name + "] parsed (" +
                      std::to_string(name == "one" ? 2 : name == "two" ? 1 : 0) + " rules)\n";
  }
  EXPECT_EQ(run.consumed, expected);
  EXPECT_EQ(run.log, expected_log);
}

TEST(RuleDirectory, AFailingEntryAbandonsItsFileWithOneLogLine) {
  TempDir dir;
  // Entries are handed over one at a time and not taken back: keep stays consumed, bad.key fails
  // in the callback, and lost never arrives.
  dir.write("rules/only", "~keep~ [ ] ~bad.key~ [ ] ~lost~ [ ]");
  ASSERT_TRUE(make_directories(dir / "rules/sub"));
  DirectoryRun run = load(dir, [](const Rule& rule) {
    if (rule_key(rule) == "bad.key") throw Failure("unknown rule category");
  });
  EXPECT_EQ(run.consumed, (std::vector<std::string>{"keep", "bad.key"}));
  // Only the warnings are searched for, because the order of the file and the subdirectory in the
  // log is not fixed.
  EXPECT_NE(run.log.find("WARNING: rule file [rules/only] abandoned at entry [bad.key]: unknown "
                         "rule category\n"),
            std::string::npos)
      << run.log;
  EXPECT_NE(run.log.find("WARNING: rule file [rules/sub] skipped: rules/sub: Is a directory\n"),
            std::string::npos)
      << run.log;
}

TEST(RuleDirectory, SyntaxErrorsStillEndTheProgram) {
  TempDir dir;
  // The list is never closed, so the error points at ~b~, the last token, in columns 6-8.
  dir.write("rules/bad", "~a~ [ ~b~ ");
  ScopedCwd cwd(dir.path());
  CapturedCommon c;
  try {
    load_rule_directory(c.common, "rules", [](const Rule&) {});
    FAIL();
  } catch (const ExitRequest& exit) {
    EXPECT_EQ(exit.status(), 1);
  }
  EXPECT_EQ(c.console.str(),
            "\n[rules/bad] PARSE ERROR at line 1 column 6-8\nNear Text: ~b~\n\tsyntax error\n"
            "ERROR: parsing [rules/bad]: syntax error\n");
}

// A missing directory is a failure for the caller, unlike an unreadable file inside the directory,
// which is skipped with a warning.
TEST(RuleDirectory, AMissingDirectoryFails) {
  TempDir dir;
  ScopedCwd cwd(dir.path());
  CapturedCommon c;
  EXPECT_EQ(failure_text([&] { load_rule_directory(c.common, "nowhere", [](const Rule&) {}); }),
            "cannot open directory nowhere");
}

}  // namespace
}  // namespace vexmoor
