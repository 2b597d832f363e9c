/*
 * Backs up and rewrites one text settings file in each game's folder. The source and target entry
 * points pick the folder, the file and backup names and a line function, then hand them to a
 * shared routine that loads the text, saves the first backup and writes the rebuilt text back. The
 * line functions get one line without its line break and return a line they don't match as it
 * came. Both have the same signature, so either fits the function pointer, though the target one
 * ignores the directory.
 */
#include "driver/settings_files.h"

#include <algorithm>

#include "common/error.h"
#include "common/files.h"
#include "common/latin1.h"
#include "gamefiles/folder_lookup.h"
#include "driver/global_config.h"
#include "driver/run_context.h"
#include "rules/naming.h"

namespace vexmoor {

namespace {

constexpr const char* kSourceSettingsFileName = "baldur.ini";
constexpr std::string_view kAccelerationKey = "3D Acceleration=";

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && equals_ignoring_case(text.substr(0, prefix.size()), prefix);
}

void rewrite_settings_file(RunContext& ctx, const std::string& directory, const char* file_name,
                           const char* backup_name,
                           std::string (*rewrite_line)(std::string_view, const std::string&)) {
  Output& out = ctx.common.out;
  std::string ini = path_in_game_folder(directory, file_name);
  Bytes text = ctx.common.writes.load(out, ini);
  if (!ctx.dry_run()) {
    // The first backup holds the user's own settings.
    make_directories(kBackupDirectory);
    // The backup is made from the text loaded above and before the write below, so it holds the
    // file as it was before this rewrite.
    write_first_backup(out, join_under(kBackupDirectory, backup_name), text);
  }
  // Reached in a dry run too: only the backup is skipped there, and the load and the write both go
  // through ctx.common.writes.
  ctx.common.writes.write(ini, rewrite_settings_lines(text, rewrite_line, directory));
}

}  // namespace

bool is_recognised_executable_size(int64_t size) {
  return std::find(kRecognisedExecutableSizes.begin(), kRecognisedExecutableSizes.end(), size) !=
         kRecognisedExecutableSizes.end();
}

std::string rewrite_settings_lines(std::string_view text,
                                   std::string (*rewrite_line)(std::string_view, const std::string&),
                                   const std::string& directory) {
  std::string result;
  result.reserve(text.size() + 256);
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = text.size();
    // The gap between "\r" and "\n" is an empty piece, dropped here: "a\r\n\r\nb" becomes
    // "a\nb\n".
    if (end > pos) {
      result += rewrite_line(text.substr(pos, end - pos), directory);
      result += '\n';
    }
    // After a last line without a break, this is one past the end, which ends the loop.
    pos = end + 1;
  }
  return result;
}

std::string source_settings_line(std::string_view line, const std::string& source_directory) {
  // The size test must come first, as it guards line[2].
  bool cd_line = line.size() >= 3 && starts_with_ignoring_case(line, "CD") && line[2] >= '1' &&
                 line[2] <= '6';
  if (!cd_line) return std::string(line);
  // The old value is dropped and the key keeps its letter case: "cd2:=E:\" with directory "C:\BG"
  // becomes "cd2:=C:\BG\".
  return std::string(line.substr(0, 3)) + ":=" + source_directory + "\\";
}

std::string target_settings_line(std::string_view line, const std::string&) {
  if (!starts_with_ignoring_case(line, kAccelerationKey)) return std::string(line);
  return std::string(kAccelerationKey) + "0";
}

void rewrite_source_settings(RunContext& ctx) {
  ctx.common.out.log_and_print("Parsing baldur.ini in BG1 directory...\n");
  rewrite_settings_file(ctx, ctx.config.source_directory, kSourceSettingsFileName, "BG1baldur.ini",
                        source_settings_line);
}

const TargetSettingsFile& target_settings_file(GameVariant target_variant) {
  static const TargetSettingsFile kBaldursGate{"baldur.ini", "BG2baldur.ini",
                                               "Parsing baldur.ini in BGII directory...\n", true};
  static const TargetSettingsFile kIcewindDale{"icewind2.ini", "IWD2icewind2.ini",
                                               "Parsing icewind2.ini in IWD2 directory...\n", false};
  // Every variant other than IWD2 gets the "baldur.ini" entry. Both entries are static, so the
  // returned reference stays valid.
  return target_variant == GameVariant::IWD2 ? kIcewindDale : kBaldursGate;
}

void rewrite_target_settings(RunContext& ctx) {
  const TargetSettingsFile& settings = target_settings_file(ctx.config.target_variant);
  const std::string& directory = ctx.config.target_directory;
  // An empty optional file counts as missing too. A required file skips this test and goes
  // straight to the load.
  if (!settings.required && file_size(path_in_game_folder(directory, settings.name)) <= 0) {
    // The game writes the file on its first start; without it there is
    // nothing to turn off.
    ctx.common.out.log_only("No %s in %s: the Target's settings are left as they are.\n",
                            settings.name, directory.c_str());
    return;
  }
  ctx.common.out.log_and_print("%s", settings.message);
  rewrite_settings_file(ctx, directory, settings.name, settings.backup_name, target_settings_line);
}

}  // namespace vexmoor
