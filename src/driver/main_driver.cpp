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
//
// Whatever stops the run (an error or a request to end the program), it
// leaves both games whole: when Target resources were saved, the string
// tables and the index they refer to are still written, and when files were
// installed into the Source override, the Source is put back.
#include "driver/main_driver.h"

#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <optional>
#include <exception>
#include <iterator>
#include <ostream>

#include "common/error.h"
#include "common/files.h"
#include "common/format.h"
#include "common/latin1.h"
#include "common/options.h"
#include "gamefiles/folder_lookup.h"
#include "driver/batch_steps.h"
#include "driver/closing_report.h"
#include "driver/data_location.h"
#include "driver/global_config.h"
#include "driver/init_command.h"
#include "driver/run_context.h"
#include "driver/source_override.h"
#include "driver/stop_signals.h"
#include "driver/undo.h"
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
// The program's name as the user runs it.
constexpr const char* kProgramName = "vexmoor";
constexpr const char* kUsage =
    "\nusage: Vexmoor [options] [specific-resource-files-to-convert]\n\nOptions:\n";
constexpr int kStoppedByError = 3;

struct CommandLine {
  std::string configuration;
  bool restore = false;    // --restore: put the Source back, convert nothing
  bool uninstall = false;  // --uninstall: put the Target back, convert nothing
  bool dry_run = false;    // --dry-run: convert, writing nothing into the games
  std::optional<std::string> init;  // --init FOLDER: set up vexmoor/ here, convert nothing
};

// Command line: --cfg and the specific resources, last word first.
CommandLine read_command_line(RunContext& ctx, const std::vector<std::string>& args) {
  CommandLine line;
  bool quiet = false;
  line.configuration = default_configuration_file(args.empty() ? std::string() : args.front());
  std::vector<OptionSpec> table = {
      {"--cfg", OptionString{[&](const std::string& file) { line.configuration = file; }},
       "X\tread global configuration from file X"},
      {"--seed", OptionInt{[&](int64_t seed) { ctx.random.reseed(static_cast<uint32_t>(seed)); }},
       "N\tseed the random draws with N (default " + std::to_string(kDefaultSeed) +
           "): the same seed gives the same output"},
      {"--quiet", OptionSet{&quiet},
       "\tno progress line and no informational lines on the console (the log keeps them)"},
      {"--restore", OptionSet{&line.restore},
       "\tput the Source back from what an interrupted run left, and convert nothing"},
      {"--uninstall", OptionSet{&line.uninstall},
       "\tput the Target back from its first backups, and convert nothing"},
      {"--dry-run", OptionSet{&line.dry_run},
       "\tconvert in memory and write nothing into either game (only the log and the error "
       "files)"},
      {"--init", OptionString{[&](const std::string& folder) { line.init = folder; }},
       "FOLDER\tset up vexmoor/ in this folder (the Target game's) for the Source game in "
       "FOLDER, and convert nothing"},
  };
  parse_options(ctx.common, args, table,
                [&](const std::string& word) {
                  auto [name, type] = split_resource_name(to_upper_latin1(word));
                  ctx.specific_files.insert(ctx.specific_files.begin(), {name, type});
                  ctx.games.user_named.insert(user_resource_key(name, type));
                },
                kUsage);
  Output& out = ctx.common.out;
  if (line.dry_run && (line.restore || line.uninstall || line.init)) {
    // These commands convert nothing; what they write or put back is no trial.
    out.write_error_output(option_error_message(
        args.empty() ? "(?)" : args.front(),
        OptionMessage{
            "--dry-run converts in memory; --init, --restore and --uninstall convert nothing"}));
    print_usage(ctx.common, table, kUsage);
    throw ExitRequest(2);
  }
  // Before the configuration: its first entries already write.
  if (line.dry_run) ctx.common.writes.keep_in_memory();
  out.set_quiet(quiet);
  if (wants_progress(quiet, out.error_output_is_terminal(), ctx.common.term)) out.enable_progress();
  return line;
}

// The games' folders are listed once and trusted (gamefiles/folder_lookup.h):
// after the steps that copy, install and delete files by paths of their own,
// the listings are read again. A listing read while files wait to be written
// would miss them, so they are written first.
void forget_folder_listings(RunContext& ctx) {
  ctx.common.writes.wait_for_writes();
  ctx.games.source.folders.clear();
  ctx.games.target.folders.clear();
}

void apply_configuration(RunContext& ctx, const std::vector<Rule>& entries) {
  for (const Rule& entry : entries) {
    apply_configuration_entry(ctx, entry);
    forget_folder_listings(ctx);
  }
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
    run_bg1_to_bg2_steps(ctx);
  } else if (source == GameVariant::BG2 && target == GameVariant::IWD2) {
    RulesContext rules = ctx.rules_context();
    list_spawn_groups(rules);
    load_interdialogue_rules(rules);
    if (!ctx.dry_run()) make_directories("Sounds/A_NPC");  // an existing folder is fine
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
  fix_up_tilesets_after_walk(ctx);
}

// A Target file in the current directory under the spelling the
// installation gave it ("CHITIN.KEY"), so the game's own file is replaced
// rather than joined by a second one in another case.
std::string target_file(const char* name) {
  return base_name(path_in_game_folder(".", name));
}

// The tables and the index are written whole to a temporary file and
// renamed over the old ones, so an interrupted run leaves them readable.
void write_dialog(RunContext& ctx) {
  Common& common = ctx.common;
  Game& target = ctx.games.target;
  const auto& queued = ctx.new_strings.queued_new_strings();
  if (!queued.empty()) append_strings(common, target, queued);
  if (target.dialog_modified) {
    std::string file = target_file("dialog.tlk");
    common.backups.backup_if_needed(common.out, file);
    save_tlk(common, file, target.dialog);
  }
}

void write_female_dialog(RunContext& ctx) {
  Common& common = ctx.common;
  Game& target = ctx.games.target;
  if (target.dialogf && target.dialogf_modified) {
    std::string file = target_file("dialogf.tlk");
    common.backups.backup_if_needed(common.out, file);
    save_tlk(common, file, *target.dialogf);
  }
}

void write_index(RunContext& ctx) {
  RulesContext rules = ctx.rules_context();
  KeyIndex index = build_target_index(rules);
  save_key(ctx.common, index, target_file("chitin.key"));
}

// The run's record of Target names, for the inspect tool's diff: in the
// Target's data folder, written whole like the tables. Nothing takes it for
// an original, and the next run writes it again, so it is not synced. A dry
// run keeps it in memory with the files it names.
void write_name_record(RunContext& ctx) {
  const std::string record = kNameRecordPath;
  if (!ctx.dry_run()) make_directories(record.substr(0, record.rfind('/')));
  ctx.common.writes.write(record, ctx.rules.name_record.text(), Durability::Unsynced);
}

struct TargetFileStep {
  const char* label;  // the timed section
  void (*write)(RunContext& ctx);
};

constexpr TargetFileStep kTargetFileSteps[] = {
    {"DIALOG.TLK", write_dialog},
    {"DIALOGF.TLK", write_female_dialog},
    {"CHITIN.KEY", write_index},
    {"NAMES.TSV", write_name_record},
};
constexpr size_t kTargetFileStepCount = std::size(kTargetFileSteps);

// How far the run got with its last steps. A run stopped by an error
// finishes them from there; a step already begun is not begun again (the
// strings it appended would be appended twice).
struct FinishProgress {
  size_t target_steps_begun = 0;
  bool restore_begun = false;
};

void write_target_files(RunContext& ctx, FinishProgress& progress) {
  while (progress.target_steps_begun < kTargetFileStepCount) {
    const TargetFileStep& step = kTargetFileSteps[progress.target_steps_begun++];
    ctx.common.timers.time_section(step.label, [&] { step.write(ctx); });
  }
}

void run_steps(RunContext& ctx, const std::vector<std::string>& args, FinishProgress& progress) {
  Output& out = ctx.common.out;
  out.open_log(kLogFileName, args);
  out.log_and_print("\t\tVexmoor (Beta v%d)\n\n", kProgramVersion);
  CommandLine line = read_command_line(ctx, args);

  if (line.init) {
    init_command(ctx, *line.init, program_file(args.empty() ? std::string() : args.front()));
    return;
  }

  out.log_and_print("\n*** Reading Global Configuration ***\n");
  std::vector<Rule> entries;
  try {
    entries = parse_rule_file(ctx.common, line.configuration);
  } catch (const Failure& failure) {
    // A first run has no configuration yet: say how to make one.
    if (line.configuration != default_configuration_file(kProgramName) ||
        file_exists(line.configuration))
      throw;
    throw Failure(std::string(failure.what()) + "\n" + kMakeConfigurationHint);
  }
  out.parse_errors_to_console = false;
  if (line.restore || line.uninstall) {
    // The undo commands read the configuration's folders and apply nothing.
    progress.restore_begun = true;
    if (line.restore) restore_command(ctx, entries);
    if (line.uninstall) uninstall_command(ctx, entries);
    return;
  }
  apply_configuration(ctx, entries);
  check_stop(ctx.stop_signal);

  fix_source_area_names(ctx);
  {
    RulesContext rules = ctx.rules_context();
    load_spell_rules(rules);
  }
  out.log_and_print("\n*** Converting ***\n\n");
  // The converted resources are written while the next ones are converted.
  ctx.common.writes.write_in_background();
  run_batch_steps(ctx);
  forget_folder_listings(ctx);
  check_stop(ctx.stop_signal);
  convert_resources(ctx);
  ctx.common.writes.finish_background_writes();
  // The last boundary: once the Target files are begun the run completes.
  check_stop(ctx.stop_signal);
  write_target_files(ctx, progress);
  progress.restore_begun = true;
  restore_source(ctx);
}

// A failure of a finishing step after the run stopped: reported, and the
// next step still runs; the error that stopped the run stays the one the
// run ends with.
template <class Step>
void finish_step_after_stop(RunContext& ctx, const char* what, Step&& step) {
  try {
    step();
  } catch (const ExitRequest&) {
    // Its message is out already; the other steps still run.
  } catch (const StopRequest&) {
    // Nothing here checks for a stop; the finish goes on regardless.
  } catch (const std::exception& error) {
    ctx.common.out.log_and_print("\nERROR: %s after the run stopped: %s\n", what, error.what());
  }
}

// After whatever stopped the run: the Target files that its saved resources
// refer to (so every strref and link of a saved file resolves), then the
// Source is put back, when anything was installed into it.
void finish_stopped_run(RunContext& ctx, FinishProgress& progress) {
  // The files handed over before the stop are written first.
  finish_step_after_stop(ctx, "writing the converted files",
                         [&] { ctx.common.writes.finish_background_writes(); });
  if (ctx.games.target.saved_override_files > 0) {
    while (progress.target_steps_begun < kTargetFileStepCount) {
      const TargetFileStep& step = kTargetFileSteps[progress.target_steps_begun++];
      std::string what = std::string("writing ") + step.label;
      finish_step_after_stop(ctx, what.c_str(), [&] {
        ctx.common.timers.time_section(step.label, [&] { step.write(ctx); });
      });
    }
  }
  if (!progress.restore_begun && ctx.config.source_override.anything_installed()) {
    progress.restore_begun = true;
    finish_step_after_stop(ctx, "restoring the Source", [&] { restore_source(ctx); });
  }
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
  if (ctx.dry_run()) {
    const WriteLayer& writes = ctx.common.writes;
    out.log_only("Dry run: %zu files, %llu bytes kept in memory\n", writes.file_count(),
                 static_cast<unsigned long long>(writes.byte_count()));
    out.log_and_print("Dry run: nothing was written into the Target\n");
  }
  print_closing_report(ctx, ctx.config.rules_directory);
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
  std::optional<int> exit_status;  // an "end the program with status N"
  std::optional<std::string> error;  // the error that stopped the run
  FinishProgress progress;
  ctx.common.timers.time_section("main", [&] {
    try {
      run_steps(ctx, args, progress);
      return;
    } catch (const ExitRequest& request) {
      exit_status = request.status();
    } catch (const StopRequest& stop) {
      error = format("the run was stopped by %s", stop_signal_name(stop.signal_number()));
    } catch (const std::exception& failure) {
      error = failure.what();
      // A signal ends a wait for an answer with an error of its own.
      if (ctx.stop_signal != nullptr && *ctx.stop_signal != 0)
        error = format("the run was stopped by %s (%s)", stop_signal_name(*ctx.stop_signal),
                       failure.what());
    }
    finish_stopped_run(ctx, progress);
  });
  if (exit_status) {
    ctx.common.out.close_log();
    return *exit_status;
  }
  if (error) ctx.common.out.log_and_print("\nERROR: %s\n", error->c_str());
  finish(ctx);
  if (!error) return 0;
  if (ctx.stop_signal != nullptr && *ctx.stop_signal != 0) return 128 + *ctx.stop_signal;
  return kStoppedByError;
}

int run_vexmoor(const std::vector<std::string>& args, std::ostream& console,
                std::ostream& error_output, std::istream& input) {
  const char* term = std::getenv("TERM");
  RunContext ctx(console, error_output, input, term ? term : "");
  ctx.common.out.set_error_output_is_terminal(::isatty(STDERR_FILENO) == 1);
  ctx.common.out.set_console_buffered(::isatty(STDOUT_FILENO) != 1);
  ctx.stop_signal = &install_stop_handlers();
  return run_program(ctx, args);
}

}  // namespace vexmoor
