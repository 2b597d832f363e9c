/*
 * Assembles creature files in memory and gives two fixture games matching text tables. The builder
 * keeps header, slot words, item entries and spell names apart, and `bytes` joins them, so section
 * offsets follow from the length reached so far. The setters patch the header in place and return
 * the builder for chaining. The two table functions are meant as a pair: a source number leads to
 * a symbol, and the same symbol leads to the target's own number.
 */
#include "support/creature_fixture.h"

#include <stdexcept>

namespace vexmoor::testing {

namespace {

// The first section starts right after the header, so later offsets build on this size. With two
// spells of 12 bytes each, the slot table starts at 0x2D4 + 24 = 0x2EC and the items at 0x2EC + 80
// = 0x33C.
constexpr size_t kHeaderSize = 0x2D4;
constexpr size_t kSlotWords = 40;

// Stores the low byte first and drops bits above `width` bytes: 0x1234 in two bytes becomes 34 12,
// and 0x1FF in one byte becomes FF. A field that would end past `data` throws before anything is
// written, so the buffer keeps its size.
void put(Bytes& data, size_t offset, uint64_t value, int width) {
  if (offset + static_cast<size_t>(width) > data.size()) throw std::out_of_range("fixture field");
  for (int i = 0; i < width; ++i)
    data[offset + static_cast<size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

Bytes word16(uint32_t v) { Bytes b(2, '\0'); put(b, 0, v, 2); return b; }
Bytes word32(uint32_t v) { Bytes b(4, '\0'); put(b, 0, v, 4); return b; }
// A shorter name is padded with zeros, a longer one is cut, and one of exactly eight characters
// has no terminator.
Bytes name8(const std::string& name) {
  Bytes b = name.substr(0, 8);
  b.resize(8, '\0');
  return b;
}

}  // namespace

BgCreature::BgCreature() : header_(kHeaderSize, '\0'), slots_(kSlotWords, 0xFFFF) {
  header_.replace(0, 8, "CRE V1.0");
  // Words 38 and 39 follow the 38 item positions and are not indices of item entries, so they need
  // values other than the empty marker 0xFFFF.
  slots_[38] = 1000;  // selected weapon: fist
  slots_[39] = 0;
}

BgCreature& BgCreature::set_u8(size_t offset, uint32_t value) {
  put(header_, offset, value, 1);
  return *this;
}
BgCreature& BgCreature::set_u16(size_t offset, uint32_t value) {
  put(header_, offset, value, 2);
  return *this;
}
BgCreature& BgCreature::set_u32(size_t offset, uint32_t value) {
  put(header_, offset, value, 4);
  return *this;
}

// Adds no terminator or padding: a shorter text leaves the old bytes behind it, and one longer
// than its field runs on into the next. The check is against the end of the header only.
BgCreature& BgCreature::set_text(size_t offset, const std::string& text) {
  if (offset + text.size() > header_.size()) throw std::out_of_range("fixture text");
  header_.replace(offset, text.size(), text);
  return *this;
}

BgCreature& BgCreature::item(const std::string& name, int slot, uint32_t flags, uint16_t charges) {
  Bytes entry = name8(name) + word16(0) + word16(charges) + word16(0) + word16(0) + word32(flags);
  // The index is taken before the entry is appended, so the first item gets 0. A second item put
  // in the same slot redirects the word, while the earlier entry stays in the file.
  if (slot >= 0) slots_.at(static_cast<size_t>(slot)) = static_cast<uint16_t>(items_.size());
  items_.push_back(entry);
  return *this;
}

BgCreature& BgCreature::slot_value(int slot, uint16_t value) {
  slots_.at(static_cast<size_t>(slot)) = value;
  return *this;
}

BgCreature& BgCreature::memorize(const std::string& spell) {
  memorized_.push_back(spell);
  return *this;
}

// Each offset is recorded just before its section is appended, so a `put` and the loop after it
// must stay in that order. The work is done on a copy of the header, which lets a test call this
// repeatedly, and values set earlier at 0x2B0 to 0x2C3 are replaced.
Bytes BgCreature::bytes() const {
  Bytes out = header_;
  put(out, 0x2B0, out.size(), 4);
  put(out, 0x2B4, memorized_.size(), 4);
  for (const std::string& spell : memorized_) out += name8(spell) + word32(1);
  put(out, 0x2B8, out.size(), 4);
  for (uint16_t slot : slots_) out += word16(slot);
  put(out, 0x2BC, out.size(), 4);
  put(out, 0x2C0, items_.size(), 4);
  for (const Bytes& entry : items_) out += entry;
  return out;
}

Bytes charbase(size_t stale_tail) {
  Bytes header(kCharbaseHeader, '\xEE');
  header.replace(0, 8, "CRE V2.2");
  header[0x33] = 1;
  // Stale pointers and counts of the template's own tables.
  put(header, 0x612, kCharbaseHeader + 600, 4);
  // Together with the pointer at 0x612 this describes a table 600 bytes past the header, which
  // lies inside the default tail of 700 bytes but beyond the end when `stale_tail` is 600 or less.
  put(header, 0x61A, 3, 4);
  return header + Bytes(stale_tail, '\xAB');
}

// Numbers here differ from the target's on purpose of the lookup: MAGE is 1 here and 11 there,
// where 1 is BARBARIAN, so a number copied unchanged would select another class. Symbols such as
// FIGHTER_MAGE and WOLFWERE have no target line at all.
void add_bg2_creature_tables(FixtureGame& source) {
  source.add_override("CLASS.IDS",
                      "IDS V1.0\n1 MAGE\n2 FIGHTER\n3 CLERIC\n4 THIEF\n5 BARD\n6 PALADIN\n"
                      "7 FIGHTER_MAGE\n8 FIGHTER_CLERIC\n9 FIGHTER_THIEF\n10 FIGHTER_MAGE_THIEF\n"
                      "11 DRUID\n12 RANGER\n13 MAGE_THIEF\n14 CLERIC_MAGE\n15 CLERIC_THIEF\n"
                      "17 FIGHTER_MAGE_CLERIC\n19 SORCERER\n20 MONK\n77 WOLFWERE\n");
  source.add_override("KIT.IDS", "IDS V1.0\n0x00004000 TRUECLASS\n0x40000020 BARBARIAN\n"
                                 "0x40000001 BERSERKER\n");
  source.add_override("RACE.IDS", "IDS V1.0\n1 HUMAN\n2 ELF\n4 DWARF\n101 DRAGON\n185 GOLEM\n"
                                  "200 MYSTERY\n");
  source.add_override("GENERAL.IDS", "IDS V1.0\n1 HUMANOID\n2 ANIMAL\n4 MONSTER\n");
  source.add_override("EA.IDS", "IDS V1.0\n2 PC\n128 NEUTRAL\n255 ENEMY\n");
  source.add_override("GENDER.IDS", "IDS V1.0\n1 MALE\n2 FEMALE\n");
  source.add_override("SPECIFIC.IDS", "IDS V1.0\n1 GUARD\n");
  source.add_override("ALIGNMNT.IDS",
                      "IDS V1.0\n0x11 LAWFUL_GOOD\n0x22 NEUTRAL\n0x33 CHAOTIC_EVIL\n");
  source.add_override("ANIMATE.IDS", "IDS V1.0\n0x6000 FIGHTER_MALE_HUMAN\n0x7F0D DRAGON_RED\n"
                                     "0x7A00 WOLF\n");
  std::string slots = "IDS V1.0\n";
  for (int n = 0; n < 38; ++n) slots += std::to_string(n) + " SLOT" + std::to_string(n) + "\n";
  source.add_override("SRCSLOT.IDS", slots);
}

void add_iwd2_creature_tables(FixtureGame& target) {
  target.add_override("CLASS.IDS", "IDS V1.0\n1 BARBARIAN\n2 BARD\n3 CLERIC\n4 DRUID\n5 FIGHTER\n"
                                   "6 MONK\n7 PALADIN\n8 RANGER\n9 ROGUE\n10 SORCERER\n11 MAGE\n");
  target.add_override("RACE.IDS", "IDS V1.0\n1 HUMAN\n2 ELF\n4 DWARF\n101 DRAGON\n185 GOLEM\n"
                                  "200 MYSTERY\n");
  target.add_override("GENERAL.IDS", "IDS V1.0\n1 HUMANOID\n2 ANIMAL\n4 MONSTER\n");
  target.add_override("EA.IDS", "IDS V1.0\n2 PC\n128 NEUTRAL\n255 ENEMY\n");
  target.add_override("GENDER.IDS", "IDS V1.0\n1 MALE\n2 FEMALE\n");
  target.add_override("SPECIFIC.IDS", "IDS V1.0\n1 GUARD\n");
  target.add_override("ALIGN.IDS", "IDS V1.0\n0x11 LAWFUL_GOOD\n0x22 NEUTRAL\n0x33 CHAOTIC_EVIL\n");
  target.add_override("ANIMATE.IDS", "IDS V1.0\n0x6000 FIGHTER_MALE_HUMAN\n0x7F0D DRAGON_RED\n"
                                     "0x7A00 Wolf\n");
  // Source slot n is SLOTn; the Target numbers follow IWD2's slot table.
  static const int kTargetSlot[38] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  11, 13, 15,
                                      17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29,
                                      30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 49};
  // Position n of the array supplies the number and n itself the symbol, so source slot 10 becomes
  // "11 SLOT10" and slot 37 becomes "49 SLOT37". Target numbers 10, 12, 14 and 16 get no line.
  std::string slots = "IDS V1.0\n";
  for (int n = 0; n < 38; ++n)
    slots += std::to_string(kTargetSlot[n]) + " SLOT" + std::to_string(n) + "\n";
  target.add_override("TARGSLOT.IDS", slots);
  // Rows are appended as they are, so each must end with a line break. The first value is the
  // row's label: "5 4 2 1 0 ..." reads as level 5 with 4, 2 and 1 in columns 1 to 3.
  auto limits = [](const std::string& rows) { return "2DA V1.0\n0\n  1 2 3 4 5 6 7 8 9\n" + rows; };
  target.add_override("MXSPLWIZ.2DA", limits("1 1 0 0 0 0 0 0 0 0\n5 4 2 1 0 0 0 0 0 0\n"));
  target.add_override("MXSPLSOR.2DA", limits("1 3 0 0 0 0 0 0 0 0\n"));
  target.add_override("MXSPLCLR.2DA", limits("1 1 0 0 0 0 0 0 0 0\n5 3 2 1 0 0 0 0 0 0\n"));
  target.add_override("MXSPLDRD.2DA", limits("1 1 0 0 0 0 0 0 0 0\n"));
  target.add_override("MXSPLBRD.2DA", limits("1 0 0 0 0 0 0 0 0 0\n"));
  target.add_override("MXSPLPAL.2DA", limits("1 0 0 0 0 0 0 0 0 0\n"));
  target.add_override("MXSPLRGR.2DA", limits("1 0 0 0 0 0 0 0 0 0\n"));
  target.add_override("MXSPLBON.2DA", limits("1 0 0 0 0 0 0 0 0 0\n2 0 0 0 0 0 0 0 0 0\n"
                                             "5 0 0 0 0 0 0 0 0 0\n"));
  target.add_override("CHARBASE.CRE", charbase());
}

}  // namespace vexmoor::testing
