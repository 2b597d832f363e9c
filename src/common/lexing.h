// What the hand-written lexers share: a text, the position in it, and the
// parse stack whose top context follows every byte consumed; skipping blanks
// and comments; the number and error pieces the lexers have in common.
//
// The lexers differ in details that show in their error reports, so the
// skipping is set by `BlankSyntax`: which characters besides line feed and
// tab are blanks, whether a run of blanks is noted as one token, whether
// `/* */` comments nest, and whether the skipped text is noted as tokens
// (the script and dialogue lexers) or only moves the column (rule files).
// Line comments run from "//" to the line feed, which they leave in place.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "common/parse_context.h"

namespace vexmoor {

struct BlankSyntax {
  // The blanks besides line feed and tab, each one column wide.
  std::string_view blanks = " \r";
  // A run of blanks is noted as one token rather than one per character.
  bool blank_runs = false;
  // "/*" inside a comment opens another one, to be closed by its own "*/".
  bool nested_comments = false;
  // Blanks and comments move the column (a tab to its stop, also inside a
  // comment) without being noted as tokens, so a report still shows the last
  // real token; an unterminated comment is reported from its opening.
  //
  // Otherwise blanks are noted as tokens; a line comment moves nothing; a
  // flat block comment is noted as one token, and when unterminated reported
  // where it opens; a nested one is noted a piece at a time (a tab in it one
  // column wide) and when unterminated reported at the end of the text.
  bool columns_only = false;
};

// The state of a lexer over one text; lexers derive from it.
class LexInput {
 public:
  LexInput(ParseStack& parse, std::string_view text, const BlankSyntax& syntax)
      : parse_(parse), text_(text), syntax_(syntax) {
    for (char c : syntax.blanks) blank_[static_cast<unsigned char>(c)] = true;
  }

 protected:
  // Moves past the blanks and comments at the position; an unclosed block
  // comment is the lexer error "unterminated comment".
  void skip_blanks_and_comments();
  // The same, then false at the end of the text, noted as an empty token.
  bool skip_to_token();

  // Notes the character at the position and fails with the lexer error
  // "invalid character [%c]".
  [[noreturn]] void invalid_character();

  // The text between the delimiter at the position and the next `close`,
  // noted with both delimiters as one token and passed; empty, with nothing
  // moved, when no `close` follows.
  std::optional<std::string_view> read_delimited(char close);

  // A decimal digit at the position, or a '-' right before one.
  bool at_signed_number() const {
    if (pos_ >= text_.size()) return false;
    char c = text_[pos_];
    return (c >= '0' && c <= '9') ||
           (c == '-' && pos_ + 1 < text_.size() && text_[pos_ + 1] >= '0' && text_[pos_ + 1] <= '9');
  }
  // The decimal digits at the position, read in `base` and taken modulo 2^32.
  uint32_t read_digits(uint32_t base = 10) {
    uint32_t value = 0;
    while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9')
      value = value * base + static_cast<uint32_t>(text_[pos_++] - '0');
    return value;
  }

  ParseStack& parse_;
  std::string_view text_;
  size_t pos_ = 0;

 private:
  bool is_blank(char c) const { return blank_[static_cast<unsigned char>(c)]; }
  void skipped(std::string_view piece);
  void skip_flat_comment();
  void skip_comment_by_pieces();

  BlankSyntax syntax_;
  std::array<bool, 256> blank_{};  // the syntax's blanks by byte
};

inline bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace vexmoor
