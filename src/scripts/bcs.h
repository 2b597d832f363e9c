// Compiled scripts (BCS): the engines' line-oriented text of keywords
// (SC CR CO TR RS RE AC OB), numbers and quoted strings.
//
// Objects come in two layouts: 12 numbers and a name (BG1, BG2), or 13
// numbers, a rectangle, the name and two more numbers (games with SUBRACE).
// Both begin EA, GENERAL, RACE, CLASS, SPECIFIC, GENDER, alignment; the
// longer one then has the subrace, and both end with the five OBJECT
// identifiers.
// The reader accepts both and the two soft omissions real scripts show (an
// action's missing int3 and missing strings); the writer emits the layout of
// the game it writes for.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/lexing.h"
#include "common/parse_context.h"
#include "scripts/script.h"

namespace vexmoor {

// A token of the compiled text; End past the last one.
struct BcsToken {
  enum class Kind { Keyword, Number, String, Punct, End };
  Kind kind = Kind::End;
  int32_t number = 0;
  uint16_t keyword = 0;   // a keyword's two letters as one number, the first low
  std::string_view text;  // keyword, string contents or spelling, inside the text
};

// The tokens of the compiled text: keywords (two capitals, one of SC CR CO
// TR RS RE AC OB), decimal numbers with an optional '-' taken modulo 2^32,
// "strings" and the punctuation [ ] . ( ) !. Between them go blanks (space,
// tab, CR, line feed), "//" comments to the line end and "/* */" comments,
// which do not nest. Tokens are views into the text, which must outlive the
// lexer.
//
// Positions for reports are kept on the parse stack's top context lazily, as
// the script source lexer keeps them (see scripts/baf_lexer.h): only line
// breaks are counted as tokens are read, and `settle` notes the tokens read
// since the last settle from the last line break between tokens on, leaving
// exactly what noting every token as it was read would have left. The lexer
// settles by itself before it fails; its user settles before it reports or
// lets a failure pass, and once when it is done.
class BcsLexer : private LazyLexInput {
 public:
  BcsLexer(ParseStack& parse, std::string_view text);

  // The next token into `t`, which is the parser's current token: a token
  // returned by value would be written field by field and read back whole,
  // a stall per token. Any other word than a keyword is the lexer error
  // "invalid keyword [%s]", an unclosed comment "unterminated comment", any
  // other character that starts no token (an unclosed string's quote among
  // them) "invalid character [%c]"; each is reported and fails.
  void next(BcsToken& t) {
    t = BcsToken{};
    if (!skip_quietly()) {
      at_end_ = true;
      return;
    }
    if (!read_common_token(t) && !read_other_token(t)) invalid();
    if (t.kind == BcsToken::Kind::Keyword) {
      if (!is_keyword(t)) invalid_keyword(t);
    } else if (t.kind == BcsToken::Kind::String) {
      for (char c : t.text) newlines_ += c == '\n';
    }
  }

  // Brings the top context up to the end of the last token read (after the
  // end of the text: past its blanks, with an empty token noted). Cheap
  // when nothing was read since the last settle; a no-op after a failure of
  // the lexer, which settled itself.
  void settle();

 private:
  // Moves past the blanks and comments at the position, counting line
  // breaks and keeping where the last one outside comments ends; false at
  // the end of the text.
  bool skip_quietly() {
    // A local index: the bytes read could alias the member.
    size_t at = pos_;
    const size_t size = text_.size();
    while (at < size) {
      char c = text_[at];
      if (c == ' ') {
        ++at;
      } else if (c == '\n') {
        ++at;
        line_break_between_tokens(at);
      } else if (c == '\t' || c == '\r') {
        ++at;
      } else if (c == '/' && at + 1 < size && (text_[at + 1] == '/' || text_[at + 1] == '*')) {
        at = past_comment(at);
      } else {
        break;
      }
    }
    pos_ = at;
    return at < size;
  }
  // Past the comment that opens at `at`; an unclosed one fails.
  size_t past_comment(size_t at);

  // The token at the position, which is no blank or comment, into `t` (a
  // word as a keyword, whichever it is), and the position past it; false,
  // with the position where the token would start, when the character there
  // starts none. Words and numbers, most of the tokens, are read apart from
  // the others.
  bool read_token(BcsToken& t);
  bool read_common_token(BcsToken& t) {
    const size_t start = pos_;
    const char* data = text_.data();
    char c = data[start];
    if (is_ascii_letter(c)) {
      // Scanned with a local index: the bytes read could alias the member.
      size_t end = start + 1;
      while (end < text_.size() && is_ascii_letter(data[end])) ++end;
      pos_ = end;
      t.kind = BcsToken::Kind::Keyword;
    } else if (is_ascii_digit(c)) {
      uint32_t value = read_digits();
      t.kind = BcsToken::Kind::Number;
      t.number = static_cast<int32_t>(value);
    } else {
      return false;
    }
    t.text = std::string_view(data + start, pos_ - start);
    return true;
  }
  bool read_other_token(BcsToken& t);

  static constexpr uint16_t code(char first, char second) {
    return static_cast<uint16_t>(static_cast<unsigned char>(first) |
                                 (static_cast<unsigned char>(second) << 8));
  }
  // Sets the keyword code of the word `t`; false when it is no keyword.
  static bool is_keyword(BcsToken& t) {
    if (t.text.size() != 2) return false;
    t.keyword = code(t.text[0], t.text[1]);
    switch (t.keyword) {
      case code('S', 'C'): case code('C', 'R'): case code('C', 'O'): case code('T', 'R'):
      case code('R', 'S'): case code('R', 'E'): case code('A', 'C'): case code('O', 'B'):
        return true;
      default:
        return false;
    }
  }
  // Settle, note the offending token and fail with "invalid character" or
  // "invalid keyword".
  [[noreturn]] void invalid();
  [[noreturn]] void invalid_keyword(const BcsToken& t);
  // Notes the tokens from `settled_` to `target`, as each was noted when
  // positions were kept token by token; from the last line break between
  // them on if `from_line_start`, which leaves the last token noted before
  // it out of the context: something must be noted after it.
  void note_up_to(size_t target, bool from_line_start = true) {
    LazyLexInput::note_up_to(target, from_line_start, [this] { return replay_token(); });
  }
  // Reads the token at the position; true for a string.
  bool replay_token();

};

// Reads the compiled text. The caller's parse context on `parse` names the
// text in reports; syntax errors are reported there and fail.
Script parse_bcs(ParseStack& parse, std::string_view text);

// Appends the compiled text of the script in the object layout chosen by
// `has_subrace` (the flag of the game written for).
void print_bcs(bool has_subrace, std::string& out, const Script& script);
std::string print_bcs(bool has_subrace, const Script& script);

}  // namespace vexmoor
