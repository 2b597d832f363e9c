#include "scripts/ids_table.h"

#include <algorithm>
#include <cstring>

#include "common/bytes.h"
#include "common/error.h"
#include "common/format.h"
#include "common/latin1.h"
#include "common/lexing.h"
#include "gamefiles/not_found.h"

namespace vexmoor {

const char* arg_type_name(ArgType type) {
  switch (type) {
    case ArgType::Object: return "object";
    case ArgType::Action: return "action";
    case ArgType::Point: return "point";
    case ArgType::String: return "string";
    case ArgType::Integer: return "integer";
  }
  return "integer";
}

namespace {

// The Latin-1 capital of a byte, as to_upper_latin1 maps it.
inline unsigned char upper_latin1(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 0x20);
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 0x20);
  return c;
}

inline uint64_t byte_at(const char* at) { return static_cast<unsigned char>(*at); }

// A text's bytes in two words, read with fixed-size loads that overlap where
// the text is short and never leave it (a symbol looked up is a view into a
// script's text). Together with the length the words hold every byte of a
// text of up to 16 bytes; beyond, its first and last eight.
struct PackedSymbol {
  uint64_t head = 0;
  uint64_t tail = 0;
};

inline PackedSymbol pack_symbol(std::string_view text) {
  const char* p = text.data();
  const size_t n = text.size();
  if (n >= 8) return {load_le64(p), load_le64(p + n - 8)};
  if (n >= 4) return {uint64_t{load_le32(p)} | uint64_t{load_le32(p + n - 4)} << 32, 0};
  if (n > 0) return {byte_at(p) | byte_at(p + n / 2) << 8 | byte_at(p + n - 1) << 16, 0};
  return {};
}

// Each byte with the bit that tells a small letter from its capital
// cleared: a letter and its capital hash alike (so do a few other pairs,
// which only costs a comparison).
constexpr uint64_t kFold = ~0x2020202020202020ull;

// The two halves of the full product, folded together: every bit of both
// words reaches the low bits the slot index is taken from.
inline uint64_t mix(uint64_t a, uint64_t b) {
  unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
  return static_cast<uint64_t>(product) ^ static_cast<uint64_t>(product >> 64);
}

// The hash of a text's capitals from its packed words; the middle of a long
// text is mixed in too, or names that differ only there (as long spell
// names do) would share their slot runs.
inline size_t hash_capitals(std::string_view text, PackedSymbol packed) {
  constexpr uint64_t kSeed0 = 0xA0761D6478BD642Full, kSeed1 = 0xE7037ED1A0B428DBull;
  const size_t n = text.size();
  uint64_t h = mix((packed.head & kFold) ^ kSeed0, (packed.tail & kFold) ^ kSeed1 ^ n);
  for (size_t i = 8; i + 8 < n; i += 8)
    h = mix(h ^ (load_le64(text.data() + std::min(i, n - 16)) & kFold), kSeed1);
  return static_cast<size_t>(h);
}

}  // namespace

size_t UpperLatin1Hash::operator()(std::string_view text) const {
  return hash_capitals(text, pack_symbol(text));
}

bool UpperLatin1Equal::operator()(std::string_view a, std::string_view b) const {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (upper_latin1(static_cast<unsigned char>(a[i])) !=
        upper_latin1(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

IdsTable::IdsTable(std::vector<IdsEntry> entries) : entries_(std::move(entries)) {
  by_number_.reserve(entries_.size());
  for (size_t i = 0; i < entries_.size(); ++i) by_number_[entries_[i].number].push_back(i);
  for (auto& [number, indices] : by_number_) std::reverse(indices.begin(), indices.end());
  index_symbols();
}

// The slot's words settle it up to kInlineSymbol bytes; a longer spelling
// also compares its middle with the entry's. One test of the words together
// keeps the usual look-up to one branch.
inline bool IdsTable::holds_spelling(const SymbolSlot& slot, std::string_view symbol,
                                     uint64_t head, uint64_t tail) const {
  if (((slot.size ^ symbol.size()) | (slot.head ^ head) | (slot.tail ^ tail)) != 0) return false;
  if (symbol.size() <= kInlineSymbol) return true;
  return std::memcmp(entries_[slot.entry].symbol.data() + 8, symbol.data() + 8,
                     symbol.size() - 16) == 0;
}

void IdsTable::index_symbols() {
  // At most half the slots are taken, so runs stay short.
  size_t slots = 4;
  while (slots < entries_.size() * 2) slots *= 2;
  symbol_slots_.assign(slots, SymbolSlot{});
  const size_t mask = slots - 1;
  // Each spelling keeps the last of its entries: later ones replace it.
  for (size_t i = 0; i < entries_.size(); ++i) {
    const std::string& symbol = entries_[i].symbol;
    const PackedSymbol packed = pack_symbol(symbol);
    size_t at = hash_capitals(symbol, packed) & mask;
    while (symbol_slots_[at].size != kFreeSlot &&
           !holds_spelling(symbol_slots_[at], symbol, packed.head, packed.tail))
      at = (at + 1) & mask;
    SymbolSlot& slot = symbol_slots_[at];
    if (slot.size == kFreeSlot)
      slot = SymbolSlot{packed.head, packed.tail, static_cast<uint32_t>(symbol.size()), 0, 0};
    slot.entry = static_cast<uint32_t>(i);
  }
  // Spellings with the same capitals hash alike, so they all lie on the run
  // from their hash to the next free slot; each entry, in file order, marks
  // itself the last of its capitals on all of them.
  for (size_t i = 0; i < entries_.size(); ++i) {
    const std::string& symbol = entries_[i].symbol;
    for (size_t at = hash_capitals(symbol, pack_symbol(symbol)) & mask;
         symbol_slots_[at].size != kFreeSlot; at = (at + 1) & mask)
      if (UpperLatin1Equal{}(entries_[symbol_slots_[at].entry].symbol, symbol))
        symbol_slots_[at].group_last = static_cast<uint32_t>(i);
  }
}

const IdsEntry* IdsTable::find_number(int32_t number) const {
  auto it = by_number_.find(number);
  return it == by_number_.end() ? nullptr : &entries_[it->second.front()];
}

std::vector<const IdsEntry*> IdsTable::find_all_number(int32_t number) const {
  std::vector<const IdsEntry*> found;
  auto it = by_number_.find(number);
  if (it == by_number_.end()) return found;
  found.reserve(it->second.size());
  for (size_t i : it->second) found.push_back(&entries_[i]);
  return found;
}

const IdsEntry* IdsTable::find_symbol(std::string_view symbol) const {
  // A name that fits its slot and that the table spells so, as scripts
  // spell nearly all of them, is settled by the slots alone, in a loop that
  // stays small; the rest take the general way.
  if (symbol.size() <= kInlineSymbol && !symbol_slots_.empty()) {
    const PackedSymbol packed = pack_symbol(symbol);
    const size_t mask = symbol_slots_.size() - 1;
    for (size_t at = hash_capitals(symbol, packed) & mask;; at = (at + 1) & mask) {
      const SymbolSlot& slot = symbol_slots_[at];
      if (holds_spelling(slot, symbol, packed.head, packed.tail)) return &entries_[slot.entry];
      if (slot.size == kFreeSlot) break;
    }
  }
  return find_symbol_slowly(symbol);
}

[[gnu::noinline]] const IdsEntry* IdsTable::find_symbol_slowly(std::string_view symbol) const {
  if (symbol_slots_.empty()) return nullptr;  // a default table
  const PackedSymbol packed = pack_symbol(symbol);
  const size_t mask = symbol_slots_.size() - 1;
  const size_t start = hash_capitals(symbol, packed) & mask;
  for (size_t at = start; symbol_slots_[at].size != kFreeSlot; at = (at + 1) & mask)
    if (holds_spelling(symbol_slots_[at], symbol, packed.head, packed.tail))
      return &entries_[symbol_slots_[at].entry];
  for (size_t at = start; symbol_slots_[at].size != kFreeSlot; at = (at + 1) & mask) {
    const SymbolSlot& slot = symbol_slots_[at];
    // The folded words are equal whenever the capitals are: a cheap test
    // before the entry's bytes are read.
    if (slot.size == symbol.size() && ((slot.head ^ packed.head) & kFold) == 0 &&
        ((slot.tail ^ packed.tail) & kFold) == 0 &&
        UpperLatin1Equal{}(entries_[slot.entry].symbol, symbol))
      return &entries_[slot.group_last];
  }
  return nullptr;
}

const IdsEntry& entry_of_number(const IdsTable& table, const std::string& file, int32_t number) {
  const IdsEntry* e = table.find_number(number);
  if (!e) throw NotFound(format("[%d] not found in %s.IDS", number, to_upper_latin1(file).c_str()));
  return *e;
}

const IdsEntry& entry_of_symbol(const IdsTable& table, const std::string& file,
                                std::string_view symbol) {
  const IdsEntry* e = table.find_symbol(symbol);
  if (!e)
    throw NotFound(format("[%s] not found in %s.IDS", std::string(symbol).c_str(),
                         to_upper_latin1(file).c_str()));
  return *e;
}

std::string symbol_of_number(const IdsTable& table, int32_t number) {
  const IdsEntry* e = table.find_number(number);
  if (!e || e->symbol.empty()) return format("%d", number);
  return e->symbol;
}

namespace {

bool is_hex_digit(char c) {
  return is_ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
int hex_value(char c) {
  if (is_ascii_digit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

bool is_name_char(char c, bool wide) {
  if (is_ascii_letter(c) || is_ascii_digit(c)) return true;
  switch (c) {
    case '_': case ' ': case '#': case '\'': case '-': case '.': case '/':
      return true;
    case '!':
      return !wide;
    case '(': case ')': case ',':
      return wide;
    default:
      return false;
  }
}

enum class Kind { Number, Word, Punct, End };

struct Token {
  Kind kind = Kind::End;
  int32_t number = 0;
  std::string text;  // word text (trailing spaces removed) or the punctuation
};

// Blanks are noted character by character; comments nest.
constexpr BlankSyntax kIdsBlanks{.nested_comments = true};

class IdsLexer : private LexInput {
 public:
  IdsLexer(ParseStack& parse, std::string_view text, bool wide)
      : LexInput(parse, text, kIdsBlanks), wide_(wide) {}

  Token next() {
    Token t;
    if (!skip_to_token()) return t;
    size_t start = pos_;
    char c = text_[pos_];
    if (c == '(' || c == ')' || c == ':' || c == '*' || c == ',') {
      ++pos_;
      t.kind = Kind::Punct;
      t.text.assign(1, c);
    } else if (c == '0' && pos_ + 2 < text_.size() && text_[pos_ + 1] == 'x' &&
               is_hex_digit(text_[pos_ + 2])) {
      pos_ += 2;
      uint32_t value = 0;
      while (pos_ < text_.size() && is_hex_digit(text_[pos_]))
        value = value * 16 + static_cast<uint32_t>(hex_value(text_[pos_++]));
      t.kind = Kind::Number;
      t.number = static_cast<int32_t>(value);
    } else if (at_signed_number()) {
      bool negative = c == '-';
      if (negative) ++pos_;
      uint32_t value = read_digits();
      t.kind = Kind::Number;
      t.number = static_cast<int32_t>(negative ? 0u - value : value);
    } else if (is_ascii_letter(c) || c == '_') {
      ++pos_;
      // '/' is a name character, but a comment still ends the word.
      while (pos_ < text_.size() && is_name_char(text_[pos_], wide_) &&
             !starts_comment(pos_))
        ++pos_;
      t.kind = Kind::Word;
      std::string_view word = text_.substr(start, pos_ - start);
      while (!word.empty() && word.back() == ' ') word.remove_suffix(1);
      t.text.assign(word);
    } else {
      invalid_character();
    }
    parse_.note_token(text_.substr(start, pos_ - start));
    if (t.kind == Kind::Number) t.text.assign(text_.substr(start, pos_ - start));
    return t;
  }

 private:
  bool starts_comment(size_t at) const {
    return text_[at] == '/' && at + 1 < text_.size() && (text_[at + 1] == '/' || text_[at + 1] == '*');
  }

  bool wide_;
};

class IdsParser {
 public:
  IdsParser(ParseStack& parse, std::string_view text, bool wide)
      : parse_(parse), lexer_(parse, text, wide) {
    token_ = lexer_.next();
  }

  std::vector<IdsEntry> file() {
    std::vector<IdsEntry> entries;
    if (token_.kind == Kind::Word) advance();
    while (token_.kind == Kind::Number) entries.push_back(entry());
    if (token_.kind != Kind::End) unexpected("an entry number");
    return entries;
  }

 private:
  void advance() { token_ = lexer_.next(); }

  bool at_punct(char c) const {
    return token_.kind == Kind::Punct && token_.text.size() == 1 && token_.text[0] == c;
  }

  [[noreturn]] void unexpected(const char* expected) {
    const char* found = token_.kind == Kind::End ? "the end of the file" : token_.text.c_str();
    parse_.parse_error(format("expected %s, found [%s]", expected, found));
  }

  std::string words() {
    std::string joined;
    while (token_.kind == Kind::Word) {
      joined += token_.text;
      advance();
    }
    return joined;
  }

  IdsEntry entry() {
    IdsEntry e;
    e.number = token_.number;
    advance();
    e.symbol = words();
    if (at_punct('(')) {
      advance();
      while (token_.kind == Kind::Word || token_.kind == Kind::Number)
        e.parameters.push_back(parameter());
      if (!at_punct(')')) unexpected("a parameter or ')'");
      advance();
    }
    return e;
  }

  IdsParameter parameter() {
    IdsParameter p;
    if (token_.kind == Kind::Number) {
      p.param_type = ArgType::Object;
    } else if (token_.text == "A") {
      p.param_type = ArgType::Action;
    } else if (token_.text == "I") {
      p.param_type = ArgType::Integer;
    } else if (token_.text == "O") {
      p.param_type = ArgType::Object;
    } else if (token_.text == "P") {
      p.param_type = ArgType::Point;
    } else if (token_.text == "S") {
      p.param_type = ArgType::String;
    } else {
      parse_.parse_error(format("unknown argument type [%s]", token_.text.c_str()));
    }
    advance();
    if (!at_punct(':')) unexpected("':'");
    advance();
    p.param_name = words();
    if (at_punct('*')) advance();
    p.param_ids = words();
    if (at_punct(',')) advance();
    return p;
  }

  ParseStack& parse_;
  IdsLexer lexer_;
  Token token_;
};

}  // namespace

IdsTable parse_ids_entries(ParseStack& parse, std::string_view text, bool wide_names) {
  IdsParser parser(parse, text, wide_names);
  return IdsTable(parser.file());
}

IdsTable parse_ids_file(ParseStack& parse, const std::string& /*file*/, std::string_view contents,
                        bool wide_names) {
  size_t line_break = contents.find('\n');
  if (line_break == std::string_view::npos) return IdsTable();
  parse.note_newline();
  return parse_ids_entries(parse, contents.substr(line_break + 1), wide_names);
}

}  // namespace vexmoor
