// The global configuration record and the application of configuration
// entries.
//
// The configuration file is a list of rule-language entries applied one after
// the other; many act at once (they load a game, ask the start-up questions,
// read the rule files, copy or delete files), so their order in the file
// matters: "source" before "target", both before the keys that use a loaded
// game and before "parse.rules.in".
#pragma once

#include <string>

#include "common/bytes.h"
#include "convert/convert_context.h"
#include "driver/source_override.h"
#include "gamefiles/game_variant.h"
#include "rules/rule_file.h"

namespace vexmoor {

struct RunContext;

// The user's answers to the start-up questions, fixed for the rest of the run.
struct StartupAnswers {
  bool install_kits = false;
  bool kits_declined = false;
};

struct GlobalConfig {
  GameVariant source_variant = GameVariant::BG1;
  GameVariant target_variant = GameVariant::BG2;
  std::string source_directory;
  std::string target_directory;
  ConvertSettings convert;  // what the converters read
  std::string translation_directory;  // kept only
  std::string rules_directory;  // the folder of "parse.rules.in", for the closing report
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

// The end of a failed start-up check, after its message: "Press ENTER" on the
// console only, one line of input (none is needed at the end of input), and
// exit status 1.
[[noreturn]] void stop_at_startup_check(RunContext& ctx);
// Nothing for an empty problem; otherwise its text on the console and in
// the log, then the end of a failed start-up check.
void stop_on_startup_problem(RunContext& ctx, const std::string& problem);

}  // namespace vexmoor
