// The two games' settings files and the Target patch-level check, run while
// the configuration keys "source" and "target" are applied.
//
// Each "baldur.ini" is backed up under "vexmoor/backup/" and rewritten line
// by line: the Source's CD lines are pointed at the Source directory (so the
// Source game finds every archive on the hard disk), and the Target's 3D
// acceleration is turned off. The patch-level check recognises the patched
// BGMain.exe builds by their exact size and sends the user to the patches
// otherwise.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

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
// Key "target": the same for the Target "baldur.ini".
void rewrite_target_settings(RunContext& ctx);

// Key "target": nothing when the current directory's BGMain.exe has a
// recognised size; otherwise the patch addresses, "Press ENTER" and exit 1.
void check_target_patch_level(RunContext& ctx);

}  // namespace vexmoor
