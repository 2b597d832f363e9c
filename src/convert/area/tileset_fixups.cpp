#include "convert/area/tileset_fixups.h"

#include <exception>

#include "common/files.h"
#include "convert/area/tileset.h"
#include "rules/game_tables.h"

namespace vexmoor {

namespace {

// Runs every line of the file through fix_wed_tile; true when the file
// stopped because its tileset is missing. Any other failure is passed on.
bool apply_fixup_file(ConvertContext& ctx, const std::string& path) {
  Bytes text = load_file(ctx.out(), path);
  try {
    for (std::string_view line : split_table_lines(text)) {
      // Lines of blanks count as empty lines.
      if (line.find_first_not_of(" \t") == std::string_view::npos) continue;
      fix_wed_tile(ctx, std::string(line), path);
    }
  } catch (const MissingTileset&) {
    return true;
  }
  return false;
}

}  // namespace

std::vector<std::string> apply_tileset_fixups(ConvertContext& ctx, const std::string& directory) {
  ctx.out().log_and_print("Fixing up weds...\n");
  std::vector<std::string> missing;
  for_each_file_in(directory, [&](const std::string& path) {
    if (is_directory(path)) return;
    if (apply_fixup_file(ctx, path)) missing.push_back(path);
  });
  return missing;
}

std::vector<std::string> reapply_tileset_fixups(ConvertContext& ctx,
                                                const std::vector<std::string>& files) {
  ctx.out().log_and_print("Fixing up weds...\n");
  std::vector<std::string> missing;
  for (const std::string& path : files) {
    try {
      if (apply_fixup_file(ctx, path)) missing.push_back(path);
    } catch (const std::exception&) {
      // As in the first walk: a failing file stops, the others go on.
    }
  }
  return missing;
}

}  // namespace vexmoor
