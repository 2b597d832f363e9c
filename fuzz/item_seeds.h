// The seeds shared by the item targets: a sword with equipping effects and
// two abilities, and an empty item.
#pragma once

#include <vector>

#include "harness.h"
#include "support/item_fixture.h"

namespace vexmoor::fuzz {

inline std::vector<Bytes> item_seeds() {
  using namespace vexmoor::testing;
  FixtureItem sword;
  sword.category = 20;
  sword.identified_name = 1;
  sword.unidentified_name = 2;
  sword.identified_description = 1;
  sword.icon = "ISW1H01";
  sword.equipping_effects.push_back({.opcode = 44, .parameter1 = 1});
  sword.abilities.push_back({.type = 1, .use_icon = "ISW1H01", .dice_sides = 8, .dice_count = 1});
  sword.abilities[0].effects.push_back({.opcode = 12, .parameter1 = 3});
  sword.abilities[0].effects.push_back({.opcode = 67, .resource = "WOLF"});
  sword.abilities.push_back({.type = 2, .range = 30});
  return {sword.bytes(), FixtureItem().bytes()};
}

}  // namespace vexmoor::fuzz
