// Tokens of script source (BAF).
//
// Words run over letters, digits, '_', '#' and '-' (so x-y and RESPONSE#1
// are single words); IF, THEN, END, RESPONSE, ANYONE and ACTIONOVERRIDE are
// keywords in any letter case. Numbers are decimal, or "0x" followed by
// decimal digits only (0x1F is 0x1 and then the word F), taken modulo 2^32.
// Positions are kept on the parse stack for error reports. Tokens are views
// into the text, which must outlive them.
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

struct BafLexeme {
  BafToken kind = BafToken::End;
  std::string_view text;  // as written, inside the lexed text; the contents for strings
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
};

}  // namespace vexmoor
