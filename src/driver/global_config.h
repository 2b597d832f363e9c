// The global configuration record and the application of configuration
// entries.
#pragma once

#include <string>

#include "common/bytes.h"
#include "gamefiles/game_variant.h"

namespace vexmoor {

struct RunContext;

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
};

}  // namespace vexmoor
