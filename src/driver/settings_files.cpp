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

constexpr const char* kSettingsFileName = "baldur.ini";
constexpr std::string_view kAccelerationKey = "3D Acceleration=";

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && equals_ignoring_case(text.substr(0, prefix.size()), prefix);
}

void rewrite_settings_file(RunContext& ctx, const std::string& directory, const char* backup_name,
                           std::string (*rewrite_line)(std::string_view, const std::string&)) {
  Output& out = ctx.common.out;
  std::string ini = path_in_game_folder(directory, kSettingsFileName);
  Bytes text = ctx.common.writes.load(out, ini);
  if (!ctx.dry_run()) {
    // The first backup holds the user's own settings.
    make_directories(kBackupDirectory);
    write_first_backup(out, join_under(kBackupDirectory, backup_name), text);
  }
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
    if (end > pos) {
      result += rewrite_line(text.substr(pos, end - pos), directory);
      result += '\n';
    }
    pos = end + 1;
  }
  return result;
}

std::string source_settings_line(std::string_view line, const std::string& source_directory) {
  bool cd_line = line.size() >= 3 && starts_with_ignoring_case(line, "CD") && line[2] >= '1' &&
                 line[2] <= '6';
  if (!cd_line) return std::string(line);
  return std::string(line.substr(0, 3)) + ":=" + source_directory + "\\";
}

std::string target_settings_line(std::string_view line, const std::string&) {
  if (!starts_with_ignoring_case(line, kAccelerationKey)) return std::string(line);
  return std::string(kAccelerationKey) + "0";
}

void rewrite_source_settings(RunContext& ctx) {
  ctx.common.out.log_and_print("Parsing baldur.ini in BG1 directory...\n");
  rewrite_settings_file(ctx, ctx.config.source_directory, "BG1baldur.ini", source_settings_line);
}

void rewrite_target_settings(RunContext& ctx) {
  ctx.common.out.log_and_print("Parsing baldur.ini in BGII directory...\n");
  rewrite_settings_file(ctx, ctx.config.target_directory, "BG2baldur.ini", target_settings_line);
}

void check_target_patch_level(RunContext& ctx) {
  if (is_recognised_executable_size(file_size(path_in_game_folder(".", kExecutableName)))) return;
  Output& out = ctx.common.out;
  out.log_and_print("You haven't patched your game yet!\n\n");
  out.log_and_print("Here are the URL's to the various patches for SoA or SoA + ToB.\n\n");
  for (size_t i = 0; i < kPatchDownloads.size(); ++i) {
    if (i == 0) out.log_and_print("SoA Only:\n\n");
    if (i == 2) out.log_and_print("SoA + ToB:\n\n");
    const PatchDownload& patch = kPatchDownloads[i];
    // Each pair of addresses ends with an empty line, except the last.
    const char* end = (i == 1) ? "\n\n" : "\n";
    out.log_and_print("%s%s%s%s", patch.label, kPatchHost, patch.path, end);
  }
  stop_at_startup_check(ctx);
}

}  // namespace vexmoor
