/*
 * Covers the stack of parse contexts that gives error reports their place. The lexer's notes about
 * tokens, tabs and line breaks move line and column in the top context, and the reports read them
 * back from there. Nested texts, guards and parse_file push and pop contexts, so several tests end
 * by checking that the stack is empty again. Integer literals are tested here too, because a bad
 * one is reported at the current token.
 */
#include "common/parse_context.h"

#include <gtest/gtest.h>

#include "common/files.h"
#include "support/failure_text.h"
#include "support/test_env.h"

namespace vexmoor {
namespace {

using testing::CapturedCommon;
using testing::failure_text;
using testing::ScopedCwd;
using testing::TempDir;

TEST(ParseContext, TabsMoveToTheNextStopOfEight) {
  CapturedCommon c;
  ParseStack& parse = c.common.parse;
  parse.push_file_context("f");
  // A tab always moves: 13 goes to 16, but 16, already on a stop, goes on to 24.
  for (auto [from, to] : {std::pair{13, 16}, std::pair{16, 24}, std::pair{0, 8}, std::pair{7, 8}}) {
    parse.top_context()->column = from;
    parse.note_tab();
    EXPECT_EQ(parse.top_context()->column, to) << from;
  }
}

TEST(ParseContext, AMultiLineTokenMovesLineAndColumn) {
  CapturedCommon c;
  ParseStack& parse = c.common.parse;
  parse.push_file_context("f");
  parse.note_token("~ab~");
  parse.note_multiline_token("~one\ntwo~");
  const ParseContext& top = *parse.top_context();
  EXPECT_EQ(top.line, 2);
  EXPECT_EQ(top.column, 5);  // 1 after the break, plus "two~"
  // The length counts only the part after the last line break, while last_token keeps the whole
  // text.
  EXPECT_EQ(top.token_length, 4);
  EXPECT_EQ(top.last_token, "~one\ntwo~");
}

TEST(ParseContext, ReportNamesFileLineColumnsAndToken) {
  CapturedCommon c;
  ParseStack& parse = c.common.parse;
  parse.push_file_context("rules/x");
  parse.note_token("~a~");
  // The exception holds the bare message; file, line and columns go only to the console.
  EXPECT_EQ(failure_text<SyntaxFailure>([&] { parse.parse_error("syntax error"); }),
            "syntax error");
  parse.note_newline();
  parse.note_token("  ");
  parse.note_token("]");
  EXPECT_THROW(parse.lex_error("bad"), SyntaxFailure);
  // The column stands after the token, so the range runs from column minus length to column minus
  // one. The first line starts at 0 and later ones at 1: the two blanks move it from 1 to 3, and
  // the bracket is reported at 3-3.
  EXPECT_EQ(c.console.str(),
            "\n[rules/x] PARSE ERROR at line 1 column 0-2\nNear Text: ~a~\n\tsyntax error\n"
            "\n[rules/x] LEXER ERROR at line 2 column 3-3\nNear Text: ]\n\tbad\n");
}

TEST(ParseContext, EmbeddedTextsAreWarningsAtTheEnclosingToken) {
  TempDir dir;
  ScopedCwd cwd(dir.path());
  CapturedCommon c;
  ParseStack& parse = c.common.parse;
  parse.push_file_context("outer.d");
  // These ten characters put ~SAY~ at columns 10 to 14. The embedded text starts counting at its
  // enclosing token, so X is reported at 10-10.
  parse.note_token("0123456789");
  parse.note_token("~SAY~");
  parse.push_embedded_context("embedded");
  parse.note_token("X");
  // With this off, the report goes through the error file DLG in the default folder, and still
  // reaches the console from there.
  c.common.out.parse_errors_to_console = false;
  EXPECT_THROW(parse.parse_error("odd"), SyntaxFailure);
  const std::string report = "\n[embedded] PARSE WARNING at line 1 column 10-10\nNear Text: X\n\todd\n";
  EXPECT_EQ(dir.read("ryn2/errors/DLG"), report);
  EXPECT_EQ(c.console.str(), report);
  parse.pop_context();
  EXPECT_EQ(parse.top_context()->file_name, "outer.d");
}

TEST(ParseContext, EmptyStackMessages) {
  CapturedCommon c;
  ParseStack& parse = c.common.parse;
  // Popping an empty stack prints an error but does not throw, so the test can go on.
  parse.pop_context();
  // Handlers are tried in order, so the narrower type stands first. Without a context there is no
  // place to report, and the error must be a plain Failure.
  try {
    parse.parse_error("x");
    FAIL();
  } catch (const SyntaxFailure&) {
    FAIL() << "an empty stack is not a syntax error";
  } catch (const Failure& failure) {
    EXPECT_STREQ(failure.what(), "no current parsing context");
  }
  EXPECT_EQ(c.console.str(),
            "ERROR: no current parsing context to pop!\nERROR: no current parsing context\n");
  parse.note_token("ignored");  // no context: nothing to move
  EXPECT_EQ(parse.depth(), 0u);
}

TEST(ParseContext, GuardPopsOnEveryPath) {
  CapturedCommon c;
  ParseStack& parse = c.common.parse;
  // The guard lives inside the try block, so unwinding has destroyed it before the handler runs.
  try {
    FileContextGuard guard(parse, "f");
    EXPECT_EQ(parse.depth(), 1u);
    throw Failure("x");
  } catch (const Failure&) {
  }
  EXPECT_EQ(parse.depth(), 0u);
}

TEST(ParseInteger, LiteralTable) {
  struct Row {
    const char* text;
    std::optional<int64_t> value;
  };
  // A prefix picks the base in either case, and a leading zero alone does not: 007 is 7. The
  // lowest value has its own row because its digits without the sign exceed INT64_MAX. Blanks, a
  // plus sign and a prefix without digits give no value.
  const Row rows[] = {
      {"0", 0},
      {"12", 12},
      {"-12", -12},
      {"0x1F", 31},
      {"0XfF", 255},
      {"0o17", 15},
      {"0O7", 7},
      {"0b101", 5},
      {"0B1", 1},
      {"1_000_000", 1000000},
      {"0x_1", std::nullopt},  // underscores only after the first digit
      {"1__2_", 12},
      {"-0x10", -16},
      {"007", 7},
      {"9223372036854775807", INT64_MAX},
      {"-9223372036854775808", INT64_MIN},
      {"9223372036854775808", std::nullopt},
      {"0x1_0000_0000_0000_0000", std::nullopt},
      {"", std::nullopt},
      {"-", std::nullopt},
      {"_1", std::nullopt},
      {" 12", std::nullopt},
      {"12 ", std::nullopt},
      {"12x", std::nullopt},
      {"+12", std::nullopt},
      {"0x", std::nullopt},
      {"0b102", std::nullopt},
      {"0o8", std::nullopt},
      {"1.5", std::nullopt},
      {"--1", std::nullopt},
  };
  for (const Row& row : rows) EXPECT_EQ(integer_literal(row.text), row.value) << row.text;
}

TEST(ParseInteger, ANonIntegerIsAParseErrorAtTheCurrentToken) {
  CapturedCommon c;
  ParseStack& parse = c.common.parse;
  parse.push_file_context("cfg");
  parse.note_token("~k~");
  parse.note_token(" ");
  parse.note_token("~ 12~");
  EXPECT_EQ(parse.parse_integer("0x1F"), 31);
  // The blank is part of the literal and is not trimmed. The text passed in only decides the
  // failure; the place and text reported are those of the last token noted, columns 4 to 8.
  EXPECT_THROW(parse.parse_integer(" 12"), SyntaxFailure);
  EXPECT_EQ(c.console.str(),
            "\n[cfg] PARSE ERROR at line 1 column 4-8\nNear Text: ~ 12~\n\tNot An Integer\n");
}

TEST(ParseFile, PopsAndReportsOnFailureAndLogsOnSuccess) {
  TempDir dir;
  ScopedCwd cwd(dir.path());
  dir.write("good.txt", "abc");
  CapturedCommon c;
  std::function<int(const std::string&)> length = [](const std::string& t) {
    return static_cast<int>(t.size());
  };
  EXPECT_EQ(parse_file<int>(c.common.out, c.common.parse, "good.txt", length), 3);
  EXPECT_EQ(c.console.str(), "[good.txt] parsed\n");
  EXPECT_EQ(c.common.parse.depth(), 0u);

  c.console.str("");
  std::function<int(const std::string&)> failing = [&c](const std::string&) -> int {
    // Noting a token first gives the report its columns 0-2 and its near text.
    c.common.parse.note_token("abc");
    throw Failure("it broke");
  };
  EXPECT_EQ(
      failure_text([&] { parse_file<int>(c.common.out, c.common.parse, "good.txt", failing); }),
      "it broke");
  // A Failure that is not a syntax error is reported at the current position with no kind before
  // ERROR, which leaves two spaces. A second line names the file, and the exception then goes on
  // to the caller.
  EXPECT_EQ(c.console.str(),
            "\n[good.txt]  ERROR at line 1 column 0-2\nNear Text: abc\n\tit broke\n"
            "ERROR: parsing [good.txt]: it broke\n");
  EXPECT_EQ(c.common.parse.depth(), 0u);
  ASSERT_TRUE(make_directories("folder.tra"));
  c.console.str("");
  // A file that cannot be read fails with its own message alone: no position is reported, as there
  // is no text to point into, and no context stays on the stack.
  for (auto row : {std::pair{"missing.txt", "missing.txt: No such file or directory"},
                   std::pair{"folder.tra", "folder.tra: Is a directory"}}) {
    const char* name = row.first;
    const char* message = row.second;
    EXPECT_EQ(failure_text([&] { parse_file<int>(c.common.out, c.common.parse, name, length); }),
              message)
        << name;
  }
  EXPECT_EQ(c.console.str(), "");
  EXPECT_EQ(c.common.parse.depth(), 0u);
}

}  // namespace
}  // namespace vexmoor
