// What script printing and script-source reading need from a game: its
// identifier files, its object layout, and for the explanatory comments its
// resources and main string table.
//
// The printers and parsers take this interface instead of a `Game`, so that
// they stay decoders over text; `GameScripts` (game_scripts.h) binds it to a
// loaded installation and its identifier cache.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "common/bytes.h"
#include "common/output.h"
#include "scripts/ids_table.h"

namespace vexmoor {

class ScriptGame {
 public:
  virtual ~ScriptGame() = default;

  virtual bool has_subrace() const = 0;
  // The identifier file (name without extension, any case); fails as the
  // game's resource loader does when the file is missing.
  virtual const IdsTable& ids(const std::string& file) = 0;
  // The same, but nullptr without any message when the game has no such file.
  virtual const IdsTable* optional_ids(const std::string& file) = 0;
  // The resource read without the loader's not-found report; nullopt when it
  // cannot be read.
  virtual std::optional<Bytes> quiet_resource(const std::string& name, const std::string& type) = 0;
  // The main-table text of the strref on one line ("<Invalid Strref %d>" outside).
  virtual std::string describe_strref_one_line(int32_t strref) = 0;
  virtual Output& out() = 0;
};

// Lookups of the identifier files of a game, failing with
// "[%s] not found in %s.IDS" / "%d not found in %s.IDS" where they fail.
const IdsEntry& ids_entry_of_number(ScriptGame& game, const std::string& file, int32_t number);
std::vector<const IdsEntry*> ids_entries_of_number(ScriptGame& game, const std::string& file,
                                                   int32_t number);
const IdsEntry& ids_entry_of_symbol(ScriptGame& game, const std::string& file,
                                    const std::string& symbol);
int32_t ids_number_of_symbol(ScriptGame& game, const std::string& file, const std::string& symbol);
// The symbol, or the number in decimal when the file has no (non-empty) symbol for it.
std::string ids_symbol_of_number(ScriptGame& game, const std::string& file, int32_t number);

}  // namespace vexmoor
