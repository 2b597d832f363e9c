// What the configuration keys need from the games, the rules and the
// strings: loading the two games, the Target's string tables, the rule
// loader and the converters a key runs. Kept in one place so the keys read
// as the configuration describes them.
#pragma once

#include <cstdint>
#include <string>

#include "gamefiles/tlk.h"

namespace vexmoor {

struct RunContext;

// Key "source": loads the Source game from the directory and makes it the
// current game.
void load_source_game(RunContext& ctx, const std::string& directory);
// Key "target": loads the Target game from the directory; new strings are
// numbered from the size of its main table on.
void load_target_game(RunContext& ctx, const std::string& directory);

// The loaded Target game's directory.
const std::string& target_game_directory(RunContext& ctx);
// Entries of the Target's main string table.
size_t target_string_count(RunContext& ctx);
// One entry of the Target's tables (both, when it has a female table);
// a number outside the table is reported and changes nothing.
void set_target_string(RunContext& ctx, int32_t strref, const TlkEntry& main,
                       const TlkEntry& female);

// Every entry of the translation file put into the Target's tables at its
// number.
void set_translated_target_strings(RunContext& ctx, const std::string& file);

// Key "parse.rules.in": every rule file of the directory into the rule table.
void load_rules_from(RunContext& ctx, const std::string& directory);

// Key "convert.2da.strref", once per table name.
void run_table_strref_step(RunContext& ctx, const std::string& table);

}  // namespace vexmoor
