/*
 * Builds the messages for two start-up checks on the installed games, where an empty string means
 * the check passed or doesn't apply. Nothing is printed or stopped here, so callers must test the
 * returned text and act on it. Both checks go by file sizes or the game's index and don't read the
 * contents of the files they measure.
 */
#include "driver/startup_checks.h"

#include "common/files.h"
#include "common/format.h"
#include "driver/settings_files.h"
#include "gamefiles/folder_lookup.h"

namespace vexmoor {

namespace {

// A file only a complete installation of BG1 has on the hard disk.
constexpr const char* kFullInstallFolder = "data";
constexpr const char* kFullInstallArchive = "area2700.bif";

}  // namespace

std::string full_install_problem(GameVariant source_variant, const std::string& source_directory,
                                 Game& source) {
  if (source_variant == GameVariant::BG1) {
    std::string data = path_in_game_folder(source_directory, kFullInstallFolder);
    // A zero-length archive fails like an absent one.
    if (file_size(path_in_game_folder(data, kFullInstallArchive)) > 0) return "";
    return "You did not make a full install of Baldur's Gate!\n\n"
           "Uninstall then re-install BG with a full install and try again.\n\n";
  }
  if (source_variant != GameVariant::BG2) return "";
  // Only the first missing archive is named, so another may turn up on the next try.
  std::optional<std::string> missing = first_missing_archive(source);
  if (!missing) return "";
  return format(
      "Your Baldur's Gate II installation is not complete: its index names the archive %s, "
      "which is neither in %s nor in a CD folder of its settings.\n\n"
      "Install the game in full (or copy the archive there from its CD) and try again.\n\n",
      missing->c_str(), source_directory.c_str());
}

std::string patch_level_problem(GameVariant target_variant, const std::string& target_directory) {
  if (target_variant != GameVariant::BG2) return "";
  // The size must match a listed build exactly; one byte more or less gives the patch message.
  if (is_recognised_executable_size(
          file_size(path_in_game_folder(target_directory, kExecutableName))))
    return "";
  std::string text = "You haven't patched your game yet!\n\n"
                     "Here are the URL's to the various patches for SoA or SoA + ToB.\n\n";
  // The headings rely on the order of kPatchDownloads: entries 0 and 1 fall under the first, 2 and
  // 3 under the second. Reordering the array means changing these index tests.
  for (size_t i = 0; i < kPatchDownloads.size(); ++i) {
    if (i == 0) text += "SoA Only:\n\n";
    if (i == 2) text += "SoA + ToB:\n\n";
    const PatchDownload& patch = kPatchDownloads[i];
    // Each pair of addresses ends with an empty line, except the last.
    text += std::string(patch.label) + kPatchHost + patch.path + (i == 1 ? "\n\n" : "\n");
  }
  return text;
}

}  // namespace vexmoor
