// BG1 items for BG2: the item keeps its format (ITM V1) and is patched in
// place: strings, icons, the weapon proficiency, the kit usability bytes BG2
// reads, and its effects (their opcodes translated when the data set names
// both games' opcodes; see convert_abilities_and_effects).
#pragma once

#include <string>

#include "convert/convert_context.h"

namespace vexmoor {

// Loads Source item `source_name`, patches it and saves TARGET_NAME.ITM.
// Fails with "not a valid ITM V1 file (wrong sig)", "ITM is too small" or a
// message naming a section that does not fit the file.
void convert_item_from_bg1(ConvertContext& ctx, const std::string& target_name,
                           const std::string& source_name);

}  // namespace vexmoor
