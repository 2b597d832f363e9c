/*
 * Decides which known game a folder holds and turns the result into a printable title. The checks
 * go from the folder to its index file and then the executables, and the index is parsed only when
 * the executable still leaves two games possible. A result without a variant carries its reason in
 * why_not, so callers must test variant before using it.
 */
#include "driver/game_detection.h"

#include "common/files.h"
#include "common/latin1.h"
#include "gamefiles/folder_lookup.h"
#include "gamefiles/key_index.h"

namespace vexmoor {

namespace {

constexpr const char* kIndexFile = "chitin.key";
constexpr const char* kIcewindDaleExecutable = "IWD2.exe";
constexpr const char* kBaldursGateExecutable = "BGMain.exe";
// Only BG2 of the two Baldur's Gate games has kits.
constexpr const char* kKitTable = "KIT";
// The expansion's archives: "data\25AmbSnd.bif", "data\25Dialog.bif", ...
constexpr std::string_view kExpansionArchivePrefix = "25";

// The folder's entry of that name in any case, or "" when there is none.
std::string entry_named(const std::string& folder, const char* name) {
  std::string path = path_in_game_folder(folder, name);
  // An empty file counts as absent, and the name returned is the spelling found in the folder, not
  // the one asked for.
  return file_size(path) > 0 ? base_name(path) : "";
}

bool names_expansion_archive(const KeyIndex& key) {
  for (const KeyBiffEntry& archive : key.biffs) {
    std::string name = base_name(archive.file_name);
    // The size test asks for at least one character after the prefix: 25Dialog.bif counts, a bare
    // 25 does not.
    if (name.size() > kExpansionArchivePrefix.size() &&
        name.compare(0, kExpansionArchivePrefix.size(), kExpansionArchivePrefix) == 0)
      return true;
  }
  return false;
}

}  // namespace

DetectedGame recognise_game(Common& common, const std::string& folder) {
  DetectedGame game;
  if (!is_directory(folder)) {
    game.why_not = "there is no such folder";
    return game;
  }
  std::string index = path_in_game_folder(folder, kIndexFile);
  if (file_size(index) <= 0) {
    game.why_not = "it has no chitin.key";
    return game;
  }
  // Tested first, so a folder holding both executables is taken for Icewind Dale II.
  if (!(game.executable = entry_named(folder, kIcewindDaleExecutable)).empty()) {
    game.variant = GameVariant::IWD2;
    return game;
  }
  if ((game.executable = entry_named(folder, kBaldursGateExecutable)).empty()) {
    game.why_not = "it has neither IWD2.exe nor BGMain.exe";
    return game;
  }
  KeyIndex key;
  // An unreadable index becomes a reason instead of an exception; executable stays filled in
  // although variant is empty.
  try {
    key = load_key(common, index, load_file(common.out, index));
  } catch (const std::exception& error) {
    game.why_not = std::string("its chitin.key cannot be read: ") + error.what();
    return game;
  }
  if (lookup_resource(key, kKitTable, "IDS") == nullptr) {
    game.variant = GameVariant::BG1;
  } else {
    game.variant = GameVariant::BG2;
    game.throne_of_bhaal = names_expansion_archive(key);
  }
  return game;
}

std::string game_title(const DetectedGame& game) {
  if (!game.variant) return "an unknown game";
  switch (*game.variant) {
    case GameVariant::BG1:
      return "Baldur's Gate";
    case GameVariant::BG2:
      return game.throne_of_bhaal ? "Baldur's Gate II with Throne of Bhaal"
                                  : "Baldur's Gate II (Shadows of Amn)";
    case GameVariant::IWD2:
      return "Icewind Dale II";
  }
  return "an unknown game";
}

}  // namespace vexmoor
