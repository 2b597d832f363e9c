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
#include "support/settled_positions.h"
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

void expect_settled_as_noted(std::string_view text, int line, int column,
                             std::initializer_list<size_t> everies) {
  testing::expect_settled_as_noted<NotingLexer, BafLexer>(
      "T.BAF", text, line, column, everies,
      [](BafLexer& lexer) { return lexer.next().kind == BafToken::End; });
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
  for (std::string_view text : texts)
    for (auto [line, column] : {std::pair{1, 0}, std::pair{7, 13}})
      expect_settled_as_noted(text, line, column, {1, 2, 3, 1000});
}

// Texts put together from the pieces that move positions in their own ways,
// in an order drawn from a fixed seed: each is compared as those above.
TEST(BafLexer, SettledPositionsHoldOnMixedTexts) {
  const std::array<std::string_view, 22> pieces = {
      "\n", "\r\n", "\t", " ", "  ", "\f", "/*", "*/", "//", "\"", "~", "x", "Wait", "(",
      ")",  "12",   "-3", "0x1", "@4", ".", "#", "\t\t"};
  for (const std::string& text : testing::mixed_texts(pieces, 12345, 400))
    expect_settled_as_noted(text, 3, 5, {1, 4, 1000});
}

// The tokens of a text as a parser reads them, each into the same lexeme in
// place: kind, [text] and =value for the tokens that have one; a failure
// ends the dump with its message.
std::string token_dump(std::string_view text) {
  static constexpr const char* kNames[] = {
      "End", "Symbol", "If", "Then", "EndKeyword", "Response", "Anyone", "ActionOverride",
      "Number", "Quoted", "Tilde", "Translation", "(", ")", "[", "]", ".", ",", "!", "#"};
  CapturedCommon c;
  c.common.parse.push_file_context("T.BAF");
  BafLexer lexer(c.common.parse, text);
  BafLexeme t;
  std::string dump;
  try {
    for (lexer.next(t); t.kind != BafToken::End; lexer.next(t)) {
      dump += format("%s[%s]", kNames[static_cast<int>(t.kind)], std::string(t.text).c_str());
      if (t.kind == BafToken::Number || t.kind == BafToken::Translation)
        dump += format("=%d", t.number);
      dump += " ";
    }
    dump += "End";
  } catch (const SyntaxFailure& failure) {
    dump += failure.what();
  }
  return dump;
}

TEST(BafLexer, TokensReadInPlace) {
  const struct {
    std::string_view text, tokens;
  } cases[] = {
      {"IF if iF THEN then END eNd RESPONSE ANYONE anyone ACTIONOVERRIDE ActionOverride",
       "If[IF] If[if] If[iF] Then[THEN] Then[then] EndKeyword[END] EndKeyword[eNd] "
       "Response[RESPONSE] Anyone[ANYONE] Anyone[anyone] ActionOverride[ACTIONOVERRIDE] "
       "ActionOverride[ActionOverride] End"},
      // As long as a keyword, or starting like one: symbols.
      {"IFF I See ENDS THEM Attack ANYONF RESPONSES ACTIONOVERRIDES IF_ END-1 THEN#",
       "Symbol[IFF] Symbol[I] Symbol[See] Symbol[ENDS] Symbol[THEM] Symbol[Attack] "
       "Symbol[ANYONF] Symbol[RESPONSES] Symbol[ACTIONOVERRIDES] Symbol[IF_] Symbol[END-1] "
       "Symbol[THEN#] End"},
      {"x-y A#1 a_b x9\n  \n    z", "Symbol[x-y] Symbol[A#1] Symbol[a_b] Symbol[x9] Symbol[z] End"},
      {"0 42 007 4294967297 -7 -0 -2147483648 9",
       "Number[0]=0 Number[42]=42 Number[007]=7 Number[4294967297]=1 Number[-7]=-7 Number[-0]=0 "
       "Number[-2147483648]=-2147483648 Number[9]=9 End"},
      {"0x1F -0x1F 0x -0x 0x9 x-0",
       "Number[0x1]=1 Symbol[F] Number[-0x1]=-1 Symbol[F] Number[0]=0 Symbol[x] Number[-0]=0 "
       "Symbol[x] Number[0x9]=9 Symbol[x-0] End"},
      {"-", "invalid character [-]"},
      {"x -y", "Symbol[x] invalid character [-]"},
      {"@12 @ 3", "Translation[@12]=12 invalid character [@]"},
      {"\"a b\" ~c~ \"x~y\" ~p\"q~ \"\" ~~",
       "Quoted[a b] Tilde[c] Quoted[x~y] Tilde[p\"q] Quoted[] Tilde[] End"},
      {"\"line\nbreak\" ~\r\n~ x", "Quoted[line\nbreak] Tilde[\r\n] Symbol[x] End"},
      {"\"open", "invalid character [\"]"},
      {"x ~open\n", "Symbol[x] invalid character [~]"},
      {"()[].,!#", "([(] )[)] [[[] ][]] .[.] ,[,] ![!] #[#] End"},
      {"\tx\r\ny\f/* a */z // b\n  w", "Symbol[x] Symbol[y] Symbol[z] Symbol[w] End"},
      {"x  \n  ", "Symbol[x] End"},
      {"", "End"},
  };
  for (const auto& row : cases) EXPECT_EQ(token_dump(row.text), row.tokens) << row.text;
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
