// What the configuration keys need from the games, the rules and the
// strings: loading the two games, the language file's strings and the rule
// loader. Kept in one place so the keys read as the configuration
// describes them.
#pragma once

#include <string>

namespace vexmoor {

struct RunContext;

// Key "source": loads the Source game from the directory and makes it the
// current game.
void load_source_game(RunContext& ctx, const std::string& directory);
// Key "target": loads the Target game from the directory; new strings are
// numbered from the size of its main table on.
void load_target_game(RunContext& ctx, const std::string& directory);

// Every entry of the translation file put into the Target's tables at its
// number.
void set_translated_target_strings(RunContext& ctx, const std::string& file);

// Key "parse.rules.in": every rule file of the directory into the rule table.
void load_rules_from(RunContext& ctx, const std::string& directory);

}  // namespace vexmoor
