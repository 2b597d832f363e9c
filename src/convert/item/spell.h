// Spells, for every pair of games: the spell keeps its format (SPL V1) and
// is patched in place: strings, the casting sound, icons and its effects
// (their opcodes translated where the games number them apart, an effect
// the Target lacks left out; see convert_abilities_and_effects).
#pragma once

#include <string>

#include "convert/convert_context.h"

namespace vexmoor {

// Loads Source spell `source_name`, patches it and saves TARGET_NAME.SPL.
// Fails with "not a valid SPL V1 file (wrong sig)", "SPL is too small" or a
// message naming a section that does not fit the file.
void convert_spell(ConvertContext& ctx, const std::string& target_name,
                   const std::string& source_name);

}  // namespace vexmoor
