#include "scripts/baf_lexer.h"

#include "common/error.h"
#include "common/format.h"
#include "common/latin1.h"

namespace vexmoor {

namespace {

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_word_char(char c) { return is_letter(c) || is_digit(c) || c == '_' || c == '#' || c == '-'; }

BafToken keyword_of(std::string_view word) {
  struct Keyword {
    std::string_view text;
    BafToken token;
  };
  static constexpr Keyword kKeywords[] = {
      {"IF", BafToken::If},
      {"THEN", BafToken::Then},
      {"END", BafToken::EndKeyword},
      {"RESPONSE", BafToken::Response},
      {"ANYONE", BafToken::Anyone},
      {"ACTIONOVERRIDE", BafToken::ActionOverride},
  };
  if (word.size() > 14) return BafToken::Symbol;
  std::string upper = to_upper_ascii(word);
  for (const Keyword& k : kKeywords)
    if (upper == k.text) return k.token;
  return BafToken::Symbol;
}

}  // namespace

void BafLexer::skip_block_comment() {
  int depth = 0;
  while (pos_ < text_.size()) {
    std::string_view two = text_.substr(pos_, 2);
    if (two == "/*") {
      ++depth;
      pos_ += 2;
      parse_.note_token(two);
    } else if (two == "*/") {
      --depth;
      pos_ += 2;
      parse_.note_token(two);
      if (depth == 0) return;
    } else if (text_[pos_] == '\n') {
      parse_.note_newline();
      ++pos_;
    } else {
      parse_.note_token(text_.substr(pos_, 1));
      ++pos_;
    }
  }
  parse_.lex_error("unterminated comment");
}

void BafLexer::skip_blanks_and_comments() {
  while (pos_ < text_.size()) {
    char c = text_[pos_];
    if (c == '\n') {
      parse_.note_newline();
      ++pos_;
    } else if (c == '\t') {
      parse_.note_tab();
      ++pos_;
    } else if (c == ' ' || c == '\r' || c == '\f') {
      size_t start = pos_;
      while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\r' || text_[pos_] == '\f'))
        ++pos_;
      parse_.note_token(text_.substr(start, pos_ - start));
    } else if (text_.substr(pos_, 2) == "//") {
      while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
    } else if (text_.substr(pos_, 2) == "/*") {
      skip_block_comment();
    } else {
      return;
    }
  }
}

BafLexeme BafLexer::next() {
  skip_blanks_and_comments();
  BafLexeme t;
  if (pos_ >= text_.size()) {
    parse_.note_token("");
    return t;
  }
  size_t start = pos_;
  char c = text_[pos_];
  auto invalid = [&]() {
    parse_.note_token(text_.substr(pos_, 1));
    throw SyntaxFailure(format("invalid character [%c]", c));
  };

  if (c == '"' || c == '~') {
    size_t close = text_.find(c, pos_ + 1);
    if (close == std::string_view::npos) invalid();
    pos_ = close + 1;
    t.kind = c == '"' ? BafToken::Quoted : BafToken::Tilde;
    t.text.assign(text_.substr(start + 1, close - start - 1));
    parse_.note_multiline_token(text_.substr(start, pos_ - start));
    return t;
  }

  if (is_digit(c) || (c == '-' && pos_ + 1 < text_.size() && is_digit(text_[pos_ + 1]))) {
    bool negative = c == '-';
    if (negative) ++pos_;
    uint32_t base = 10;
    if (text_.substr(pos_, 2) == "0x" && pos_ + 2 < text_.size() && is_digit(text_[pos_ + 2])) {
      base = 16;
      pos_ += 2;
    }
    uint32_t value = 0;
    while (pos_ < text_.size() && is_digit(text_[pos_]))
      value = value * base + static_cast<uint32_t>(text_[pos_++] - '0');
    t.kind = BafToken::Number;
    t.number = static_cast<int32_t>(negative ? 0u - value : value);
  } else if (is_letter(c)) {
    while (pos_ < text_.size() && is_word_char(text_[pos_])) ++pos_;
    t.kind = keyword_of(text_.substr(start, pos_ - start));
  } else if (c == '@') {
    ++pos_;
    if (pos_ >= text_.size() || !is_digit(text_[pos_])) {
      pos_ = start;
      invalid();
    }
    uint32_t value = 0;
    while (pos_ < text_.size() && is_digit(text_[pos_]))
      value = value * 10 + static_cast<uint32_t>(text_[pos_++] - '0');
    t.kind = BafToken::Translation;
    t.number = static_cast<int32_t>(value);
  } else {
    switch (c) {
      case '(': t.kind = BafToken::LParen; break;
      case ')': t.kind = BafToken::RParen; break;
      case '[': t.kind = BafToken::LBracket; break;
      case ']': t.kind = BafToken::RBracket; break;
      case '.': t.kind = BafToken::Dot; break;
      case ',': t.kind = BafToken::Comma; break;
      case '!': t.kind = BafToken::Bang; break;
      case '#': t.kind = BafToken::Hash; break;
      default: invalid();
    }
    ++pos_;
  }
  t.text.assign(text_.substr(start, pos_ - start));
  parse_.note_token(t.text);
  return t;
}

}  // namespace vexmoor
