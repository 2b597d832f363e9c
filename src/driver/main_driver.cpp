// The driver: start-up, conversion and finishing, in one fixed order.
//
// Start-up opens the log, reads the command line and applies the global
// configuration (which opens both games, asks the questions and loads the
// rules). Conversion fixes the Source area names, runs the batch steps of the
// chosen pair of games, converts the campaign (or the resources named on the
// command line) and writes the Target's string tables and index. Finishing
// prints the summary and the timing report. An error that escapes a step
// stops the remaining steps but not the finishing phase; the exit status is
// then 3, so that callers can tell a failed run from a completed one.
#include "driver/main_driver.h"

#include <cstdlib>
#include <deque>
#include <optional>
#include <exception>
#include <ostream>

#include "common/error.h"
#include "common/files.h"
#include "common/latin1.h"
#include "common/options.h"
#include "gamefiles/folder_lookup.h"
#include "driver/global_config.h"
#include "driver/run_context.h"
#include "driver/source_override.h"
#include "gamefiles/game.h"
#include "gamefiles/key_index.h"
#include "gamefiles/tlk.h"
#include "rules/naming.h"
#include "rules/rule_file.h"
#include "rules/rule_loader.h"
#include "rules/translate_spells.h"

namespace vexmoor {

namespace {

constexpr const char* kConfigurationSearchList[] = {"vexmoor"};
constexpr const char* kNoConfiguration = "no configuration file specified";
constexpr const char* kUsage =
    "\nusage: Vexmoor [options] [specific-resource-files-to-convert]\n\nOptions:\n";
constexpr int kStoppedByError = 3;

// Command line: --cfg and the specific resources, last word first.
std::string read_command_line(RunContext& ctx, const std::vector<std::string>& args) {
  std::string configuration =
      default_configuration_file(args.empty() ? std::string() : args.front());
  std::vector<OptionSpec> table = {
      {"--cfg", OptionString{[&](const std::string& file) { configuration = file; }},
       "X\tread global configuration from file X"},
      {"--seed", OptionInt{[&](int64_t seed) { ctx.random.reseed(static_cast<uint32_t>(seed)); }},
       "N\tseed the random draws with N (default " + std::to_string(kDefaultSeed) +
           "): the same seed gives the same output"},
  };
  parse_options(ctx.common, args, table,
                [&](const std::string& word) {
                  auto [name, type] = split_resource_name(to_upper_latin1(word));
                  ctx.specific_files.insert(ctx.specific_files.begin(), {name, type});
                  ctx.games.user_named.insert(user_resource_key(name, type));
                },
                kUsage);
  return configuration;
}

void apply_configuration(RunContext& ctx, const std::vector<Rule>& entries) {
  for (const Rule& entry : entries) apply_configuration_entry(ctx, entry);
}

// Area numbers follow the order of the Source index, and every later
// reference to an area finds the same name.
void fix_source_area_names(RunContext& ctx) {
  std::optional<uint16_t> area = find_type_of_extension("ARE");
  RulesContext rules = ctx.rules_context();
  for (const KeyResourceEntry& entry : ctx.games.source.key.resources)
    if (entry.type_code == *area) target_name(rules, entry.name, "ARE");
}

void run_batch_steps(RunContext& ctx) {
  const GameVariant source = ctx.config.source_variant;
  const GameVariant target = ctx.config.target_variant;
  if (source == GameVariant::BG1 && target == GameVariant::BG2) {
    // Not built yet: the nine BG1-to-BG2 steps (tables, start-screen image,
    // executable patch, tileset fix-ups, movies, animations, all spells,
    // experience bonus, saved-game backup) need the per-type converters.
  } else if (source == GameVariant::BG2 && target == GameVariant::IWD2) {
    RulesContext rules = ctx.rules_context();
    list_spawn_groups(rules);
    load_interdialogue_rules(rules);
    make_directories("Sounds/A_NPC");  // an existing folder is fine
  }
}

void convert_resources(RunContext& ctx) {
  if (ctx.specific_files.empty()) {
    ctx.convert_resource("BALDUR", "GAM");
    ctx.convert_resource("WORLDMAP", "WMP");
    // Copied: a conversion may read the rules again.
    std::deque<RequestedConversion> requested = ctx.rules.requested_conversions;
    for (const RequestedConversion& pair : requested)
      ctx.dispatcher.convert_requested(pair.name, pair.type, pair.target_name);
  } else {
    std::vector<ResourcePair> specific = ctx.specific_files;
    for (const auto& [name, type] : specific) ctx.convert_resource(name, type);
  }
}

// A Target file in the current directory under the spelling the
// installation gave it ("CHITIN.KEY"), so the game's own file is replaced
// rather than joined by a second one in another case.
std::string target_file(const char* name) {
  return base_name(path_in_game_folder(".", name));
}

// The tables and the index are written whole to a temporary file and
// renamed over the old ones, so an interrupted run leaves them readable.
void write_target_files(RunContext& ctx) {
  Common& common = ctx.common;
  Game& target = ctx.games.target;
  common.timers.time_section("DIALOG.TLK", [&] {
    const auto& queued = ctx.new_strings.queued_new_strings();
    if (!queued.empty()) append_strings(common, target, queued);
    if (target.dialog_modified) {
      std::string file = target_file("dialog.tlk");
      common.backups.backup_if_needed(common.out, file);
      save_tlk(common, file, target.dialog);
    }
  });
  common.timers.time_section("DIALOGF.TLK", [&] {
    if (target.dialogf && target.dialogf_modified) {
      std::string file = target_file("dialogf.tlk");
      common.backups.backup_if_needed(common.out, file);
      save_tlk(common, file, *target.dialogf);
    }
  });
  common.timers.time_section("CHITIN.KEY", [&] {
    RulesContext rules = ctx.rules_context();
    KeyIndex index = build_target_index(rules);
    save_key(common, index, target_file("chitin.key"));
  });
}

void run_steps(RunContext& ctx, const std::vector<std::string>& args) {
  Output& out = ctx.common.out;
  out.open_log(kLogFileName, args);
  out.log_and_print("\t\tVexmoor (Beta v%d)\n\n", kProgramVersion);
  std::string configuration = read_command_line(ctx, args);

  out.log_and_print("\n*** Reading Global Configuration ***\n");
  std::vector<Rule> entries = parse_rule_file(ctx.common, configuration);
  out.parse_errors_to_console = false;
  apply_configuration(ctx, entries);

  fix_source_area_names(ctx);
  {
    RulesContext rules = ctx.rules_context();
    load_spell_rules(rules);
  }
  out.log_and_print("\n*** Converting ***\n\n");
  run_batch_steps(ctx);
  convert_resources(ctx);
  write_target_files(ctx);
  restore_source(ctx);
}

void finish(RunContext& ctx) {
  Output& out = ctx.common.out;
  size_t total = ctx.games.source.key.resources.size();
  if (total != 0) {
    long converted = 0;
    for (const auto& [type, count] : ctx.conversion_counts) {
      out.log_and_print("Converted %s: %d\n", type.c_str(), count);
      converted += count;
    }
    out.log_and_print("Converted %ld/%ld = %ld%%\n", converted, static_cast<long>(total),
                      converted * 100 / static_cast<long>(total));
  }
  const char* heading = "\n\t\tGlintel Timings\n";
  if (std::ostream* log = out.log_stream())
    ctx.common.timers.print_timings(*log, heading);
  else
    ctx.common.timers.print_timings(out.console(), heading);
  out.close_log();
}

}  // namespace

std::string default_configuration_file(const std::string& program_path) {
  std::string name = to_upper_ascii(base_name(program_path));
  size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  for (const char* entry : kConfigurationSearchList)
    if (name.find(to_upper_ascii(entry)) != std::string::npos)
      return std::string(entry) + "/configuration";
  return kNoConfiguration;
}

int run_program(RunContext& ctx, const std::vector<std::string>& args) {
  int status = 0;
  try {
    ctx.common.timers.time_section("main", [&] { run_steps(ctx, args); });
  } catch (const ExitRequest& request) {
    ctx.common.out.close_log();
    return request.status();
  } catch (const std::exception& error) {
    ctx.common.out.log_and_print("\nERROR: %s\n", error.what());
    status = kStoppedByError;
  }
  finish(ctx);
  return status;
}

int run_vexmoor(const std::vector<std::string>& args, std::ostream& console,
                std::ostream& error_output, std::istream& input) {
  const char* term = std::getenv("TERM");
  RunContext ctx(console, error_output, input, term ? term : "");
  return run_program(ctx, args);
}

}  // namespace vexmoor
