// BG2 items, rebuilt for IWD2: categories, effects and the descriptions
// written anew from them.
#include "harness.h"
#include "item_seeds.h"

using namespace vexmoor;

VEXMOOR_FUZZ_SEEDS { return fuzz::item_seeds(); }

VEXMOOR_FUZZ_TARGET(data) { fuzz::convert_in_memory("ITM", data, fuzz::FixedPair::Bg2ToIwd2); }
