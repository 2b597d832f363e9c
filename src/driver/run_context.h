// Everything one run of the program owns, from start-up to exit.
//
// The common services, the configuration, both games with their identifier
// files, the queue of new Target strings, the rule state, the conversion
// dispatcher and the conversion bookkeeping live here and are passed by
// reference to the code that needs them; rule code sees the run through
// `rules_context()`. A test builds a fresh one per case.
#pragma once

#include <iosfwd>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "common/common.h"
#include "common/random.h"
#include "dialogue/new_strings.h"
#include "driver/dispatcher.h"
#include "driver/global_config.h"
#include "driver/stop_signals.h"
#include "gamefiles/game.h"
#include "rules/rule_state.h"
#include "rules/rules_context.h"
#include "scripts/ids_cache.h"

namespace vexmoor {

inline constexpr int kProgramVersion = 4;
inline constexpr const char* kLogFileName = "vexmoor.log";

using ResourcePair = std::pair<std::string, std::string>;  // (name, type)

struct RunContext {
  RunContext(std::ostream& console, std::ostream& error_output, std::istream& input,
             std::string term = "")
      : common(console, error_output, input, std::move(term)), dispatcher(*this) {}
  RunContext(const RunContext&) = delete;
  RunContext& operator=(const RunContext&) = delete;

  Common common;
  GlobalConfig config;
  GameSet games;
  IdsCache ids;
  NewStrings new_strings;  // strings to append to the Target tables
  RuleState rules;  // the rule table, side tables, requested conversions, naming
  RandomSource random;  // every random draw of the run, seeded by --seed
  Dispatcher dispatcher;

  // Resources named on the command line, both upper case; empty means the
  // whole campaign.
  std::vector<ResourcePair> specific_files;
  // Converted resources per type.
  std::map<std::string, int> conversion_counts;
  // The signal that asked the run to stop (install_stop_handlers), checked
  // at every resource boundary; nullptr when nothing can stop the run.
  const StopSignal* stop_signal = nullptr;

  // Whether the tileset fix-ups ran as a batch step, so that they run once
  // more after the walk; the fix-up files that found no converted tileset
  // (before the walk, then after it).
  bool tileset_fixups_after_walk = false;
  std::vector<std::string> pending_tileset_fixups;

  // A dry run keeps every write into the games in memory (--dry-run).
  bool dry_run() const { return common.writes.in_memory(); }

  // The view of this run that converters work with.
  ConvertContext convert_context() {
    return ConvertContext{rules_context(), config.convert, random};
  }
  // The view of this run that rule code works with.
  RulesContext rules_context() {
    return RulesContext{common, games, config.source_variant, config.target_variant,
                        ids, new_strings, rules, &dispatcher};
  }
  // convert_resource through the dispatcher.
  std::string convert_resource(const std::string& name, const std::string& type) {
    return dispatcher.convert_resource(name, type);
  }
};

}  // namespace vexmoor
