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
  // One spelling's place in the table. Its bytes are kept as two words (see
  // pack_symbol in the .cpp): they hold the whole spelling up to
  // kInlineSymbol bytes, its first and last eight beyond, so the usual
  // look-up compares inside the slot and reads the entry only when it
  // returns it. Two slots fill a cache line.
  struct alignas(32) SymbolSlot {
    uint64_t head = 0;
    uint64_t tail = 0;
    uint32_t size = kFreeSlot;  // the spelling's length; kFreeSlot when free
    uint32_t entry = 0;         // the last entry with this spelling
    uint32_t group_last = 0;    // the last entry with the same capitals
  };
  static constexpr uint32_t kFreeSlot = UINT32_MAX;
  static constexpr size_t kInlineSymbol = 16;

  void index_symbols();
  // Whether the slot holds exactly `symbol`, whose words are `head` and `tail`.
  bool holds_spelling(const SymbolSlot& slot, std::string_view symbol, uint64_t head,
                      uint64_t tail) const;
  // Long names, names the table spells otherwise, names it lacks.
  const IdsEntry* find_symbol_slowly(std::string_view symbol) const;

  std::vector<IdsEntry> entries_;
  std::unordered_map<int32_t, std::vector<size_t>> by_number_;  // later first
  // The spellings in one open-addressed table hashed by their capitals, so
  // every spelling with the same capitals lies on one probe run: a look-up
  // hashes once and finds the exact spelling, else any with its capitals.
  // Indices into `entries_` only, so copies and moves need no fixing.
  std::vector<SymbolSlot> symbol_slots_;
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
