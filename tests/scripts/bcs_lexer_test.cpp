// The compiled script lexer's positions: settling the context now and then
// must leave exactly what noting every token as it was read leaves, on texts
// with tabs, CRLF line ends, comments and strings, after every token and
// after a failure of the lexer; and the reader leaves the context so too.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "common/error.h"
#include "common/format.h"
#include "scripts/bcs.h"
#include "support/settled_positions.h"
#include "support/test_env.h"

namespace vexmoor {
namespace {

using namespace std::string_view_literals;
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
    if (c == '"') {
      if (!read_delimited('"')) invalid_character();
      return true;
    }
    if (at_signed_number()) {
      if (c == '-') ++pos_;
      read_digits();
    } else if (is_ascii_letter(c)) {
      while (pos_ < text_.size() && is_ascii_letter(text_[pos_])) ++pos_;
      std::string_view word = text_.substr(start, pos_ - start);
      parse_.note_token(word);
      for (std::string_view k : {"SC", "CR", "CO", "TR", "RS", "RE", "AC", "OB"})
        if (word == k) return true;
      parse_.lex_error(format("invalid keyword [%s]", std::string(word).c_str()));
    } else if ("[].()!"sv.find(c) != std::string_view::npos) {
      ++pos_;
    } else {
      invalid_character();
    }
    parse_.note_token(text_.substr(start, pos_ - start));
    return true;
  }

 private:
  static constexpr BlankSyntax kSyntax{.blank_runs = true};
};

bool at_end(BcsLexer& lexer) {
  BcsToken t;
  lexer.next(t);
  return t.kind == BcsToken::Kind::End;
}

void expect_settled_as_noted(std::string_view text, int line, int column,
                             std::initializer_list<size_t> everies) {
  testing::expect_settled_as_noted<NotingLexer, BcsLexer>("T.BCS", text, line, column, everies,
                                                          at_end);
}

const std::string_view kTexts[] = {
    "",
    "   ",
    "\n",
    "SC\nCR\nCO\nTR\n16399 5 1 0 0 \"GLOBALMet\" \"\" OB\n0 0 0 0 0 0 0 0 0 0 0 0 \"\"OB\nTR\n"
    "CO\nRS\nRE\n100AC\n3OB\n1 2 3 4 5 6 7 8 9 10 11 12 13 [-1.-1.-1.-1] \"N\" 14 15 OB\n"
    "RE\nRS\nCR\nSC\n",
    "SC\r\n\tCR\r\n\t\tCO\r\n\tTR\t\t16399 \t -5\r\n\"a\tb\" OB\r\nTR\r\nSC\r\n",
    "SC \"one\ttwo\nthree\" 12\n\t\"\n\" -3\t\"\"\r\n\t\"x\r\n\"OB",
    "SC // a line comment\tCR\n\t// another\nCO /* a flat\n\tcomment */ TR/**/RE /* /* */ AC\n",
    "/**/SC/*\n*/\n\n  CR /*\t*/\tCO",
    "SC // no line break after it",
    "\n\n\t[1.2.3.4] ( ) ! -0 4294967297 -2147483648",
    "SC\n  \t \r \r\n  ",
    // Failures, each reported.
    "SC\n\tCX",
    "SC CR\n  sc",
    "SC\r\n\tSCX",
    "SC\n\t-12abc",
    "SC\t%",
    "SC\n\t\x01",
    "SC CR\n\t\"open\nstill open",
    "SC\n\t/* open",
    "SC /* closed */\n CR /* open \n",
    "SC /",
    "SC\n\t\t-",
    "SC\n\t\"a\nb\" \t~",
};

TEST(BcsLexer, SettledPositionsAreThoseOfNotingEveryToken) {
  for (std::string_view text : kTexts)
    for (auto [line, column] : {std::pair{1, 0}, std::pair{7, 13}})
      expect_settled_as_noted(text, line, column, {1, 2, 3, 1000});
}

// Texts put together from the pieces that move positions in their own ways,
// in an order drawn from a fixed seed: each is compared as those above.
TEST(BcsLexer, SettledPositionsHoldOnMixedTexts) {
  const std::array<std::string_view, 24> pieces = {
      "\n", "\r\n", "\t", " ", "  ", "\r", "/*", "*/", "//", "/",  "\"", "SC",
      "OB", "AC", "x",  "12", "-3", "-", "[",  ".",  "]",  "!", "\t\t", "\n\t"};
  for (const std::string& text : testing::mixed_texts(pieces, 4321, 400))
    expect_settled_as_noted(text, 3, 5, {1, 4, 1000});
}

// The reference's context after `tokens` tokens (all of them when 0), and
// the position a report made there shows.
std::pair<std::string, std::string> noted_after(std::string_view text, size_t tokens) {
  testing::PositionStack s("T.BCS", 4, 2);
  NotingLexer lexer(s.c.common.parse, text);
  for (size_t n = 0; (tokens == 0 || n < tokens) && lexer.next(); ++n) {
  }
  const ParseContext& at = *s.c.common.parse.top_context();
  return {s.context(), format("line %d column %d-%d\nNear Text: %s\n", at.line,
                              at.column - at.token_length, at.column - 1, at.last_token.c_str())};
}

// The reader settles before it reports or fails and when it is done: its
// context is the reference's after the token it stopped at (`stop`, from 1;
// 0 for the end), and a report is made where the reference stood after
// token `report` (0 for none).
TEST(BcsLexer, ReaderLeavesTheContextOfNotingEveryToken) {
  struct Row {
    std::string_view text;
    size_t stop;
    size_t report;
  };
  const Row rows[] = {
      {"SC\r\nCR\r\n\tCO\r\n\tTR\r\n16399 5 1 0 0 \"GLOBAL\nMet\" \"\" OB\r\n"
       "0 0 0 0 0 0 0 0 0 0 0 0 \"\"OB\r\nTR\r\nCO\r\nRS\r\nRE\r\n100RE\r\nRS\r\nCR\r\nSC\r\n",
       0, 0},
      {"SC\r\n\t/* a\n comment */ SC\r\n\t  ", 0, 0},
      {"\n\t", 0, 0},
      {"SC\n\tCR\n\tCO\n", 0, 0},           // expected CO, found the end
      {"SC\n\tSC\n  \t SC", 3, 3},           // expected the end of the script
      {"SC CR CO TR\n\t\"a\n\tb\" 1", 5, 5},  // expected a number, found a string
      {"SC CR CO TR 1 0 OB\n1 2 3 4 5 6 7 8 9 10 11 \"\"\t OB", 20, 20},  // 11 entries
      // An action without int3, reported at the AC after int2.
      {"SC CR CO CO RS RE 1 AC 30 OB 0 0 0 0 0 0 0 0 0 0 0 0 \"\" OB "
       "OB 0 0 0 0 0 0 0 0 0 0 0 0 \"\" OB OB 0 0 0 0 0 0 0 0 0 0 0 0 \"\" OB\n\t1 2 3 4\n"
       "  AC RE RS CR\tSC\r\n",
       0, 59},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.text));
    testing::PositionStack s("T.BCS", 4, 2);
    try {
      parse_bcs(s.c.common.parse, row.text);
    } catch (const SyntaxFailure&) {
    }
    EXPECT_EQ(s.context(), noted_after(row.text, row.stop).first);
    if (row.report != 0) {
      EXPECT_NE(s.c.console.str().find(noted_after(row.text, row.report).second),
                std::string::npos)
          << s.c.console.str();
    }
  }
}

TEST(BcsLexer, WithoutAContextNothingIsNoted) {
  CapturedCommon c;
  BcsLexer lexer(c.common.parse, "SC\n\t\"a\nb\" SC");
  for (BcsToken t; lexer.next(t), t.kind != BcsToken::Kind::End;) lexer.settle();
  lexer.settle();
  EXPECT_EQ(c.common.parse.depth(), 0u);
  BcsLexer open(c.common.parse, "SC /* open");
  BcsToken t;
  open.next(t);
  EXPECT_THROW(open.next(t), Failure);
  EXPECT_EQ(c.console.str(), "ERROR: no current parsing context\n");
}

}  // namespace
}  // namespace vexmoor
