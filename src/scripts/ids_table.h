// Identifier files (IDS): the games' tables of named numeric codes.
//
// A file is one header line (skipped unread) and then entries: a number, a
// symbol that may hold inner spaces, and for ACTION and TRIGGER a list of
// typed parameters such as "(O:Target*,I:Value*EA)". Comments nest. Two
// name-character sets exist; the wide one (which lets symbols hold
// parentheses and commas, as in "Orc(Gray)") is chosen by the caller. This
// file reads a table from text and answers lookups on it; the per-game cache
// is in ids_cache.h.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/parse_context.h"

namespace vexmoor {

// The order is the order of the names in messages.
enum class ArgType { Object, Action, Point, String, Integer };

// "object", "action", "point", "string" or "integer".
const char* arg_type_name(ArgType type);

struct IdsParameter {
  ArgType param_type = ArgType::Object;
  std::string param_name;  // the word after the colon, e.g. Object or Value
  std::string param_ids;   // identifier file naming the values, "" when none
  bool operator==(const IdsParameter&) const = default;
};

struct IdsEntry {
  int32_t number = 0;
  std::string symbol;
  std::vector<IdsParameter> parameters;
  bool operator==(const IdsEntry&) const = default;
};

// Hashing and equality of texts as their Latin-1 capitals, computed on the
// fly: a look-up without regard to case copies nothing.
struct UpperLatin1Hash {
  using is_transparent = void;
  size_t operator()(std::string_view text) const;
};
struct UpperLatin1Equal {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const;
};

// One parsed file, indexed by number and by symbol (exact spelling and
// capitals together). Where several entries share a key, the last one in
// the file is the one found.
class IdsTable {
 public:
  IdsTable() = default;
  explicit IdsTable(std::vector<IdsEntry> entries);

  // In file order.
  const std::vector<IdsEntry>& entries() const { return entries_; }
  // The last entry with the number, or nullptr.
  const IdsEntry* find_number(int32_t number) const;
  // Every entry with the number, the last in the file first.
  std::vector<const IdsEntry*> find_all_number(int32_t number) const;
  // The exact symbol, else the upper-cased symbol among upper-cased ones.
  const IdsEntry* find_symbol(std::string_view symbol) const;

 private:
  // The entries whose symbols have the same capitals: the last of them, and
  // the last of each spelling (in `spellings_`).
  struct SymbolGroup {
    uint32_t last = 0;
    uint32_t spellings_begin = 0;
    uint32_t spellings_count = 0;
  };
  // A group's place in the table, with the hash of its capitals and, when
  // it has one spelling (the usual case), that entry: a look-up then reads
  // the slot and the entry, and nothing in between.
  struct SymbolSlot {
    size_t hash = 0;
    uint32_t group = 0;  // the group's index + 1; 0 is free
    uint32_t only = kSeveralSpellings;  // the entry, or kSeveralSpellings
  };
  static constexpr uint32_t kSeveralSpellings = UINT32_MAX;

  void index_symbols();

  std::vector<IdsEntry> entries_;
  std::unordered_map<int32_t, std::vector<size_t>> by_number_;  // later first
  // The symbols by their capitals, in one open-addressed table: a look-up
  // hashes once and finds the exact spelling and any spelling together.
  std::vector<SymbolSlot> symbol_slots_;
  std::vector<SymbolGroup> symbol_groups_;
  std::vector<uint32_t> spellings_;  // entry indices
};

// Lookups that fail with "[%d] not found in %s.IDS" or "[%s] not found in
// %s.IDS" (`file` is the table's file name, used in the message).
const IdsEntry& entry_of_number(const IdsTable& table, const std::string& file, int32_t number);
const IdsEntry& entry_of_symbol(const IdsTable& table, const std::string& file,
                                std::string_view symbol);
// The symbol of the last entry with the number; the number in decimal when
// there is none or its symbol is empty.
std::string symbol_of_number(const IdsTable& table, int32_t number);

// Parses the entries that follow the header line. Positions are reported
// from line 2 of the file. Lexer and parse errors are reported through
// `parse` (whose top context names the file) and fail.
IdsTable parse_ids_entries(ParseStack& parse, std::string_view text, bool wide_names);

// A whole file: the header line is dropped first. A text without any line
// break is all header (games ship empty tables written as one line with no
// final break) and gives an empty table. `file` names the table.
IdsTable parse_ids_file(ParseStack& parse, const std::string& file, std::string_view contents,
                        bool wide_names);

}  // namespace vexmoor
