// BG2 items, rebuilt for IWD2: categories, effects and the descriptions
// written anew from them.
#include "harness.h"
#include "support/item_fixture.h"

using namespace vexmoor;

namespace {

vexmoor::testing::FixtureItem sword() {
  using namespace vexmoor::testing;
  FixtureItem item;
  item.category = 20;
  item.identified_name = 1;
  item.unidentified_name = 2;
  item.identified_description = 1;
  item.icon = "ISW1H01";
  item.equipping_effects.push_back({.opcode = 44, .parameter1 = 1});
  item.abilities.push_back({.type = 1, .use_icon = "ISW1H01", .dice_sides = 8, .dice_count = 1});
  item.abilities[0].effects.push_back({.opcode = 12, .parameter1 = 3});
  item.abilities[0].effects.push_back({.opcode = 67, .resource = "WOLF"});
  item.abilities.push_back({.type = 2, .range = 30});
  return item;
}

}  // namespace

VEXMOOR_FUZZ_SEEDS { return {sword().bytes(), vexmoor::testing::FixtureItem().bytes()}; }

VEXMOOR_FUZZ_TARGET(data) { fuzz::convert_in_memory("ITM", data, fuzz::FixedPair::Bg2ToIwd2); }
