// Tokens of script source (BAF).
//
// Words run over letters, digits, '_', '#' and '-' (so x-y and RESPONSE#1
// are single words); IF, THEN, END, RESPONSE, ANYONE and ACTIONOVERRIDE are
// keywords in any letter case. Numbers are decimal, or "0x" followed by
// decimal digits only (0x1F is 0x1 and then the word F), taken modulo 2^32.
// Tokens are views into the text, which must outlive the lexer.
//
// Positions for error reports are kept on the parse stack's top context, but
// not token by token: the lexer only counts line breaks as it goes, and
// `settle` brings the context up to where the lexer stands by noting the
// tokens read since the last settle, from the last line break between tokens
// on (where the column is known to be 1). The context then holds exactly
// what noting every token as it was read would have left there. The lexer
// settles by itself before it fails; its user settles before it reports,
// reads the context, or lets a failure pass, and once when it is done.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/lexing.h"
#include "common/parse_context.h"

namespace vexmoor {

enum class BafToken {
  End,
  Symbol,
  If,
  Then,
  EndKeyword,
  Response,
  Anyone,
  ActionOverride,
  Number,
  Quoted,       // "text"
  Tilde,        // ~text~
  Translation,  // @N
  LParen,
  RParen,
  LBracket,
  RBracket,
  Dot,
  Comma,
  Bang,
  Hash,
};

// A token's text, kept as its first and past-the-end bytes and read as a
// view. A parser copies it right after the lexer wrote it: as a
// std::string_view it would be written as two words and read back as one
// wide move, which the processor cannot take from the pending writes and
// waits for.
class BafText {
 public:
  BafText() = default;
  BafText(std::string_view text) : begin_(text.data()), end_(text.data() + text.size()) {}
  operator std::string_view() const { return {begin_, static_cast<size_t>(end_ - begin_)}; }

 private:
  const char* begin_ = nullptr;
  const char* end_ = nullptr;
};

struct BafLexeme {
  BafToken kind = BafToken::End;
  BafText text;  // as written, inside the lexed text; the contents for strings
  int32_t number = 0;
};

class BafLexer : private LexInput {
 public:
  BafLexer(ParseStack& parse, std::string_view text);

  // The next token. An unclosed comment is the reported lexer error
  // "unterminated comment"; any other character that starts no token fails
  // with "invalid character [%c]" without a report.
  BafLexeme next();
  // The same, into `t` (a parser's current token, filled in place).
  void next(BafLexeme& t);

  // Brings the top context up to the end of the last token read (after the
  // end of the text: past its blanks, with an empty token noted). Cheap
  // when nothing was read since the last settle; a no-op after a failure of
  // the lexer, which settled itself.
  void settle();

 private:
  // Moves past the blanks and comments at the position, counting line
  // breaks and keeping where the last one outside comments ends; false at
  // the end of the text. An unclosed comment fails as described at `next`.
  bool skip_quietly() {
    if (pos_ < text_.size() && !skippable(text_[pos_])) return true;
    return skip_quietly_past_blanks();
  }
  bool skip_quietly_past_blanks();
  // The token at the position, which is no blank or comment, into `t`, and
  // the position past it; false, with the position where the token would
  // start, when the character there starts none. Punctuation and words,
  // most of the tokens, are read apart from the others.
  bool read_token(BafLexeme& t);
  bool read_common_token(BafLexeme& t);
  bool read_other_token(BafLexeme& t);
  // Settles, notes the character at the position and fails with "invalid
  // character".
  [[noreturn]] void invalid();
  // Notes the tokens from `settled_` to `target`, as each was noted when
  // positions were kept token by token.
  void note_up_to(size_t target);

  static bool skippable(char c);

  size_t newlines_ = 0;  // line breaks before the position
  // Just after the last line break read outside comments and strings, and
  // the line breaks before it: the column there is 1 and the line known.
  size_t line_start_ = 0;
  size_t line_start_newlines_ = 0;
  // The context holds the position up to here, after this many line breaks.
  size_t settled_ = 0;
  size_t settled_newlines_ = 0;
  bool at_end_ = false;       // the last token read was End
  bool end_noted_ = false;    // and it is noted
  bool failed_ = false;       // the lexer failed, its position noted
};

}  // namespace vexmoor
