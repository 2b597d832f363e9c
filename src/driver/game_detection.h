// Which game an installation folder holds, from the files each game ships.
//
// The executable tells Icewind Dale II ("IWD2.exe") from the two Baldur's
// Gate games ("BGMain.exe"); the index (chitin.key) tells those apart: BG2
// lists its kit table KIT.IDS, which BG1 does not have. Throne of Bhaal adds
// archives whose names begin with "25" ("data\25Dialog.bif"), which the index
// of a BG2 with the expansion names. File names are matched without regard
// to case. Nothing in the folder is changed.
#pragma once

#include <optional>
#include <string>

#include "common/common.h"
#include "gamefiles/game_variant.h"

namespace vexmoor {

struct DetectedGame {
  std::optional<GameVariant> variant;  // nullopt: not a game this program knows
  bool throne_of_bhaal = false;        // BG2 with its expansion
  std::string executable;              // as the folder spells it
  std::string why_not;                 // for an unrecognised folder: what is missing
};

DetectedGame recognise_game(Common& common, const std::string& folder);

// "Baldur's Gate", "Baldur's Gate II (Shadows of Amn)", "Baldur's Gate II
// with Throne of Bhaal", "Icewind Dale II".
std::string game_title(const DetectedGame& game);

}  // namespace vexmoor
