// Store conversion ("STORV1.0"): the Source store patched in place.
#pragma once

#include <string>
#include <vector>

#include "convert/convert_context.h"
#include "convert/reference_layout.h"

namespace vexmoor {

// Converts Source store `source_name` and saves it as TARGET_NAME.STO. An
// item for sale with a stock below 1 gets a stock of 1. The store is written
// as "STORV9.0" when the Target takes IWD2's formats (store_v90.h).
void convert_store(ConvertContext& ctx, const std::string& target_name,
                   const std::string& source_name);

// The header and the sections of a store with their reference fields, in
// the order the conversion follows them.
const std::vector<ReferenceSection>& store_reference_sections();

}  // namespace vexmoor
