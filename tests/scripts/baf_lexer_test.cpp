// The script lexer's positions: settling the context now and then must leave
// exactly what noting every token as it was read leaves, on texts with tabs,
// CRLF line ends, comments and strings, after every token and after a
// failure of the lexer.
#include "scripts/baf_lexer.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <vector>

#include "common/error.h"
#include "common/format.h"
#include "support/test_env.h"

namespace vexmoor {
namespace {

using testing::CapturedCommon;

// The lexer as it was when every token was noted as it was read: the
// reference the settled positions are held against.
class NotingLexer : private LexInput {
 public:
  NotingLexer(ParseStack& parse, std::string_view text) : LexInput(parse, text, kSyntax) {}

  // False at the end of the text.
  bool next() {
    if (!skip_to_token()) return false;
    size_t start = pos_;
    char c = text_[pos_];
    if (is_ascii_letter(c)) {
      while (pos_ < text_.size() && is_word(text_[pos_])) ++pos_;
    } else if (std::string_view("()[].,!#").find(c) != std::string_view::npos) {
      ++pos_;
    } else if (c == '"' || c == '~') {
      if (!read_delimited(c)) invalid();
      return true;
    } else if (at_signed_number()) {
      if (c == '-') ++pos_;
      if (text_.substr(pos_, 2) == "0x" && pos_ + 2 < text_.size() &&
          is_ascii_digit(text_[pos_ + 2]))
        pos_ += 2;
      read_digits();
    } else if (c == '@' && pos_ + 1 < text_.size() && is_ascii_digit(text_[pos_ + 1])) {
      ++pos_;
      read_digits();
    } else {
      invalid();
    }
    parse_.note_token(text_.substr(start, pos_ - start));
    return true;
  }

 private:
  static constexpr BlankSyntax kSyntax{.blanks = " \r\f", .blank_runs = true,
                                       .nested_comments = true};
  static bool is_word(char c) {
    return is_ascii_letter(c) || is_ascii_digit(c) || c == '_' || c == '#' || c == '-';
  }
  [[noreturn]] void invalid() {
    char c = text_[pos_];
    parse_.note_token(text_.substr(pos_, 1));
    throw SyntaxFailure(format("invalid character [%c]", c));
  }
};

// A fresh stack with a file context that starts at `line`:`column`, as a
// text embedded in another one does.
struct Stack {
  Stack(int line, int column) {
    c.common.parse.push_file_context("T.BAF");
    c.common.parse.top_context()->line = line;
    c.common.parse.top_context()->column = column;
  }
  std::string state() {
    const ParseContext& at = *c.common.parse.top_context();
    return format("%d:%d:%d:[%s]", at.line, at.column, at.token_length, at.last_token.c_str()) +
           c.console.str();
  }
  CapturedCommon c;
};

// The states after each token (the last after the end or the failure, with
// the failure's message), by the reference.
std::vector<std::string> noted_states(std::string_view text, int line, int column) {
  Stack s(line, column);
  NotingLexer lexer(s.c.common.parse, text);
  std::vector<std::string> states;
  try {
    while (lexer.next()) states.push_back(s.state());
    states.push_back(s.state());
  } catch (const SyntaxFailure& failure) {
    states.push_back(s.state() + failure.what());
  }
  return states;
}

// The same by the lexer, settled after every `every`-th token and at the end.
std::vector<std::string> settled_states(std::string_view text, int line, int column,
                                        size_t every) {
  Stack s(line, column);
  BafLexer lexer(s.c.common.parse, text);
  std::vector<std::string> states;
  try {
    for (size_t n = 1;; ++n) {
      bool end = lexer.next().kind == BafToken::End;
      if (end || n % every == 0) {
        lexer.settle();
        states.push_back(s.state());
      } else {
        states.push_back("");
      }
      if (end) break;
    }
  } catch (const SyntaxFailure& failure) {
    lexer.settle();  // no-op: the lexer settled before it failed
    states.push_back(s.state() + failure.what());
  }
  return states;
}

TEST(BafLexer, SettledPositionsAreThoseOfNotingEveryToken) {
  const std::string_view texts[] = {
      "",
      "   ",
      "\n",
      "IF\n  See(Player1)\nTHEN\n  RESPONSE #100\n    Wait(1)\nEND\n",
      "IF\r\n\tSee(Player1)\r\nTHEN\r\n\tRESPONSE #100\r\n\t\tWait(1)\r\nEND\r\n",
      "Wait(1)\t\tWait( 2 )\t \tWait(3)",
      " \f \r\tx \t\n\t  \ty",
      "Say(\"one\ttwo\nthree\") Say(~a\r\nb~,1)\n\tWait(2)",
      "Say(\"\n\") x\n\"\n\ty\"\tz",
      "Wait(1) // a line comment\tWait(2)\n\t// another\nWait(3)",
      "Wait(1) /* a\tcomment */ Wait(2)\t/* nested /* one\n\t */ still\n */\tWait(3)",
      "/**/x/*/ */y /*\n*/\n\n  z",
      "x // no line break after it",
      "\n\n\n\t@12 -7 0x1F 0x [a.b] !c,#d",
      "IF\n  Global(\"x\",\"GLOBAL\",0)\nTHEN\n  RESPONSE #1\n    Wait(1)\nEND\n  \t  ",
      // Failures: reported, or noted and passed on.
      "Wait(1) /* open /* */\n\tstill open",
      "Wait(1)\n\t/* open",
      "Wait(1);",
      "Wait(1)\n\t\t%",
      "x\n\"open\n",
      "x\n\t@y",
      "\n/",
  };
  for (std::string_view text : texts) {
    for (auto [line, column] : {std::pair{1, 0}, std::pair{7, 13}}) {
      std::vector<std::string> noted = noted_states(text, line, column);
      for (size_t every : {size_t{1}, size_t{2}, size_t{3}, size_t{1000}}) {
        SCOPED_TRACE(format("[%s] from %d:%d, settled every %zu", std::string(text).c_str(), line,
                            column, every));
        std::vector<std::string> settled = settled_states(text, line, column, every);
        ASSERT_EQ(settled.size(), noted.size());
        for (size_t i = 0; i < noted.size(); ++i)
          if (!settled[i].empty()) {
            EXPECT_EQ(settled[i], noted[i]) << "after token " << i + 1;
          }
      }
    }
  }
}

// Texts put together from the pieces that move positions in their own ways,
// in an order drawn from a fixed seed: each is compared as those above.
TEST(BafLexer, SettledPositionsHoldOnMixedTexts) {
  const std::array<std::string_view, 22> pieces = {
      "\n", "\r\n", "\t", " ", "  ", "\f", "/*", "*/", "//", "\"", "~", "x", "Wait", "(",
      ")",  "12",   "-3", "0x1", "@4", ".", "#", "\t\t"};
  uint32_t seed = 12345;
  auto draw = [&](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  for (int round = 0; round < 400; ++round) {
    std::string text;
    for (uint32_t n = 1 + draw(30); n > 0; --n) text += pieces[draw(pieces.size())];
    std::vector<std::string> noted = noted_states(text, 3, 5);
    for (size_t every : {size_t{1}, size_t{4}, size_t{1000}}) {
      SCOPED_TRACE(format("[%s] settled every %zu", text.c_str(), every));
      std::vector<std::string> settled = settled_states(text, 3, 5, every);
      ASSERT_EQ(settled.size(), noted.size());
      for (size_t i = 0; i < noted.size(); ++i) {
        if (!settled[i].empty()) {
          ASSERT_EQ(settled[i], noted[i]) << "after token " << i + 1;
        }
      }
    }
  }
}

TEST(BafLexer, WithoutAContextNothingIsNoted) {
  CapturedCommon c;
  BafLexer lexer(c.common.parse, "Wait(1)\n\tWait(2)");
  while (lexer.next().kind != BafToken::End) lexer.settle();
  lexer.settle();
  EXPECT_EQ(c.common.parse.depth(), 0u);
  BafLexer open(c.common.parse, "x /* open");
  open.next();
  EXPECT_THROW(open.next(), Failure);
  EXPECT_EQ(c.console.str(), "ERROR: no current parsing context\n");
}

}  // namespace
}  // namespace vexmoor
