#include "convert/area/tileset.h"

#include "common/files.h"
#include "common/format.h"
#include "common/latin1.h"
#include "common/parse_context.h"
#include "convert/readback.h"
#include "convert/resource_patcher.h"
#include "gamefiles/folder_lookup.h"
#include "rules/naming.h"

namespace vexmoor {

namespace {

constexpr const char* kTilesetSignature = "WED V1.3";
// The first overlay, right after the header.
constexpr size_t kWidth = 0x20, kHeight = 0x22;
constexpr size_t kTiles = 0x24;
constexpr size_t kTileMapOffset = 0x30;
constexpr size_t kHeaderExtent = 0x34;
constexpr size_t kCellSize = 10;
constexpr size_t kSecondaryTile = 0x04, kOverlayMask = 0x06;

// The fix-up file's name ends in six characters (".tiles") after the
// tileset's six.
constexpr size_t kNameFromEnd = 12, kNameLength = 6;

uint64_t cell_count(const BytePatcher& tileset) {
  return uint64_t{tileset.u16(kWidth)} * tileset.u16(kHeight);
}

// The tile map of the first overlay, one cell at a time.
void for_each_cell(ResourcePatcher& tileset,
                   const std::function<void(ResourcePatcher&, size_t)>& visit) {
  tileset.for_each_at("tile map", tileset.u32(kTileMapOffset), cell_count(tileset), kCellSize,
                      visit);
}

// A cell that BG2 draws under an overlay must name itself as its secondary
// tile; BG1 leaves that index as it is.
void fix_overlay_cells(ResourcePatcher& tileset) {
  for_each_cell(tileset, [](ResourcePatcher& cell, size_t index) {
    if (cell.u16(kOverlayMask) != 0) cell.set_u16(kSecondaryTile, index);
  });
}

std::string trimmed(std::string_view text) {
  size_t begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string_view::npos) return "";
  size_t end = text.find_last_not_of(" \t\r\n");
  return std::string(text.substr(begin, end - begin + 1));
}

}  // namespace

const std::vector<ReferenceSection>& tileset_reference_sections() {
  static const std::vector<ReferenceSection> sections = {
      {"overlay", SectionPlacement::Header, 0, 0, 0, kHeaderExtent, {{kTiles, "TIS", "tileset"}}}};
  return sections;
}

void convert_tileset(ConvertContext& ctx, const std::string& target_name,
                     const std::string& source_name) {
  Bytes data = load_source_resource(ctx.rules, source_name, "WED");
  ResourcePatcher tileset(ctx, data, to_upper_latin1(source_name) + ".WED");
  check_signature(tileset, kTilesetSignature, "not a valid WED 1.3 file (wrong sig)");
  check_sections(tileset, tileset_reference_sections());
  if (ctx.source_variant() == GameVariant::BG1 && ctx.target_variant() == GameVariant::BG2)
    fix_overlay_cells(tileset);
  tileset.resref(kTiles, "TIS");
  save_converted_resource(ctx, target_name, "WED", data);
}

void fix_wed_tile(ConvertContext& ctx, const std::string& cell_text, const std::string& file_path) {
  std::optional<int64_t> cell = integer_literal(trimmed(cell_text));
  if (!cell) throw Failure(file_path + ": [" + cell_text + "] is not a tile number");
  if (file_path.size() < kNameFromEnd)
    throw Failure(file_path + ": the file name does not name a tileset");
  std::string name =
      to_upper_latin1(file_path.substr(file_path.size() - kNameFromEnd, kNameLength));

  Game& target = ctx.target();
  std::string folder = path_in_game_folder(target.folders, target.directory, "override");
  std::string path = path_in_game_folder(target.folders, folder, name + ".wed");
  // As the run wrote it (on a dry run, in memory).
  const WriteLayer& writes = ctx.common().writes;
  Bytes data;
  try {
    data = writes.load(ctx.out(), path);
  } catch (const Failure& failure) {
    if (!writes.exists(path)) throw MissingTileset(failure.what());
    throw;
  }

  ResourcePatcher tileset(ctx, data, name + ".WED");
  check_sections(tileset, tileset_reference_sections());
  uint64_t cells = cell_count(tileset);
  if (*cell < 0 || static_cast<uint64_t>(*cell) >= cells)
    throw Failure(format("%s.WED: tile cell %lld is outside 0 to %lld (%s)", name.c_str(),
                         static_cast<long long>(*cell), static_cast<long long>(cells) - 1,
                         file_path.c_str()));
  uint64_t map = tileset.u32(kTileMapOffset);
  tileset.check_section("tile map", map, cells, kCellSize);
  BytePatcher entry = tileset.sub(map + kCellSize * static_cast<uint64_t>(*cell), kCellSize);
  entry.set_u16(kOverlayMask, 0);
  // Saved over the file it was read from, whatever the case of its name.
  auto [disk_name, disk_type] = split_resource_name(base_name(path));
  save_converted_resource(ctx, disk_name, disk_type, data);
}

}  // namespace vexmoor
