// Area conversion ("AREAV1.0"): the Source area patched in place.
//
// Converting an area follows every reference it holds: its tileset (and the
// images that go with it), the four neighbouring areas, the area script, the
// actors' creatures, dialogues and scripts, the items of containers and the
// floor, the sounds, the animations and the creatures that spawn or
// interrupt a rest. So converting the saved game and the world map reaches
// the whole campaign, each area once (the dispatcher remembers them).
#pragma once

#include <string>
#include <vector>

#include "convert/convert_context.h"
#include "convert/reference_layout.h"

namespace vexmoor {

// Converts Source area `source_name` and saves it as TARGET_NAME.ARE (except
// AR0608, whose references are followed but which is not written), as
// "AREAV9.1" when the Target takes IWD2's formats (area_v91.h).
void convert_area(ConvertContext& ctx, const std::string& target_name,
                  const std::string& source_name);

// The header and every section of an area, with the reference fields that
// the conversion follows, in the order it follows them.
const std::vector<ReferenceSection>& area_reference_sections();

}  // namespace vexmoor
