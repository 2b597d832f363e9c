/*
 * Carries out the two undo commands. Each takes its folders from the parsed configuration, gathers
 * what it needs, refuses with status 1 if something is missing, and only then changes files.
 * Restoring loads the record of earlier installs into the run context and leaves the copying to
 * restore_source. Uninstalling builds a list of backup and target pairs, copies them back, then
 * reconciles the override folder against its backup and the record of added files. That record is
 * deleted last, so an uninstall that fails midway can still tell added files apart when run again.
 */
#include "driver/undo.h"

#include <filesystem>
#include <unordered_map>
#include <unordered_set>
#include <variant>

#include "common/error.h"
#include "common/files.h"
#include "common/latin1.h"
#include "driver/run_context.h"
#include "driver/settings_files.h"
#include "driver/source_override.h"
#include "gamefiles/folder_lookup.h"
#include "gamefiles/game_variant.h"
#include "rules/naming.h"

namespace vexmoor {

namespace {

// The folder of the program's own backups (settings files, executable).
constexpr const char* kProgramBackups = "vexmoor/backup";

// Leaves by throwing, so code after a call never runs. Call it only before the first change,
// because the message promises that nothing was changed.
[[noreturn]] void refuse(Output& out, const std::string& message) {
  out.log_and_print("%s\nNothing was changed.\n", message.c_str());
  throw ExitRequest(1);
}

// A Target file in the current directory under the installation's spelling.
std::string target_file(const std::string& name) {
  // An installation holding "Dialog.TLK" gives that spelling for "dialog.tlk", so the copy
  // overwrites the existing file instead of making a second one beside it. With no match the name
  // is used as given.
  return base_name(path_in_game_folder(".", name));
}

// Upper-cased entry name -> the path of each non-empty regular file.
std::unordered_map<std::string, std::string> files_by_name(const std::string& folder) {
  std::unordered_map<std::string, std::string> files;
  for (const std::string& entry : list_directory(folder)) {
    if (!is_plain_file_name(entry)) continue;
    std::string path = join_under(folder, entry);
    // An empty file counts as absent: an empty backup is not put back, and an empty file in the
    // override folder does not stop its backup from being restored. If two names differ only in
    // case, emplace keeps the first one met.
    if (file_size(path) > 0) files.emplace(to_upper_ascii(entry), path);
  }
  return files;
}

struct Restoration {
  std::string backup;  // the copy to put back
  std::string target;  // where it goes
};

void put_back_file(RunContext& ctx, const Restoration& file) {
  copy_file(ctx.common, file.backup, file.target);
  ctx.common.out.log_and_print("Restored %s from %s\n", file.target.c_str(), file.backup.c_str());
}

// Works from snapshots taken before the first change, in two passes: the files present now, then
// the backups with no counterpart. With A.ITM and B.ITM backed up, and a changed A.ITM and a
// recorded C.ITM present, the first pass puts A.ITM back and removes C.ITM, and the second brings
// back B.ITM.
void uninstall_override(RunContext& ctx, const std::string& backup_override) {
  Output& out = ctx.common.out;
  std::string override_folder = target_file("override");
  std::unordered_set<std::string> added = recorded_target_additions(kTargetAdditionsRecord);
  std::unordered_map<std::string, std::string> backed_up = files_by_name(backup_override);
  std::unordered_map<std::string, std::string> present = files_by_name(override_folder);
  for (const auto& [key, path] : present) {
    auto backup = backed_up.find(key);
    if (added.count(key)) {
      // A run made it, even if a first backup taken later in that run holds it.
      if (!remove_file(path)) throw Failure("cannot remove " + path);
      out.log_and_print("Removed %s (added by a run)\n", path.c_str());
    } else if (backup != backed_up.end()) {
      // Only files whose contents differ are copied. The target is the path found on disk, so its
      // present spelling is kept even where the backup's differs.
      if (load_file(out, backup->second) != load_file(out, path))
        put_back_file(ctx, {backup->second, path});
    } else {
      out.log_and_print("Kept %s: neither backed up nor added by a run\n", path.c_str());
    }
  }
  for (const auto& [key, path] : backed_up) {
    // Present files were settled above. An added file must stay away even when the backup folder
    // holds a copy of it.
    if (present.count(key) || added.count(key)) continue;
    put_back_file(ctx, {path, join_under(override_folder, base_name(path))});
  }
}

}  // namespace

std::string configured_value(const std::vector<Rule>& configuration, const std::string& key) {
  // Entries with no value or several are skipped and do not clear an earlier one: "a", then "b c",
  // then nothing more yields "a".
  std::string value;
  for (const Rule& entry : configuration)
    if (const auto* list = std::get_if<ListRule>(&entry);
        list && list->key == key && list->values.size() == 1)
      value = list->values[0];
  return value;
}

void restore_command(RunContext& ctx, const std::vector<Rule>& configuration) {
  Output& out = ctx.common.out;
  out.log_and_print("\n*** Restoring the Source ***\n");
  std::string source = configured_value(configuration, "source");
  if (source.empty())
    refuse(out, "Cannot restore: the configuration names no Source folder (key \"source\").");
  ctx.config.source_directory = source;
  if (!earlier_run_left_files()) {
    out.log_and_print("Nothing to restore: no earlier run left files in the BG1 override folder.\n");
    return;
  }
  // This process has installed nothing itself, so the check for missing originals and the restore
  // have nothing to work on until the record is loaded.
  adopt_recorded_installs(ctx);
  std::vector<std::string> missing = missing_saved_originals(ctx.config.source_override);
  if (!missing.empty()) {
    std::string message;
    for (const std::string& saved : missing)
      message += "Cannot restore: the saved original " + saved + " is missing.\n";
    // refuse adds its own line break, so the last one is dropped.
    message.pop_back();
    refuse(out, message);
  }
  restore_source(ctx, RestoreReport::EveryFile);
  // restore_source can return with files still installed; the exit status then reports the
  // incomplete restore.
  if (ctx.config.source_override.anything_installed()) {
    out.log_and_print("Some files could not be put back; they stay recorded for the next try.\n");
    throw ExitRequest(1);
  }
  out.log_and_print("The BG1 override folder is restored.\n");
}

void uninstall_command(RunContext& ctx, const std::vector<Rule>& configuration) {
  Output& out = ctx.common.out;
  out.log_and_print("\n*** Uninstalling from the Target ***\n");
  std::string target = configured_value(configuration, "target");
  // With the error code, a failed query does not throw but gives an empty path, which matches no
  // configured Target and is refused below. Without a configured Target the current directory is
  // accepted as it is.
  std::error_code ec;
  std::string here = std::filesystem::current_path(ec).string();
  if (!target.empty() && target != here)
    refuse(out, "Cannot uninstall: run it in the Target folder " + target + ".");
  std::string backup = configured_value(configuration, "backup.files.in");
  if (backup.empty())
    refuse(out, "Cannot uninstall: the configuration names no backup folder (key "
                "\"backup.files.in\").");

  // Every backup is checked before anything changes.
  std::vector<Restoration> files;
  std::string missing;
  // Only collects: a usable backup joins the list, while a missing or empty one adds a line to the
  // message, so one refusal names every gap.
  auto need = [&](const std::string& name, const std::string& copy) {
    if (file_size(copy) > 0)
      files.push_back({copy, target_file(name)});
    else
      missing += "Cannot uninstall: no backup of " + name + " (looked for " + copy + ").\n";
  };
  need("dialog.tlk", join_under(backup, "dialog.tlk"));
  // The second talk file is optional, so its backup is demanded only when the Target has a
  // non-empty one now.
  if (file_size(target_file("dialogf.tlk")) > 0)
    need("dialogf.tlk", join_under(backup, "dialogf.tlk"));
  need("chitin.key", join_under(backup, "chitin.key"));
  // The settings file of the configured Target; an IWD2 Target that had
  // none was not changed and has no backup to put back.
  GameVariant variant = GameVariant::BG2;
  std::string configured_variant = configured_value(configuration, "target.variant");
  if (!configured_variant.empty()) variant = variant_of_text(configured_variant);
  const TargetSettingsFile& settings = target_settings_file(variant);
  std::string settings_backup = join_under(kProgramBackups, settings.backup_name);
  if (settings.required || file_size(settings_backup) > 0) need(settings.name, settings_backup);
  std::string executable = join_under(kProgramBackups, "bgmain.exe");
  // Only a run that patched the executable saved it first.
  if (file_size(executable) > 0) files.push_back({executable, target_file(kExecutableName)});
  // Only the folder itself must exist. An empty one passes, and then no override file counts as
  // backed up.
  std::string backup_override = join_under(backup, "override");
  if (!is_directory(backup_override))
    missing += "Cannot uninstall: no backup of the override folder (looked for " +
               backup_override + ").\n";
  if (!missing.empty()) {
    missing.pop_back();
    refuse(out, missing);
  }

  // Changes start here, after the last refusal. Backups are copied, not moved, so they remain for
  // another attempt if a copy fails.
  for (const Restoration& file : files) put_back_file(ctx, file);
  uninstall_override(ctx, backup_override);
  remove_file(kTargetAdditionsRecord);
  out.log_and_print("The Target is back as its first backups hold it.\n");
}

}  // namespace vexmoor
