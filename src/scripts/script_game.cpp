/*
 * Fetches the named table from the game and runs one IdsTable lookup on it. The file name is
 * passed on to the lookups that can fail, because the table does not hold the name their message
 * needs.
 */
#include "scripts/script_game.h"

namespace vexmoor {

const IdsEntry& ids_entry_of_number(ScriptGame& game, const std::string& file, int32_t number) {
  return entry_of_number(game.ids(file), file, number);
}

std::vector<const IdsEntry*> ids_entries_of_number(ScriptGame& game, const std::string& file,
                                                   int32_t number) {
  return game.ids(file).find_all_number(number);
}

const IdsEntry& ids_entry_of_symbol(ScriptGame& game, const std::string& file,
                                    const std::string& symbol) {
  return entry_of_symbol(game.ids(file), file, symbol);
}

// A missing symbol fails inside ids_entry_of_symbol, so no number is reserved for "not found".
int32_t ids_number_of_symbol(ScriptGame& game, const std::string& file, const std::string& symbol) {
  return ids_entry_of_symbol(game, file, symbol).number;
}

std::string ids_symbol_of_number(ScriptGame& game, const std::string& file, int32_t number) {
  return symbol_of_number(game.ids(file), number);
}

}  // namespace vexmoor
