#include "scripts/ids_table.h"

#include <algorithm>
#include <cstring>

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

// Eight bytes at a time, each with the bit that tells a small letter from
// its capital cleared: a letter and its capital hash alike (so do a few
// other pairs, which only costs a comparison). Symbols are short: the last
// bytes are read with fixed-size loads, overlapping ones where needed.
inline size_t hash_capitals(std::string_view text) {
  constexpr uint64_t kFold = ~0x2020202020202020ull;
  constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
  const char* p = text.data();
  const size_t n = text.size();
  uint64_t h = (n + 1) * kMultiplier;
  auto mix = [&](uint64_t word) {
    h = (h ^ (word & kFold)) * kMultiplier;
    h ^= h >> 32;
  };
  auto load32 = [](const char* at) {
    uint32_t word;
    std::memcpy(&word, at, 4);
    return uint64_t{word};
  };
  if (n >= 8) {
    uint64_t word;
    for (size_t i = 0; i + 8 < n; i += 8) {
      std::memcpy(&word, p + i, 8);
      mix(word);
    }
    std::memcpy(&word, p + n - 8, 8);
    mix(word);
  } else if (n >= 4) {
    mix(load32(p) | load32(p + n - 4) << 32);
  } else if (n > 0) {
    mix(uint64_t{static_cast<unsigned char>(p[0])} |
        uint64_t{static_cast<unsigned char>(p[n / 2])} << 8 |
        uint64_t{static_cast<unsigned char>(p[n - 1])} << 16);
  }
  return static_cast<size_t>(h);
}

}  // namespace

size_t UpperLatin1Hash::operator()(std::string_view text) const { return hash_capitals(text); }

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

void IdsTable::index_symbols() {
  // The groups in the order their capitals first occur, each with its
  // spellings in the order they first occur; later entries replace earlier
  // ones of the same spelling.
  size_t slots = 16;
  while (slots < entries_.size() * 2) slots *= 2;
  symbol_slots_.assign(slots, SymbolSlot{});
  const size_t mask = slots - 1;
  std::vector<std::vector<uint32_t>> spellings;
  std::vector<size_t> slot_of_group;
  for (size_t i = 0; i < entries_.size(); ++i) {
    const std::string& symbol = entries_[i].symbol;
    size_t hash = hash_capitals(symbol);
    size_t slot = hash & mask;
    uint32_t group = 0;
    for (; symbol_slots_[slot].group != 0; slot = (slot + 1) & mask) {
      const SymbolSlot& s = symbol_slots_[slot];
      if (s.hash == hash &&
          UpperLatin1Equal{}(entries_[symbol_groups_[s.group - 1].last].symbol, symbol)) {
        group = s.group;
        break;
      }
    }
    if (group == 0) {
      symbol_groups_.push_back(SymbolGroup{});
      spellings.emplace_back();
      slot_of_group.push_back(slot);
      group = static_cast<uint32_t>(symbol_groups_.size());
      symbol_slots_[slot] = SymbolSlot{hash, group, kSeveralSpellings};
    }
    symbol_groups_[group - 1].last = static_cast<uint32_t>(i);
    std::vector<uint32_t>& mine = spellings[group - 1];
    auto same = std::find_if(mine.begin(), mine.end(),
                             [&](uint32_t at) { return entries_[at].symbol == symbol; });
    if (same != mine.end())
      *same = static_cast<uint32_t>(i);
    else
      mine.push_back(static_cast<uint32_t>(i));
  }
  for (size_t g = 0; g < symbol_groups_.size(); ++g) {
    symbol_groups_[g].spellings_begin = static_cast<uint32_t>(spellings_.size());
    symbol_groups_[g].spellings_count = static_cast<uint32_t>(spellings[g].size());
    spellings_.insert(spellings_.end(), spellings[g].begin(), spellings[g].end());
    // One spelling: it is also the last entry of the group.
    if (spellings[g].size() == 1) symbol_slots_[slot_of_group[g]].only = spellings[g][0];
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
  if (symbol_slots_.empty()) return nullptr;  // a default table
  const size_t mask = symbol_slots_.size() - 1;
  size_t hash = hash_capitals(symbol);
  for (size_t slot = hash & mask; symbol_slots_[slot].group != 0; slot = (slot + 1) & mask) {
    const SymbolSlot& s = symbol_slots_[slot];
    if (s.hash != hash) continue;
    if (s.only != kSeveralSpellings) {
      const IdsEntry& e = entries_[s.only];
      if (e.symbol == symbol || UpperLatin1Equal{}(e.symbol, symbol)) return &e;
      continue;
    }
    // The exact spelling first: finding it also tells the group is the one.
    const SymbolGroup& g = symbol_groups_[s.group - 1];
    for (uint32_t i = 0; i < g.spellings_count; ++i) {
      const IdsEntry& e = entries_[spellings_[g.spellings_begin + i]];
      if (e.symbol == symbol) return &e;
    }
    if (UpperLatin1Equal{}(entries_[g.last].symbol, symbol)) return &entries_[g.last];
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
