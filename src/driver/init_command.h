// `vexmoor --init SOURCE_FOLDER`, run in the Target game's folder: sets up
// the program's data folder `vexmoor/` for the two installed games.
//
// Both folders are recognised (game_detection.h); the pair must be one of
// the two directions (BG1 into BG2, BG2 into IWD2) and the Target folder must
// not have a `vexmoor/` yet. Then the matching data set is copied into
// `vexmoor/` with both game folders filled into its configuration, the
// start-up checks run without changing anything, what is missing is printed
// with how to fix it, and the command to run next ends the output. No game
// file is changed. A refusal prints "Cannot set up Vexmoor: ..." and ends the
// program with status 1, nothing written.
#pragma once

#include <string>

namespace vexmoor {

struct RunContext;

// The Target is the current folder. `program` is the program's own file,
// whose data sets are found next to it or under the install prefix
// (data_location.h).
void init_command(RunContext& ctx, const std::string& source_folder, const std::string& program);

// The marks of the configuration templates that --init fills in.
inline constexpr const char* kSourceFolderMark = "@SOURCE_FOLDER@";
inline constexpr const char* kTargetFolderMark = "@TARGET_FOLDER@";

// The line a run adds when the configuration file does not exist.
inline constexpr const char* kMakeConfigurationHint =
    "To make one, run `vexmoor --init SOURCE_FOLDER` in the Target game's folder, SOURCE_FOLDER "
    "being the Source game's folder.";

}  // namespace vexmoor
