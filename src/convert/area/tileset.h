// Tileset description conversion ("WED V1.3") and the tile fix-up of a
// converted tileset.
//
// Only the first overlay (the base layer, which always follows the 32-byte
// header) is touched. BG1 marks the cells drawn under its water and lava
// overlays differently from BG2: for those two games the conversion points
// each such cell's secondary tile at the cell itself. Other pairs of games
// keep the tile map as it is.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "common/error.h"
#include "convert/convert_context.h"
#include "convert/reference_layout.h"

namespace vexmoor {

// Converts Source tileset `source_name` and saves it as TARGET_NAME.WED.
void convert_tileset(ConvertContext& ctx, const std::string& target_name,
                     const std::string& source_name);

// The failure of a fix-up whose tileset has not been converted (yet).
class MissingTileset : public Failure {
 public:
  using Failure::Failure;
};

// Clears the overlay mask of tile cell `cell_text` (a number) in the
// converted tileset that `file_path` names (the six characters before its
// last six, upper-cased: ".../AR2600.tiles" names AR2600), read from the
// Target override folder and saved there again. Fails when the text is not
// a number or the cell lies outside the tile map, and with MissingTileset
// when the override folder has no such tileset.
void fix_wed_tile(ConvertContext& ctx, const std::string& cell_text, const std::string& file_path);

// The header of a tileset with its one reference field.
const std::vector<ReferenceSection>& tileset_reference_sections();

}  // namespace vexmoor
