// World map conversion ("WMAPV1.0"): the first map of the Source world map
// patched in place and saved as WORLDMAP.WMP.
//
// Converting the map's areas converts every area it shows, and through
// their references the campaign they reach. Only the map entry at 0x10 is
// converted: the map count and offset of the header are not read, so a
// second map stays as the Source has it.
#pragma once

#include <string>
#include <vector>

#include "convert/convert_context.h"
#include "convert/reference_layout.h"

namespace vexmoor {

// Converts Source world map `source_name`; saved as WORLDMAP.WMP whatever
// the Target name.
void convert_world_map(ConvertContext& ctx, const std::string& target_name,
                       const std::string& source_name);

// The first map entry and its area and link sections, with their reference
// fields, in the order the conversion follows them.
const std::vector<ReferenceSection>& world_map_reference_sections();

}  // namespace vexmoor
