// Synthetic installations of the real games, carrying the files that game
// detection and the start-up checks read: the executable by name, the index
// with the archives it names (BG2's kit table, Throne of Bhaal's "25"
// archives, BG1's area2700.bif), the string table and the settings file.
//
//   FixtureGame g = installation(InstalledGame::Bg2WithThrone);
//   g.add_biff_file("data\\Items.bif", "SW1H01", "ITM", sword);
//   write_installation(g, InstalledGame::Bg2WithThrone, dir / "bg2");
#pragma once

#include <string>

#include "support/fixture_game.h"

namespace vexmoor::testing {

enum class InstalledGame { Bg1, Bg2, Bg2WithThrone, Iwd2 };

// The game's files, for a test to add to.
FixtureGame installation(InstalledGame game);
// Writes the installation and its executable: a patched BGMain.exe (of a
// recognised size, written sparse) for BG2, a small one for BG1, IWD2.exe
// for IWD2. Returns `directory`.
std::string write_installation(const FixtureGame& files, InstalledGame game,
                               const std::string& directory);

}  // namespace vexmoor::testing
