// The global configuration record and the application of configuration
// entries.
//
// The configuration file is a list of rule-language entries applied one after
// the other; many act at once (they load a game, ask the start-up questions,
// read the rule files, copy or delete files), so their order in the file
// matters: "source" before "target", both before the keys that use a loaded
// game and before "parse.rules.in".
#pragma once

#include <functional>
#include <string>

#include "common/bytes.h"
#include "driver/source_override.h"
#include "gamefiles/game_variant.h"
#include "rules/rule_file.h"

namespace vexmoor {

struct RunContext;

// The user's answers to the start-up questions, fixed for the rest of the run.
struct StartupAnswers {
  bool keep_rare_sounds = false;  // read by the creature converter
  bool install_kits = false;
  bool kits_declined = false;
};

struct GlobalConfig {
  GameVariant source_variant = GameVariant::BG1;
  GameVariant target_variant = GameVariant::BG2;
  std::string source_directory;
  std::string target_directory;
  std::string premade_npc_directory;
  Bytes random_spawn_creature;  // kept only
  Bytes bringer_creature;       // kept only
  std::string blank_script;     // kept only
  std::string translation_directory;  // kept only
  // The source and target games themselves live in the run context's game set.

  StartupAnswers answers;
  // What the run installed into the Source override, for the restore.
  SourceOverrideRecord source_override;
};

// Applies one entry of the configuration file. An unknown key, an entry of
// the wrong form or with the wrong number of values prints
// "ERROR: unknown global configuration [%s]\n" and ends the program with
// status 1.
void apply_configuration_entry(RunContext& ctx, const Rule& entry);

// Calls `action` with directory + "/" + name for every entry of the
// directory in listing order ("." and ".." and names that are not plain file
// names are passed over). A failure of `action` skips that entry. A directory
// that cannot be opened fails with "cannot open directory <directory>".
void for_each_file_in(const std::string& directory,
                      const std::function<void(const std::string& path)>& action);

// The end of a failed start-up check, after its message: "Press ENTER" on the
// console only, one line of input (none is needed at the end of input), and
// exit status 1.
[[noreturn]] void stop_at_startup_check(RunContext& ctx);

}  // namespace vexmoor
