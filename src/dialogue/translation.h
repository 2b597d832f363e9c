// Translation files: numbered strings kept apart from the texts that use
// them, and the resolution of string values into strrefs.
//
// A file is a list of entries "@N = value" (or "#N = value"); a value is a
// text between tildes or double quotes with an optional [SOUND], a pair of
// such texts (main and female), "#strref" or "@reference". Lookups use the
// top table of a `TranslationStack`; during a conversion run the stack stays
// empty.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/common.h"
#include "dialogue/new_strings.h"
#include "dialogue/string_value.h"
#include "gamefiles/game.h"

namespace vexmoor {

using TranslationEntries = std::vector<std::pair<int32_t, StringValue>>;
using TranslationTable = std::unordered_map<int32_t, StringValue>;

// The entries of a translation text, in order; the caller's parse context
// names the text. Syntax errors are reported there and fail.
TranslationEntries parse_translations(ParseStack& parse, std::string_view text);

// Reads the file through the parse driver ("parsing .tra files").
TranslationEntries read_translation_file(Common& common, const std::string& path);

// Later entries of the same number win.
TranslationTable translation_table(const TranslationEntries& entries);

class TranslationStack {
 public:
  void push(TranslationTable table) { tables_.push_back(std::move(table)); }
  void pop() { tables_.pop_back(); }
  bool empty() const { return tables_.empty(); }

  // The value numbered N in the top table. With no table pushed, fails
  // with "no translation table loaded" and prints nothing; a number missing
  // from the table prints "ERROR: No translation provided for @%d\n" and
  // fails with NotFound.
  const StringValue& lookup_translation(Output& out, int32_t number) const;

 private:
  std::vector<TranslationTable> tables_;
};

// The value a translation reference stands for, following references to
// references; a chain that comes back on itself fails. Other values are
// returned as they are.
const StringValue& follow_translations(Output& out, const TranslationStack& stack,
                                       const StringValue& value);

// The strref of an inline string: the entry of `game`'s tables that holds it
// already, or else a newly queued one ("find local string", "strings to add").
int32_t find_or_queue_string(Common& common, const Game& game, NewStrings& new_strings,
                             const StringSpec& spec);

// The strref of the value in `game`: a strref as it is; an inline string
// that the game's tables hold already, or else a newly queued one; a
// translation reference resolved through the stack.
int32_t resolve_string_value(Common& common, const Game& game, const TranslationStack& stack,
                             NewStrings& new_strings, const StringValue& value);

}  // namespace vexmoor
