#include "scripts/baf_lexer.h"

#include "common/error.h"
#include "common/format.h"
#include "common/lexing.h"

namespace vexmoor {

namespace {

bool is_word_char(char c) {
  return is_ascii_letter(c) || is_ascii_digit(c) || c == '_' || c == '#' || c == '-';
}

// Letters compared without regard to case; `upper` is in capitals.
bool is_keyword(std::string_view word, std::string_view upper) {
  if (word.size() != upper.size()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    char c = word[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != upper[i]) return false;
  }
  return true;
}

BafToken keyword_of(std::string_view word) {
  // By length first: most words are no keyword and are told apart at once.
  switch (word.size()) {
    case 2: return is_keyword(word, "IF") ? BafToken::If : BafToken::Symbol;
    case 3: return is_keyword(word, "END") ? BafToken::EndKeyword : BafToken::Symbol;
    case 4: return is_keyword(word, "THEN") ? BafToken::Then : BafToken::Symbol;
    case 6: return is_keyword(word, "ANYONE") ? BafToken::Anyone : BafToken::Symbol;
    case 8: return is_keyword(word, "RESPONSE") ? BafToken::Response : BafToken::Symbol;
    case 14:
      return is_keyword(word, "ACTIONOVERRIDE") ? BafToken::ActionOverride : BafToken::Symbol;
    default: return BafToken::Symbol;
  }
}

}  // namespace

// A run of blanks (form feeds among them) is noted as one token; comments nest.
constexpr BlankSyntax kBafBlanks{.blanks = " \r\f", .blank_runs = true, .nested_comments = true};

BafLexer::BafLexer(ParseStack& parse, std::string_view text) : LexInput(parse, text, kBafBlanks) {}

BafLexeme BafLexer::next() {
  BafLexeme t;
  next(t);
  return t;
}

void BafLexer::next(BafLexeme& t) {
  t = BafLexeme{};
  if (!skip_to_token()) return;
  size_t start = pos_;
  char c = text_[pos_];
  auto invalid = [&]() {
    parse_.note_token(text_.substr(pos_, 1));
    throw SyntaxFailure(format("invalid character [%c]", c));
  };

  if (c == '"' || c == '~') {
    std::optional<std::string_view> inner = read_delimited(c);
    if (!inner) invalid();
    t.kind = c == '"' ? BafToken::Quoted : BafToken::Tilde;
    t.text = *inner;
    return;
  }

  if (at_signed_number()) {
    bool negative = c == '-';
    if (negative) ++pos_;
    uint32_t base = 10;
    if (text_.substr(pos_, 2) == "0x" && pos_ + 2 < text_.size() && is_ascii_digit(text_[pos_ + 2])) {
      base = 16;
      pos_ += 2;
    }
    uint32_t value = read_digits(base);
    t.kind = BafToken::Number;
    t.number = static_cast<int32_t>(negative ? 0u - value : value);
  } else if (is_ascii_letter(c)) {
    while (pos_ < text_.size() && is_word_char(text_[pos_])) ++pos_;
    t.kind = keyword_of(text_.substr(start, pos_ - start));
  } else if (c == '@') {
    ++pos_;
    if (pos_ >= text_.size() || !is_ascii_digit(text_[pos_])) {
      pos_ = start;
      invalid();
    }
    uint32_t value = read_digits();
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
  t.text = text_.substr(start, pos_ - start);
  parse_.note_token(t.text);
}

}  // namespace vexmoor
