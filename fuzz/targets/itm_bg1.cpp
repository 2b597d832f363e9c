// BG1 items, converted for BG2: abilities, effects and descriptions.
#include "harness.h"
#include "item_seeds.h"

using namespace vexmoor;

VEXMOOR_FUZZ_SEEDS { return fuzz::item_seeds(); }

VEXMOOR_FUZZ_TARGET(data) { fuzz::convert_in_memory("ITM", data); }
