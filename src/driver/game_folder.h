// File names inside a game installation.
//
// The games were made for a file system that ignores letter case, and real
// installations mix cases ("Override", "BALDUR.INI", "Data/AREA2700.bif").
// A look-up takes the exact name when it exists, else the entry whose name
// matches without regard to case, else the exact name (so a file that does
// not exist yet is created under the name asked for). The name must be a
// plain entry name (`join_under`): one with a separator or ".." fails and
// never reaches outside the folder.
#pragma once

#include <string>
#include <string_view>

#include "gamefiles/folder_lookup.h"

namespace vexmoor {

// With the caller's cached listings, for walks over many names.
std::string path_in_game_folder(FolderLookup& folders, const std::string& folder,
                                std::string_view name);
// One look-up, listing the folder only when the exact name is missing.
std::string path_in_game_folder(const std::string& folder, std::string_view name);

}  // namespace vexmoor
