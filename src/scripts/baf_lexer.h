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

#include <array>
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

class BafLexer : private LazyLexInput {
 public:
  BafLexer(ParseStack& parse, std::string_view text);

  // The next token. An unclosed comment is the reported lexer error
  // "unterminated comment"; any other character that starts no token fails
  // with "invalid character [%c]" without a report.
  BafLexeme next();
  // The same, into `t` (a parser's current token, filled in place). Blanks,
  // punctuation, words, decimal numbers and strings are read here; the rest
  // apart. Inlined into each caller: a call per token costs a good part
  // of the lexer's time.
  [[gnu::always_inline]] void next(BafLexeme& t) {
    t = BafLexeme{};
    if (!skip_quietly()) {
      at_end_ = true;
      return;
    }
    if (!read_common_token(t)) next_other(t);
  }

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
    // A local index: the bytes read could alias the member.
    size_t at = pos_;
    const size_t size = text_.size();
    const char* data = text_.data();
    while (at < size) {
      char c = data[at];
      if (c == ' ' || c == '\t' || c == '\r' || c == '\f') {
        ++at;
      } else if (c == '\n') {
        ++at;
        ++newlines_;
        line_start_ = at;
        line_start_newlines_ = newlines_;
      } else if (c == '/') {
        pos_ = at;
        return skip_quietly_past_blanks();
      } else {
        pos_ = at;
        return true;
      }
    }
    pos_ = at;
    return false;
  }
  bool skip_quietly_past_blanks();
  // The token at the position, which is no blank or comment, into `t`, and
  // the position past it; false, with the position where the token would
  // start, when the character there starts none. Punctuation, words,
  // decimal numbers and strings, most of the tokens, are read apart from the
  // others; `read_common_token` counts the line breaks in a string, while
  // `read_token`, which reads again what was counted, leaves the count.
  bool read_token(BafLexeme& t);
  [[gnu::always_inline]] bool read_common_token(BafLexeme& t) {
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
      t.kind = keyword_of(std::string_view(data + start, end - start));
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
  bool read_other_token(BafLexeme& t);
  // The token that `read_common_token` leaves, or the failure.
  void next_other(BafLexeme& t);

  // The token of each byte that is a token by itself; End for the others.
  static constexpr std::array<BafToken, 256> kPunctuation = [] {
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
  static constexpr std::array<bool, 256> kWordChars = [] {
    std::array<bool, 256> table{};
    for (int c = 0; c < 256; ++c)
      table[static_cast<size_t>(c)] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                                      (c >= '0' && c <= '9') || c == '_' || c == '#' || c == '-';
    return table;
  }();

  // Letters compared without regard to case; `upper` is in capitals and as
  // long as the word. Clearing the bit that tells a small letter from its
  // capital turns no other byte into a capital letter.
  template <size_t N>
  static bool is_keyword(std::string_view word, const char (&upper)[N]) {
    for (size_t i = 0; i + 1 < N; ++i)
      if ((word[i] & ~0x20) != upper[i]) return false;
    return true;
  }
  static BafToken keyword_of(std::string_view word) {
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
  // Settles, notes the character at the position and fails with "invalid
  // character".
  [[noreturn]] void invalid();
  // Notes the tokens from `settled_` to `target`, as each was noted when
  // positions were kept token by token.
  void note_up_to(size_t target) {
    LazyLexInput::note_up_to(target, true, [this] { return replay_token(); });
  }
  // Reads the token at the position; true for a string.
  bool replay_token();

};

}  // namespace vexmoor
