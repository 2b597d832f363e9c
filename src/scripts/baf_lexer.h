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
  // The value of a Number or Translation. Reading into a lexeme in place
  // leaves it as it was for the other tokens, as nothing reads it there.
  int32_t number = 0;
};

class BafLexer : private LazyLexInput {
 public:
  BafLexer(ParseStack& parse, std::string_view text);

  // The next token. An unclosed comment is the reported lexer error
  // "unterminated comment"; any other character that starts no token fails
  // with "invalid character [%c]" without a report.
  BafLexeme next();
  // The same, into `t` (a parser's current token, filled in place).
  // Inlined into each caller: a call per token costs a good part of the
  // lexer's time. Only the usual case is read here: spaces and line feeds,
  // then punctuation, a word, a decimal number or a string within its line.
  // From anything else `next_in_full` reads on; called last, the call is a
  // jump, and the caller saves no registers for the rare cases.
  [[gnu::always_inline]] void next(BafLexeme& t) {
    // By pointer, and a string's stops by table: with fewer values live at
    // once the registers a function may use freely nearly suffice.
    const char* const data = text_.data();
    const char* const stop = data + text_.size();
    const char* at = data + pos_;
    unsigned char c;
    for (;;) {
      if (at >= stop) return next_in_full(t, at);
      c = static_cast<unsigned char>(*at);
      if (c == ' ') {
        ++at;
      } else if (c == '\n') {
        ++at;
        line_break_between_tokens(static_cast<size_t>(at - data));
      } else {
        break;
      }
    }
    if (BafToken punctuation = kPunctuation[c]; punctuation != BafToken::End) {
      t.kind = punctuation;
      t.text = std::string_view(at, 1);
      pos_ = static_cast<size_t>(at + 1 - data);
      return;
    }
    const char* end = at + 1;
    if (is_ascii_letter(c)) {
      while (end < stop && kWordChars[static_cast<unsigned char>(*end)]) ++end;
      t.kind = keyword_of(at, static_cast<size_t>(end - at));
    } else if (is_ascii_digit(c) || (c == '-' && end < stop && is_ascii_digit(*end))) {
      // Decimal; "0x" is read in full.
      const char* digits = c == '-' ? end : at;
      if (*digits == '0' && digits + 1 < stop && digits[1] == 'x') return next_in_full(t, at);
      uint32_t value = 0;
      for (end = digits; end < stop && is_ascii_digit(*end); ++end)
        value = value * 10 + static_cast<uint32_t>(*end - '0');
      t.kind = BafToken::Number;
      t.number = static_cast<int32_t>(c == '-' ? 0u - value : value);
    } else if (c == '"' || c == '~') {
      // A string with a line break or the other delimiter in it, or with no
      // close, is read in full.
      while (end < stop && !kStringStops[static_cast<unsigned char>(*end)]) ++end;
      if (end == stop || *end != static_cast<char>(c)) return next_in_full(t, at);
      t.kind = c == '"' ? BafToken::Quoted : BafToken::Tilde;
      t.text = std::string_view(at + 1, static_cast<size_t>(end - at - 1));
      pos_ = static_cast<size_t>(end + 1 - data);
      return;
    } else {
      return next_in_full(t, at);
    }
    t.text = std::string_view(at, static_cast<size_t>(end - at));
    pos_ = static_cast<size_t>(end - data);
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
        line_break_between_tokens(at);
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
  // decimal numbers and strings are read by `read_common_token`, the others
  // by `read_other_token`; the first counts the line breaks in a string,
  // while `read_token`, which reads again what was counted, leaves the count.
  bool read_token(BafLexeme& t);
  bool read_common_token(BafLexeme& t);
  bool read_other_token(BafLexeme& t);
  // Reads on from `at` (blanks may come first) by the general means: the
  // cases `next` leaves.
  void next_in_full(BafLexeme& t, const char* at);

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
  // The bytes a string is scanned up to: either delimiter and line feed.
  static constexpr std::array<bool, 256> kStringStops = [] {
    std::array<bool, 256> table{};
    table['"'] = table['~'] = table['\n'] = true;
    return table;
  }();
  static constexpr std::array<bool, 256> kWordChars = [] {
    std::array<bool, 256> table{};
    for (int c = 0; c < 256; ++c)
      table[static_cast<size_t>(c)] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                                      (c >= '0' && c <= '9') || c == '_' || c == '#' || c == '-';
    return table;
  }();

  // The keyword of each length, for the lengths that have one (no two
  // keywords are as long): most words are no keyword and are told apart by
  // their length or first letter.
  struct Keyword {
    std::string_view upper;  // in capitals
    BafToken kind;
  };
  static constexpr std::array<Keyword, 15> kKeywordOfLength = [] {
    std::array<Keyword, 15> table{};
    for (Keyword k : {Keyword{"IF", BafToken::If}, Keyword{"END", BafToken::EndKeyword},
                      Keyword{"THEN", BafToken::Then}, Keyword{"ANYONE", BafToken::Anyone},
                      Keyword{"RESPONSE", BafToken::Response},
                      Keyword{"ACTIONOVERRIDE", BafToken::ActionOverride}})
      table[k.upper.size()] = k;
    return table;
  }();
  // Letters compared without regard to case: clearing the bit that tells a
  // small letter from its capital turns no other byte into a capital letter.
  static BafToken keyword_of(const char* word, size_t length) {
    if (length >= kKeywordOfLength.size()) return BafToken::Symbol;
    const Keyword& keyword = kKeywordOfLength[length];
    if (keyword.upper.size() != length) return BafToken::Symbol;
    for (size_t i = 0; i < length; ++i)
      if ((word[i] & ~0x20) != keyword.upper[i]) return BafToken::Symbol;
    return keyword.kind;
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
