// The tileset fix-ups: text files of tile cells whose overlay mask must be
// cleared in converted tilesets, one decimal cell number per line.
//
// The fix-ups run as a step before the campaign is walked, when most
// tilesets are not converted yet; a file whose tileset is missing then is
// remembered and applied once more after the walk.
#pragma once

#include <string>
#include <vector>

#include "convert/convert_context.h"

namespace vexmoor {

inline constexpr const char* kTilesetFixupDirectory = "vexmoor/weds";

// Logs "Fixing up weds...\n" and applies every file of `directory` (folders
// are skipped), each line in order through fix_wed_tile. A file stops at its
// first failing line and the walk goes on with the next file. Returns the
// files that stopped because their tileset was not converted, in walk order.
// A directory that cannot be opened fails.
std::vector<std::string> apply_tileset_fixups(ConvertContext& ctx,
                                              const std::string& directory = kTilesetFixupDirectory);

// Logs "Fixing up weds...\n" again and applies each of `files` as above;
// failures stop that file only. Returns the files whose tileset is still
// missing.
std::vector<std::string> reapply_tileset_fixups(ConvertContext& ctx,
                                                const std::vector<std::string>& files);

}  // namespace vexmoor
