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
    skippable_ = blank_;
    skippable_['\n'] = skippable_['\t'] = skippable_['/'] = true;
  }

 protected:
  // Moves past the blanks and comments at the position; an unclosed block
  // comment is the lexer error "unterminated comment".
  void skip_blanks_and_comments();
  // The same, then false at the end of the text, noted as an empty token.
  // Most tokens follow another one directly: that is told at once.
  bool skip_to_token() {
    if (pos_ < text_.size() && !skippable_[static_cast<unsigned char>(text_[pos_])]) return true;
    return skip_to_token_past_blanks();
  }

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
    size_t at = pos_;  // a local index: the bytes read could alias the member
    while (at < text_.size() && text_[at] >= '0' && text_[at] <= '9')
      value = value * base + static_cast<uint32_t>(text_[at++] - '0');
    pos_ = at;
    return value;
  }

  ParseStack& parse_;
  std::string_view text_;
  size_t pos_ = 0;

 private:
  bool is_blank(char c) const { return blank_[static_cast<unsigned char>(c)]; }
  bool skip_to_token_past_blanks();
  void skipped(std::string_view piece);
  void skip_flat_comment();
  void skip_comment_by_pieces();

  BlankSyntax syntax_;
  std::array<bool, 256> blank_{};  // the syntax's blanks by byte
  // The bytes that may start something to skip: blanks, line feed, tab, '/'.
  std::array<bool, 256> skippable_{};
};

// A LexInput for a lexer that notes positions only when asked: as it reads
// it counts line breaks (`newlines_`) and keeps where the last one between
// tokens ends (`line_start_`, where the column is 1), and `settle_by` then
// brings the top context to where the lexer stands by noting the tokens read
// since the last settle from that line break on, as noting each token when
// it was read would have. `replay` reads the token at the position, moving
// past it, and tells whether it is noted as one that may span lines.
class LazyLexInput : public LexInput {
 protected:
  using LexInput::LexInput;

  template <class Replay>
  void settle_by(Replay replay) {
    if (failed_ || end_noted_ || (pos_ == settled_ && !at_end_)) return;
    if (!parse_.top_context()) {
      // Nothing to note into.
      settled_ = pos_;
      settled_newlines_ = newlines_;
      end_noted_ = at_end_;
      return;
    }
    note_up_to(pos_, true, replay);
  }

  // Notes the tokens from `settled_` to `target`; from the last line break
  // between them on if `from_line_start`, which leaves the last token noted
  // before it out of the context: something must be noted after it.
  template <class Replay>
  void note_up_to(size_t target, bool from_line_start, Replay replay) {
    const size_t resume = pos_;
    const size_t newlines_at_target = target == resume ? newlines_ : 0;
    // From the last line break between tokens the column is 1 whatever came
    // before, and the line is counted: the noting starts there.
    ParseContext* context = parse_.top_context();
    if (context && from_line_start && line_start_ > settled_) {
      context->line += static_cast<int>(line_start_newlines_ - settled_newlines_);
      context->column = 1;
      context->token_length = 0;
      settled_ = line_start_;
    }
    // Each token as it was noted when read: the blanks and comments before
    // it, then the token itself (a string with its delimiters).
    pos_ = settled_;
    while (pos_ < target) {
      if (!skip_to_token()) {  // the end of the text, noted as an empty token
        end_noted_ = true;
        break;
      }
      if (pos_ >= target) break;  // blanks up to a character that starts no token
      size_t start = pos_;
      bool spans_lines = replay();
      std::string_view whole = text_.substr(start, pos_ - start);
      if (spans_lines)
        parse_.note_multiline_token(whole);
      else
        parse_.note_token(whole);
    }
    if (at_end_ && !end_noted_) {
      skip_to_token();  // at the end of the text: notes the empty token
      end_noted_ = true;
    }
    settled_ = pos_;
    settled_newlines_ = newlines_at_target;
    pos_ = resume;
  }

  // A line break read between tokens, the next line starting at `next`.
  void line_break_between_tokens(size_t next) {
    ++newlines_;
    line_start_ = next;
    line_start_newlines_ = newlines_;
  }

  size_t newlines_ = 0;  // line breaks before the position
  // Just after the last line break read outside comments and strings, and
  // the line breaks before it: the column there is 1 and the line known.
  size_t line_start_ = 0;
  size_t line_start_newlines_ = 0;
  // The context holds the position up to here, after this many line breaks.
  size_t settled_ = 0;
  size_t settled_newlines_ = 0;
  bool at_end_ = false;     // the last token read was End
  bool end_noted_ = false;  // and it is noted
  bool failed_ = false;     // the lexer failed, its position noted
};

inline bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace vexmoor
