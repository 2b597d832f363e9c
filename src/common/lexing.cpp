/*
 * Moves a lexer's position over blanks, comments and delimited text and reports what it passes to
 * the parse stack. The main loop sends each kind of blank or comment to its own handling, and
 * `skipped` decides whether a piece becomes a token or only adds to the column. Unclosed comments
 * and invalid characters end in `lex_error`, which does not return.
 */
#include "common/lexing.h"

#include "common/format.h"

namespace vexmoor {

void LexInput::skip_blanks_and_comments() {
  while (pos_ < text_.size()) {
    char c = text_[pos_];
    if (c == '\n') {
      parse_.note_newline();
      ++pos_;
    } else if (c == '\t') {
      parse_.note_tab();
      ++pos_;
    } else if (is_blank(c)) {
      size_t start = pos_++;
      if (syntax_.blank_runs)
        while (pos_ < text_.size() && is_blank(text_[pos_])) ++pos_;
      skipped(text_.substr(start, pos_ - start));
    } else if (c != '/') {
      return;
    } else if (text_.substr(pos_, 2) == "//") {
      size_t end = text_.find('\n', pos_);
      if (end == std::string_view::npos) end = text_.size();
      if (syntax_.columns_only) skipped(text_.substr(pos_, end - pos_));
      // Stops at the line feed, not after it, so the next round of the loop reports it through
      // `note_newline`.
      pos_ = end;
    } else if (text_.substr(pos_, 2) == "/*") {
      if (syntax_.nested_comments || syntax_.columns_only)
        skip_comment_by_pieces();
      else
        skip_flat_comment();
    } else {
      return;
    }
  }
}

bool LexInput::skip_to_token() {
  skip_blanks_and_comments();
  if (pos_ < text_.size()) return true;
  parse_.note_token("");
  return false;
}

// A piece of blank or comment text without line feeds.
void LexInput::skipped(std::string_view piece) {
  if (!syntax_.columns_only) {
    parse_.note_token(piece);
  } else if (ParseContext* context = parse_.top_context()) {
    context->column += static_cast<int>(piece.size());
  }
}

void LexInput::skip_flat_comment() {
  size_t close = text_.find("*/", pos_ + 2);
  if (close == std::string_view::npos) parse_.lex_error("unterminated comment");
  parse_.note_multiline_token(text_.substr(pos_, close + 2 - pos_));
  pos_ = close + 2;
}

void LexInput::skip_comment_by_pieces() {
  ParseContext* context = parse_.top_context();
  // A copy is kept because the pieces move the context as they are read; without a context there
  // is nothing to put back.
  ParseContext at_start = context ? *context : ParseContext{};
  size_t start = pos_;
  int depth = 0;
  while (pos_ < text_.size()) {
    std::string_view two = text_.substr(pos_, 2);
    if (two == "/*" && (depth == 0 || syntax_.nested_comments)) {
      ++depth;
      pos_ += 2;
      skipped(two);
    } else if (two == "*/") {
      pos_ += 2;
      skipped(two);
      if (--depth == 0) return;
    } else if (text_[pos_] == '\n') {
      parse_.note_newline();
      ++pos_;
    } else if (text_[pos_] == '\t' && syntax_.columns_only) {
      parse_.note_tab();
      ++pos_;
    } else {
      skipped(text_.substr(pos_, 1));
      ++pos_;
    }
  }
  if (syntax_.columns_only) {
    // Reported from the opening, so the user sees where the comment began.
    if (context) *context = at_start;
    parse_.note_multiline_token(text_.substr(start));
  }
  parse_.lex_error("unterminated comment");
}

void LexInput::invalid_character() {
  parse_.note_token(text_.substr(pos_, 1));
  parse_.lex_error(format("invalid character [%c]", text_[pos_]));
}

std::optional<std::string_view> LexInput::read_delimited(char close) {
  // Searching from the next character keeps an opening quote from matching itself. The text "ab"
  // in quotes gives ab, and two delimiters side by side give an empty view, which is not the same
  // as no value.
  size_t end = text_.find(close, pos_ + 1);
  if (end == std::string_view::npos) return std::nullopt;
  std::string_view whole = text_.substr(pos_, end + 1 - pos_);
  parse_.note_multiline_token(whole);
  pos_ = end + 1;
  return whole.substr(1, whole.size() - 2);
}

}  // namespace vexmoor
