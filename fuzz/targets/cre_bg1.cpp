// BG1 creatures, converted for BG2: strings, sounds, scripts and items.
#include "harness.h"
#include "support/creature_fixture.h"

using namespace vexmoor;

// The 4-byte writes at 0xA4 + 4 * 9 = 0xC8 and 0xA4 + 4 * 32 = 0x124 fill entries 9 and 32 of a
// table that begins at 0xA4. The second seed is a creature left at its defaults.
VEXMOOR_FUZZ_SEEDS {
  using namespace vexmoor::testing;
  BgCreature guard;
  guard.set_u32(0x08, 1).set_u32(0x0C, 0).set_u32(0x14, 41).set_u16(0x28, 0x7101)
      .set_text(0x34, "GUARDS").set_text(0x3C, "PORTRAIT")
      .set_u32(0xA4 + 4 * 9, 1).set_u32(0xA4 + 4 * 32, 2)
      .set_text(0x248, "DPLAYER").set_text(0x268, "GDEFAULT")
      .set_text(0x280, "KILLED_Guard").set_text(0x2CC, "GUARDD")
      .item("SWORD1", 9).item("ARMOR", 1).item("LOOSE", -1).memorize("SPWI112");
  return {guard.bytes(), BgCreature().bytes()};
}

VEXMOOR_FUZZ_TARGET(data) { fuzz::convert_in_memory("CRE", data); }
