// The identifier files of the run's games, each read at most once per game.
//
// Tables are kept per game directory and upper-cased file name for the whole
// run and never re-read. A game with SUBRACE reads every file but ACTION and
// TRIGGER with the wide name characters. The lookups of this file take the
// `Game` they ask; a file that cannot be read fails with the loader's
// messages and nothing is cached for it.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/common.h"
#include "gamefiles/game.h"
#include "scripts/ids_table.h"

namespace vexmoor {

class IdsCache {
 public:
  // The cached table or a freshly read one: "FILE.IDS" through the game's
  // resource loader, parsed under "parsing .ids files", then
  // "[%s.IDS] parsed\n" to the log (the console when no log is open).
  const IdsTable& get_ids(Common& common, Game& game, const std::string& file);
  // As get_ids, but nullptr without any message when the game has no such
  // file (remembered, so a missing file is asked for once).
  const IdsTable* find_ids(Common& common, Game& game, const std::string& file);

 private:
  const IdsTable& read(Common& common, Game& game, const std::string& upper_file,
                       Lookup lookup);

  struct GameTables {
    std::unordered_map<std::string, IdsTable> tables;
    std::set<std::string> missing;
  };
  std::unordered_map<std::string, GameTables> games_;  // by game directory
};

// The lookups over a game's files; each fails with NotFound where a table
// lookup fails ("[%d] not found in %s.IDS", "[%s] not found in %s.IDS").
const IdsTable& get_ids(Common& common, IdsCache& cache, Game& game, const std::string& file);
const IdsEntry& ids_entry_of_number(Common& common, IdsCache& cache, Game& game,
                                    const std::string& file, int32_t number);
std::vector<const IdsEntry*> ids_entries_of_number(Common& common, IdsCache& cache, Game& game,
                                                   const std::string& file, int32_t number);
const IdsEntry& ids_entry_of_symbol(Common& common, IdsCache& cache, Game& game,
                                    const std::string& file, const std::string& symbol);
int32_t ids_number_of_symbol(Common& common, IdsCache& cache, Game& game, const std::string& file,
                             const std::string& symbol);
// The symbol, or the number in decimal when there is none.
std::string ids_symbol_of_number(Common& common, IdsCache& cache, Game& game,
                                 const std::string& file, int32_t number);

}  // namespace vexmoor
