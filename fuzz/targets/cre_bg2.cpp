// BG2 creatures, rebuilt for IWD2 in the Target's template creature:
// class, kit, race, alignment, animation, colours, spells and equipment.
#include "harness.h"
#include "support/creature_fixture.h"

using namespace vexmoor;

VEXMOOR_FUZZ_SEEDS {
  using namespace vexmoor::testing;
  // An unarmed fighter with wild colours, so that every random draw of a
  // creature happens, and a mage with spells and a weapon.
  BgCreature fighter;
  fighter.set_u8(0x273, 2).set_u8(0x234, 12).set_u8(0x272, 1).set_u8(0x271, 1)
      .set_u16(0x28, 0x6000).set_u16(0x24, 30).set_u16(0x26, 30)
      .set_u8(0x2C, 200).set_u8(0x2F, 140).set_u8(0x32, 150)
      .set_text(0x280, "KILLED_GUARD").set_text(0x2CC, "GUARDD").set_text(0x268, "DPLAYER")
      .item("HELM01", 0);
  BgCreature mage;
  mage.set_u8(0x273, 1).set_u8(0x234, 5).set_u8(0x272, 2).set_u8(0x271, 4)
      .set_u16(0x28, 0x6000).set_u32(0x244, 0x40000001).set_u8(0x27B, 0x22)
      .item("STAF01", 10).item("POTN08", 18, 0, 2).memorize("SPWI112").memorize("SPWI304");
  return {fighter.bytes(), mage.bytes()};
}

VEXMOOR_FUZZ_TARGET(data) { fuzz::convert_in_memory("CRE", data, fuzz::FixedPair::Bg2ToIwd2); }
