// Spell identifier numbers and the resource names they stand for.
//
// Both games number their spells by kind and index: 1xxx priest, 2xxx
// wizard, 3xxx innate, 4xxx class abilities; the resource is the kind's
// prefix followed by the three-digit index.
#pragma once

#include <cstdint>
#include <string>

namespace vexmoor {

// 2104 gives SPWI104; a number outside 1000 to 4999 fails with
// "Spell_to_num_res %d".
std::string spell_resource_of_number(int64_t number);

}  // namespace vexmoor
