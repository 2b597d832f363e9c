// What the resource readers look up to show values by name: the game's
// identifier symbols and the texts of its strings. A reader given none (the
// check of a converted resource before it is saved) reads every field all
// the same and shows the numbers alone.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "common/common.h"
#include "gamefiles/game.h"
#include "scripts/ids_cache.h"

namespace vexmoor {

struct ReaderNames {
  Common& common;
  Game& game;
  IdsCache ids;

  // The entry for `number` in the first of `files` that the game has and
  // that holds it, or nullptr.
  const IdsEntry* find(std::initializer_list<const char*> files, int64_t number) {
    for (const char* file : files)
      if (const IdsTable* table = ids.find_ids(common, game, file))
        if (const IdsEntry* entry = table->find_number(static_cast<int32_t>(number))) return entry;
    return nullptr;
  }
};

}  // namespace vexmoor
