// Creatures for tests and benchmarks, built from a few lines:
//
//   Bytes cre = BgCreature().set_u8(0x273, 2).item("SW1H01", 9).memorize("SPWI304").bytes();
//
// `BgCreature` lays out a CRE V1.0 the way the games do: the 0x2D4-byte
// header, the memorised spells, the 80-byte item-slot table (every slot
// empty unless an item is put in it) and the item entries. `charbase`
// makes an IWD2 template creature (CRE V2.2) whose header is followed by
// stale tables, so a writer that keeps more than the header shows it.
// `add_bg2_creature_tables` and `add_iwd2_creature_tables` give a pair of
// fixture games the identifier files and tables the BG2-to-IWD2 path reads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/bytes.h"
#include "support/fixture_game.h"

namespace vexmoor::testing {

class BgCreature {
 public:
  BgCreature();

  BgCreature& set_u8(size_t offset, uint32_t value);
  BgCreature& set_u16(size_t offset, uint32_t value);
  BgCreature& set_u32(size_t offset, uint32_t value);
  BgCreature& set_text(size_t offset, const std::string& text);  // written as is
  // An item entry; `slot` (0 to 37) is pointed at it unless it is -1.
  BgCreature& item(const std::string& name, int slot, uint32_t flags = 0, uint16_t charges = 0);
  // A raw value of the item-slot table.
  BgCreature& slot_value(int slot, uint16_t value);
  BgCreature& memorize(const std::string& spell);

  // The file; the section offsets and counts are set here.
  Bytes bytes() const;

 private:
  Bytes header_;
  std::vector<uint16_t> slots_;
  std::vector<Bytes> items_;
  std::vector<std::string> memorized_;
};

inline constexpr size_t kCharbaseHeader = 0x62E;

// "CRE V2.2", the header marked with 0xEE bytes where the writer must put
// its own values, byte 0x33 = 1, and `stale_tail` bytes of 0xAB after it.
Bytes charbase(size_t stale_tail = 700);

// Source BG2 files: CLASS, KIT, RACE, GENERAL, EA, GENDER, SPECIFIC,
// ALIGNMNT, ANIMATE and SRCSLOT (BG2 slot n is the symbol SLOTn).
void add_bg2_creature_tables(FixtureGame& source);
// Target IWD2 files: CLASS, the same identifier files (ALIGN for ALIGNMNT,
// TARGSLOT giving SLOTn the number of the IWD2 slot of that kind: weapons
// 9/11/13/15, quivers from 17, cloak 21, quick items from 22, inventory
// from 25, magic weapon 49), the eight spell-limit tables (wizard level 1:
// one level-1 spell; level 5: 4/2/1) and CHARBASE.
void add_iwd2_creature_tables(FixtureGame& target);

}  // namespace vexmoor::testing
