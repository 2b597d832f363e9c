// Skipping blanks and comments under each syntax: where the position ends,
// and what the report would show (line, column, token length, last token).
#include "common/lexing.h"

#include <gtest/gtest.h>

#include "common/error.h"
#include "common/format.h"
#include "support/test_env.h"

namespace vexmoor {
namespace {

using testing::CapturedCommon;

class Skipper : public LexInput {
 public:
  Skipper(ParseStack& parse, std::string_view text, const BlankSyntax& syntax)
      : LexInput(parse, text, syntax) {}
  size_t skip() {
    skip_blanks_and_comments();
    return pos_;
  }
};

constexpr BlankSyntax kEach{};
constexpr BlankSyntax kRuns{.blanks = " \r\f", .blank_runs = true};
constexpr BlankSyntax kNested{.nested_comments = true};
constexpr BlankSyntax kColumns{.blanks = " \f\r", .nested_comments = true, .columns_only = true};
constexpr BlankSyntax kFlatColumns{.columns_only = true};

TEST(Lexing, SkipsBlanksAndCommentsKeepingThePosition) {
  struct Row {
    const char* syntax_name;
    const BlankSyntax& syntax;
    std::string_view text;
    size_t end;            // the position after the skip
    const char* context;   // "line:column:token length:[last token]", or the failure
  };
  const Row rows[] = {
      {"each", kEach, "  x", 2, "1:2:1:[ ]"},
      {"runs", kRuns, " \f\rx", 3, "1:3:3:[ \f\r]"},
      {"columns", kColumns, "  x", 2, "1:2:0:[]"},
      {"each", kEach, "\fx", 0, "1:0:0:[]"},  // a form feed is not a blank here
      {"each", kEach, "\t\nx", 2, "2:1:0:[]"},
      {"each", kEach, "// c\nx", 5, "2:1:0:[]"},  // a line comment moves nothing
      {"columns", kColumns, "//ab", 4, "1:4:0:[]"},
      {"each", kEach, "/* a\nbc */x", 10, "2:6:5:[/* a\nbc */]"},
      {"each", kEach, "/* /* */ */", 9, "1:9:1:[ ]"},  // flat: the first */ closes
      {"nested", kNested, "/* /* */ */x", 11, "1:11:2:[*/]"},
      {"nested", kNested, "/*\t*/", 5, "1:5:2:[*/]"},  // a tab in a comment is one column
      {"columns", kColumns, "/*\t*/", 5, "1:10:0:[]"},
      {"columns", kColumns, "/* /* */ */x", 11, "1:11:0:[]"},
      {"flat columns", kFlatColumns, "/* /* */ */", 9, "1:9:0:[]"},
      // Unterminated: flat where it opens, nested at the end, by columns from
      // the opening with the comment as the token.
      {"each", kEach, " /* a", 0, "unterminated comment at 1:1:1:[ ]"},
      {"nested", kNested, " /* a", 0, "unterminated comment at 1:5:1:[a]"},
      {"columns", kColumns, " /* a\n", 0, "unterminated comment at 2:1:0:[/* a\n]"},
      {"columns", kColumns, " /* a", 0, "unterminated comment at 1:5:4:[/* a]"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(format("%s [%s]", row.syntax_name, std::string(row.text).c_str()));
    CapturedCommon c;
    FileContextGuard guard(c.common.parse, "F");
    auto state = [&] {
      const ParseContext& at = *c.common.parse.top_context();
      return format("%d:%d:%d:[%s]", at.line, at.column, at.token_length, at.last_token.c_str());
    };
    Skipper skipper(c.common.parse, row.text, row.syntax);
    try {
      EXPECT_EQ(skipper.skip(), row.end);
      EXPECT_EQ(state(), row.context);
    } catch (const SyntaxFailure& failure) {
      EXPECT_EQ(std::string(failure.what()) + " at " + state(), row.context);
    }
  }
}

}  // namespace
}  // namespace vexmoor
