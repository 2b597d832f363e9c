// The view of a run that rule code works with.
//
// The driver builds one from its own run state and passes it by reference:
// the common services, both games with their variants and identifier
// caches, the queue of new Target strings, the rule state, and the
// dispatcher (through `ResourceConverter`, so rule code never depends on
// the driver). Tests build one over fixture installations.
#pragma once

#include <string>

#include "common/common.h"
#include "dialogue/new_strings.h"
#include "gamefiles/game.h"
#include "gamefiles/game_variant.h"
#include "rules/resource_converter.h"
#include "rules/rule_state.h"
#include "scripts/ids_cache.h"

namespace vexmoor {

struct RulesContext {
  Common& common;
  GameSet& games;  // the Source and Target installations
  GameVariant source_variant;
  GameVariant target_variant;
  IdsCache& ids;  // the identifier files of both games
  NewStrings& new_strings;  // strings to append to the Target tables
  RuleState& rules;
  // The dispatcher; nullptr where no conversion may be asked for.
  ResourceConverter* converter = nullptr;

  Game& source() { return games.source; }
  Game& target() { return games.target; }
  RuleTable& rule_table() { return rules.rule_table; }
  // Through the dispatcher; fails when there is none.
  std::string convert_resource(const std::string& name, const std::string& type);
};

}  // namespace vexmoor
