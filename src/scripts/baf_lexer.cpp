#include "scripts/baf_lexer.h"

#include <array>

#include "common/error.h"
#include "common/format.h"
#include "common/lexing.h"

namespace vexmoor {

namespace {

constexpr std::array<bool, 256> kWordChars = [] {
  std::array<bool, 256> table{};
  for (int c = 0; c < 256; ++c)
    table[static_cast<size_t>(c)] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                                    (c >= '0' && c <= '9') || c == '_' || c == '#' || c == '-';
  return table;
}();

bool is_word_char(char c) { return kWordChars[static_cast<unsigned char>(c)]; }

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

// The token of each byte that is a token by itself; End for the others.
constexpr std::array<BafToken, 256> kPunctuation = [] {
  std::array<BafToken, 256> table{};
  table['('] = BafToken::LParen;
  table[')'] = BafToken::RParen;
  table['['] = BafToken::LBracket;
  table[']'] = BafToken::RBracket;
  table['.'] = BafToken::Dot;
  table[','] = BafToken::Comma;
  table['!'] = BafToken::Bang;
  table['#'] = BafToken::Hash;
  return table;
}();

void BafLexer::invalid() {
  char c = text_[pos_];
  parse_.note_token(text_.substr(pos_, 1));
  throw SyntaxFailure(format("invalid character [%c]", c));
}

void BafLexer::next(BafLexeme& t) {
  t = BafLexeme{};
  if (!skip_to_token()) return;
  size_t start = pos_;
  char c = text_[pos_];
  // Words and punctuation first: they are most of the tokens.
  if (is_ascii_letter(c)) {
    // Scanned with a local index: the bytes read could alias the member.
    size_t end = pos_ + 1;
    while (end < text_.size() && is_word_char(text_[end])) ++end;
    pos_ = end;
    t.kind = keyword_of(text_.substr(start, pos_ - start));
  } else if (BafToken punctuation = kPunctuation[static_cast<unsigned char>(c)];
             punctuation != BafToken::End) {
    t.kind = punctuation;
    ++pos_;
  } else if (c == '"' || c == '~') {
    std::optional<std::string_view> inner = read_delimited(c);
    if (!inner) invalid();
    t.kind = c == '"' ? BafToken::Quoted : BafToken::Tilde;
    t.text = *inner;
    return;
  } else if (at_signed_number()) {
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
    invalid();
  }
  t.text = text_.substr(start, pos_ - start);
  parse_.note_token(t.text);
}

}  // namespace vexmoor
