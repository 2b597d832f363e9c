#include "scripts/baf_lexer.h"

#include "common/error.h"
#include "common/format.h"
#include "common/lexing.h"

namespace vexmoor {

// A run of blanks (form feeds among them) is noted as one token; comments nest.
constexpr BlankSyntax kBafBlanks{.blanks = " \r\f", .blank_runs = true, .nested_comments = true};

BafLexer::BafLexer(ParseStack& parse, std::string_view text) : LazyLexInput(parse, text, kBafBlanks) {}

BafLexeme BafLexer::next() {
  BafLexeme t;
  next(t);
  return t;
}

void BafLexer::next_in_full(BafLexeme& t, const char* at) {
  pos_ = static_cast<size_t>(at - text_.data());
  t = BafLexeme{};
  if (!skip_quietly()) {
    at_end_ = true;
    return;
  }
  // A closed string was read by the first: one here is unclosed and fails.
  if (!read_common_token(t) && !read_other_token(t)) invalid();
}

bool BafLexer::read_token(BafLexeme& t) {
  // Reading a string counts its line breaks, which were counted already.
  const size_t newlines = newlines_;
  bool read = read_common_token(t) || read_other_token(t);
  newlines_ = newlines;
  return read;
}

bool BafLexer::skip_quietly_past_blanks() {
  // A local index: the bytes read could alias the member.
  size_t at = pos_;
  const size_t size = text_.size();
  while (at < size) {
    char c = text_[at];
    if (c == '\n') {
      ++at;
      line_break_between_tokens(at);
    } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f') {
      ++at;
    } else if (c != '/' || at + 1 >= size) {
      break;
    } else if (text_[at + 1] == '/') {
      size_t end = text_.find('\n', at);
      at = end == std::string_view::npos ? size : end;
    } else if (text_[at + 1] == '*') {
      // Nested: each "/*" needs its own "*/".
      int depth = 0;
      size_t newlines = 0;
      while (at < size) {
        if (text_[at] == '/' && at + 1 < size && text_[at + 1] == '*') {
          ++depth;
          at += 2;
        } else if (text_[at] == '*' && at + 1 < size && text_[at + 1] == '/') {
          at += 2;
          if (--depth == 0) break;
        } else {
          newlines += text_[at] == '\n';
          ++at;
        }
      }
      if (depth > 0) {
        // Noting the text up to the end reaches the comment and reports it
        // as it always was: at the end of the text, after its last piece.
        failed_ = true;
        note_up_to(size);
        parse_.lex_error("unterminated comment");  // not reached: noting fails first
      }
      newlines_ += newlines;
    } else {
      break;
    }
  }
  pos_ = at;
  return at < size;
}

bool BafLexer::read_common_token(BafLexeme& t) {
  const char* data = text_.data();
  const size_t start = pos_;
  const size_t size = text_.size();
  char c = data[start];
  if (BafToken punctuation = kPunctuation[static_cast<unsigned char>(c)];
      punctuation != BafToken::End) {
    t.kind = punctuation;
    t.text = std::string_view(data + start, 1);
    pos_ = start + 1;
    return true;
  }
  // Scanned with a local index: the bytes read could alias the member.
  size_t end = start + 1;
  if (is_ascii_letter(c)) {
    while (end < size && kWordChars[static_cast<unsigned char>(data[end])]) ++end;
    t.kind = keyword_of(data + start, end - start);
  } else if (is_ascii_digit(c) && !(c == '0' && end < size && data[end] == 'x')) {
    // Decimal; "0x" is read apart.
    uint32_t value = static_cast<uint32_t>(c - '0');
    while (end < size && is_ascii_digit(data[end]))
      value = value * 10 + static_cast<uint32_t>(data[end++] - '0');
    t.kind = BafToken::Number;
    t.number = static_cast<int32_t>(value);
  } else if (c == '"' || c == '~') {
    // The contents, with the line breaks in them counted; an unclosed
    // string is read apart, to fail there.
    size_t newlines = 0;
    while (end < size && data[end] != c) newlines += data[end++] == '\n';
    if (end == size) return false;
    t.kind = c == '"' ? BafToken::Quoted : BafToken::Tilde;
    t.text = std::string_view(data + start + 1, end - start - 1);
    pos_ = end + 1;
    newlines_ += newlines;
    return true;
  } else {
    return false;
  }
  pos_ = end;
  t.text = std::string_view(data + start, end - start);
  return true;
}

bool BafLexer::read_other_token(BafLexeme& t) {
  size_t start = pos_;
  char c = text_[pos_];
  if (c == '"' || c == '~') {
    size_t end = text_.find(c, pos_ + 1);
    if (end == std::string_view::npos) return false;
    t.kind = c == '"' ? BafToken::Quoted : BafToken::Tilde;
    t.text = text_.substr(start + 1, end - start - 1);
    pos_ = end + 1;
    return true;
  } else if (at_signed_number()) {
    bool negative = c == '-';
    if (negative) ++pos_;
    uint32_t base = 10;
    if (pos_ + 2 < text_.size() && text_[pos_] == '0' && text_[pos_ + 1] == 'x' &&
        is_ascii_digit(text_[pos_ + 2])) {
      base = 16;
      pos_ += 2;
    }
    uint32_t value = read_digits(base);
    t.kind = BafToken::Number;
    t.number = static_cast<int32_t>(negative ? 0u - value : value);
  } else if (c == '@') {
    if (pos_ + 1 >= text_.size() || !is_ascii_digit(text_[pos_ + 1])) return false;
    ++pos_;
    uint32_t value = read_digits();
    t.kind = BafToken::Translation;
    t.number = static_cast<int32_t>(value);
  } else {
    return false;
  }
  t.text = text_.substr(start, pos_ - start);
  return true;
}

void BafLexer::invalid() {
  note_up_to(pos_);
  failed_ = true;
  char c = text_[pos_];
  parse_.note_token(text_.substr(pos_, 1));
  throw SyntaxFailure(format("invalid character [%c]", c));
}

void BafLexer::settle() {
  settle_by([this] { return replay_token(); });
}

bool BafLexer::replay_token() {
  BafLexeme t;
  read_token(t);
  return t.kind == BafToken::Quoted || t.kind == BafToken::Tilde;
}

}  // namespace vexmoor
