// The two games' settings files, rewritten while
// the configuration keys "source" and "target" are applied.
//
// Each settings file ("baldur.ini"; "icewind2.ini" for an IWD2 Target) is
// backed up under "vexmoor/backup/" and rewritten line by line: the Source's
// CD lines are pointed at the Source directory (so the Source game finds
// every archive on the hard disk), and the Target's 3D acceleration is
// turned off. The patched BGMain.exe builds are recognised by their exact
// size (the patch-level check itself is in startup_checks.h).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "gamefiles/game_variant.h"

namespace vexmoor {

struct RunContext;

inline constexpr const char* kBackupDirectory = "vexmoor/backup";
inline constexpr const char* kExecutableName = "BGMain.exe";

// The BGMain.exe builds the conversion knows, by exact size in bytes.
inline constexpr std::array<int64_t, 3> kRecognisedExecutableSizes = {7417902, 7839790, 7843886};
bool is_recognised_executable_size(int64_t size);

// Where the official patches are downloaded. A packager who mirrors them
// changes the host here; the paths and the messages stay as they are.
inline constexpr const char* kPatchHost = "ftp://ftp.interplay.com";

struct PatchDownload {
  const char* label;  // printed before the address
  const char* path;   // on kPatchHost
};

// In the order the messages list them: Shadows of Amn alone (English,
// international), then with Throne of Bhaal (English, international).
inline constexpr std::array<PatchDownload, 4> kPatchDownloads = {{
    {"US/UK version:\n", "/pub/patches/bg2soapatcheng.exe"},
    {"International versions:\n", "/pub/patches/bg2soapatcheur.exe"},
    {"US/UK version:\n", "/pub/patches/bg2tob_26498_eng.exe"},
    {"International versions:\n", "/pub/patches/bg2tob_26498_eur.exe"},
}};

// The settings text with every line passed through `rewrite_line`. Lines are
// split at runs of carriage returns and line feeds (empty lines vanish) and
// each written line ends with "\n".
std::string rewrite_settings_lines(std::string_view text,
                                   std::string (*rewrite_line)(std::string_view line,
                                                               const std::string& directory),
                                   const std::string& directory);

// "CD1".."CD6" lines (any case) become their first three characters, ":=",
// the directory and a backslash.
std::string source_settings_line(std::string_view line, const std::string& source_directory);
// A "3D Acceleration=" line (any case) becomes "3D Acceleration=0".
std::string target_settings_line(std::string_view line, const std::string& target_directory);

// Key "source": backs up and rewrites the Source "baldur.ini".
void rewrite_source_settings(RunContext& ctx);
// The Target's settings file: "baldur.ini" for BG2 (required), "icewind2.ini"
// for IWD2 (the game writes it on its first start, so it may be missing).
struct TargetSettingsFile {
  const char* name;
  const char* backup_name;  // under kBackupDirectory
  const char* message;      // printed before the rewrite
  bool required;
};
const TargetSettingsFile& target_settings_file(GameVariant target_variant);

// Key "target": the same for the Target's settings file, turning off 3D
// acceleration where the file has that key (a file without it is written
// back unchanged). A missing file that is not required gets one log line
// and nothing changes.
void rewrite_target_settings(RunContext& ctx);


}  // namespace vexmoor
