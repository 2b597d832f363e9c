// Spells, converted from BG1 to BG2: casting effects and abilities.
#include "harness.h"
#include "support/item_fixture.h"

using namespace vexmoor;

// The first spell has two abilities of which only the first carries an effect, so one file covers
// both a filled and an empty effect list. The second seed is a spell with nothing set.
VEXMOOR_FUZZ_SEEDS {
  using namespace vexmoor::testing;
  FixtureSpell spell;
  spell.identified_name = 1;
  spell.description = 2;
  spell.casting_sound = "CAS_M01";
  spell.icon = "SPWI112B";
  spell.casting_effects.push_back({.opcode = 17, .parameter1 = 8});
  spell.abilities.push_back({.use_icon = "SPWI112B"});
  spell.abilities[0].effects.push_back({.opcode = 12, .parameter1 = 1, .resource = "WOLF"});
  spell.abilities.push_back({});
  return {spell.bytes(), FixtureSpell().bytes()};
}

VEXMOOR_FUZZ_TARGET(data) { fuzz::convert_in_memory("SPL", data); }
