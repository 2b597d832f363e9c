// The start-up checks of the two installations, run while the key "target"
// is applied and, without stopping anything, by `vexmoor --init`.
//
// The complete-installation check looks at the Source: a BG1 Source must
// hold the archive only a full install copies to the hard disk; a BG2 Source
// must have every archive its index names, in the game folder or in a CD
// folder its settings files name. The patch-level check looks at the
// Target's BGMain.exe and applies to a BG2 Target only: IWD2 has no such
// executable and no patch this program knows.
#pragma once

#include <string>

#include "gamefiles/game.h"
#include "gamefiles/game_variant.h"

namespace vexmoor {

// The message of a failed complete-installation check, "" when it passes.
// `source` is the loaded Source game (its index and CD folders).
std::string full_install_problem(GameVariant source_variant, const std::string& source_directory,
                                 Game& source);

// The message of a failed patch-level check (the patch addresses), "" when
// it passes or the Target is not BG2. `target_directory` holds BGMain.exe.
std::string patch_level_problem(GameVariant target_variant, const std::string& target_directory);

}  // namespace vexmoor
