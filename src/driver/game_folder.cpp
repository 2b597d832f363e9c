/*
 * The exact path is joined before the lookup runs and is the answer when nothing resolves; the
 * shorter overload does the same with listings that last for one call.
 */
#include "driver/game_folder.h"

#include "common/files.h"

namespace vexmoor {

std::string path_in_game_folder(FolderLookup& folders, const std::string& folder,
                                std::string_view name) {
  std::string exact = join_under(folder, name);
  std::optional<std::string> found = folders.resolve(folder, name);
  return found ? *found : exact;
}

std::string path_in_game_folder(const std::string& folder, std::string_view name) {
  FolderLookup folders;
  return path_in_game_folder(folders, folder, name);
}

}  // namespace vexmoor
