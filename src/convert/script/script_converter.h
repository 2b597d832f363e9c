// The script converter: a Source compiled script (BCS) becomes a Target
// compiled script, block by block, with the blocks the Target engine needs
// in front: in IWD2 a guard that idles during cutscenes, a reset block for
// each global timer the script waits on, and for a joinable character's
// script the three blocks that keep its dialogue and death variable right.
#pragma once

#include <string>

#include "convert/convert_context.h"

namespace vexmoor {

// Converts Source script `source_name` into Target script `target_name` in
// the Target override. Any failure after the load is reported
// ("FAILED: %s: %s\n" in "BCS") and passed on.
void convert_script(ConvertContext& ctx, const std::string& target_name,
                    const std::string& source_name);

}  // namespace vexmoor
