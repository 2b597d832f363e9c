/*
 * Loads a game's identifier tables on first request and answers later requests from memory, keyed
 * by game directory and upper-cased file name. Required and optional lookups share one loader, but
 * the optional one turns an absent file into null and remembers the absence. The free functions at
 * the end fetch a table through the cache, then search it by number or symbol.
 */
#include "scripts/ids_cache.h"

#include "common/latin1.h"

namespace vexmoor {

// `upper` must already be upper-cased, since it is the cache key and is compared with "ACTION" and
// "TRIGGER" as it stands. A load or parse that throws stores nothing, so the next call tries
// again.
const IdsTable& IdsCache::read(Common& common, Game& game, const std::string& upper,
                               Lookup lookup) {
  GameTables& mine = games_[game.directory];
  if (auto it = mine.tables.find(upper); it != mine.tables.end()) return it->second;
  LoadedResource resource = load_resource(common, game, upper, "IDS", lookup);
  // In a game with subraces RACE is parsed wide, for example, but TRIGGER is not.
  bool wide = game.has_subrace && upper != "ACTION" && upper != "TRIGGER";
  IdsTable table = common.timers.time_nested("parsing .ids files", [&] {
    FileContextGuard guard(common.parse, upper + ".IDS");
    return parse_ids_file(common.parse, upper, resource.contents, wide);
  });
  common.out.log_or_print("[%s.IDS] parsed\n", upper.c_str());
  return mine.tables.emplace(upper, std::move(table)).first->second;
}

const IdsTable& IdsCache::get_ids(Common& common, Game& game, const std::string& file) {
  return read(common, game, to_upper_latin1(file), Lookup::Report);
}

const IdsTable* IdsCache::find_ids(Common& common, Game& game, const std::string& file) {
  std::string upper = to_upper_latin1(file);
  GameTables& mine = games_[game.directory];
  if (auto it = mine.tables.find(upper); it != mine.tables.end()) return &it->second;
  if (mine.missing.count(upper)) return nullptr;
  try {
    return &read(common, game, upper, Lookup::Quiet);
  } catch (const NotFound&) {
    // A file the game lacks; an unreadable or malformed one is still an error.
    if (!has_resource(common, game, upper, "IDS")) {
      // Later optional lookups stop at this note; `get_ids` does not consult it and still tries to
      // load.
      mine.missing.insert(upper);
      return nullptr;
    }
    // The resource exists, so the failure is passed on and not noted as an absence.
    throw;
  }
}

const IdsTable& get_ids(Common& common, IdsCache& cache, Game& game, const std::string& file) {
  return cache.get_ids(common, game, file);
}

// `file` goes on in the caller's spelling; only the cache key is upper-cased.
const IdsEntry& ids_entry_of_number(Common& common, IdsCache& cache, Game& game,
                                    const std::string& file, int32_t number) {
  return entry_of_number(cache.get_ids(common, game, file), file, number);
}

std::vector<const IdsEntry*> ids_entries_of_number(Common& common, IdsCache& cache, Game& game,
                                                   const std::string& file, int32_t number) {
  return cache.get_ids(common, game, file).find_all_number(number);
}

const IdsEntry& ids_entry_of_symbol(Common& common, IdsCache& cache, Game& game,
                                    const std::string& file, const std::string& symbol) {
  return entry_of_symbol(cache.get_ids(common, game, file), file, symbol);
}

int32_t ids_number_of_symbol(Common& common, IdsCache& cache, Game& game, const std::string& file,
                             const std::string& symbol) {
  return ids_entry_of_symbol(common, cache, game, file, symbol).number;
}

std::string ids_symbol_of_number(Common& common, IdsCache& cache, Game& game,
                                 const std::string& file, int32_t number) {
  return symbol_of_number(cache.get_ids(common, game, file), number);
}

}  // namespace vexmoor
