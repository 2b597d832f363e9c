// The two creature converters the dispatcher calls for "CRE": BG1 creatures
// patched in place for BG2 (both CRE V1.0), and BG2 creatures rebuilt as
// IWD2 creatures (CRE V2.2) through the creature record.
#pragma once

#include <string>

#include "convert/convert_context.h"

namespace vexmoor {

// Writes TARGET_NAME.CRE for the BG1 creature `source_name`.
void convert_creature_from_bg1(ConvertContext& ctx, const std::string& target_name,
                               const std::string& source_name);

// Writes TARGET_NAME.CRE for the BG2 creature `source_name` when the Target
// is IWD2; for any other Target it checks the file and writes nothing.
void convert_creature_from_bg2(ConvertContext& ctx, const std::string& target_name,
                               const std::string& source_name);

}  // namespace vexmoor
