// The joinable-character writer: what it writes into the prepared creature,
// what it keeps, the items and slots, and templates it refuses.

#include "convert/creature/npc_creature.h"

#include <gtest/gtest.h>

#include "common/bytes.h"
#include "support/creature_fixture.h"
#include "support/creature_run.h"
#include "support/failure_text.h"

namespace vexmoor {
namespace {

using testing::charbase;
using testing::failure_text;
using testing::kCharbaseHeader;

// Runs write_npc_creature on one fixed record and compares the returned bytes, offset by offset,
// with the template it was given. The template is passed in and the result comes back separately,
// so the first test can check both what changed and what stayed. Items go behind the template's
// old end, while the slot table inside it is rewritten to index them. The second test expects a
// failure text for templates that are too short, wrongly signed or without room for the slot
// table.
constexpr size_t kSlotTable = kCharbaseHeader + 600;  // where charbase() points 0x612

class NpcCreatureTest : public testing::CreatureRunTest {
 protected:
  static CreatureRecord record() {
    CreatureRecord r;
    r.name_strref = 77;
    r.status = 0x800;
    r.colours = {1, 2, 3, 4, 5, 6, 7};
    r.small_portrait = "_IMOENS";
    r.large_portrait = "_IMOENL";
    r.sounds[1] = 501;
    r.scripts = {"DEF", "GEN", "RACE", "CLASS", "OVR"};
    r.ea = 128;
    r.general = 1;
    r.race = 2;
    r.class_number = 3;
    r.specific = 4;
    r.gender = 5;
    r.alignment = 0x22;
    r.death_variable = "imoen_dead";
    r.dialogue = "_IMOENJ";
    r.current_hp = 99;  // not the writer's business
    // The last number is the slot asked for: 9 is claimed twice, 22 once, and 99 lies beyond the
    // 50 slots compared below. The potion's 5 and 8 reappear at +0x0A and +0x10 of its written
    // entry.
    r.items = {{"_SWORD", 0, 0, 0, 0, 9}, {"_POTION", 5, 0, 0, 8, 22}, {"_GEM", 1, 0, 0, 0, 99},
               {"_DAGGER", 0, 0, 0, 0, 9}};
    return r;
  }
};

TEST_F(NpcCreatureTest, WritesWhoTheCharacterIsAndKeepsTheRest) {
  load_bg2_to_iwd2();
  ConvertContext run = convert_context();
  Bytes prepared = charbase(800);
  Bytes out = write_npc_creature(run, "imoen", record(), prepared);

  EXPECT_EQ(read_u32(out, 0x08), 77u);
  EXPECT_EQ(read_u32(out, 0x0C), 77u);
  EXPECT_EQ(read_u32(out, 0x20), 0x800u);
  // A literal turned into Bytes ends at its first zero byte, so the colours here, like the six
  // bytes compared at 0x384, must not contain 0.
  EXPECT_EQ(out.substr(0x2C, 7), Bytes("\x01\x02\x03\x04\x05\x06\x07"));
  EXPECT_EQ(read_resref(out, 0x34), "_IMOENS");
  EXPECT_EQ(read_resref(out, 0x3C), "_IMOENL");
  EXPECT_EQ(read_u32(out, 0xAC), 501u);  // Source sound slot 1
  // The record's scripts run backwards through the file, 8 bytes apart: index 0 is at 0x294, index
  // 4 at 0x294 - 4 * 8 = 0x274.
  const std::vector<std::pair<size_t, std::string>> scripts = {
      {0x294, "DEF"}, {0x28C, "GEN"}, {0x284, "RACE"}, {0x27C, "CLASS"}, {0x274, "OVR"}};
  for (const auto& [offset, name] : scripts) EXPECT_EQ(read_resref(out, offset), name);
  EXPECT_EQ(out.substr(0x384, 6), Bytes("\x80\x01\x02\x03\x04\x05"));
  EXPECT_EQ(read_u8(out, 0x38F), 0x22);
  EXPECT_EQ(read_text_field(out, 0x394, 16), "imoen_dead");
  EXPECT_EQ(read_resref(out, 0x626), "_IMOENJ");

  // Levels, hit points, abilities and everything after the header stay.
  for (size_t offset : {size_t{0x24}, size_t{0x8A}, size_t{0x266}, size_t{0x3BA}})
    EXPECT_EQ(out[offset], prepared[offset]) << std::hex << offset;
  EXPECT_EQ(out.substr(kCharbaseHeader, kSlotTable - kCharbaseHeader),
            prepared.substr(kCharbaseHeader, kSlotTable - kCharbaseHeader));

  // The items follow the template; the slot table points at them.
  ASSERT_EQ(out.size(), prepared.size() + 4 * 20);
  EXPECT_EQ(read_u32(out, 0x616), prepared.size());
  // The count covers items without a slot too: the gem and the second claimant of slot 9 are still
  // written.
  EXPECT_EQ(read_u32(out, 0x61A), 4u);
  const std::vector<std::string> names = {"_SWORD", "_POTION", "_GEM", "_DAGGER"};
  for (size_t i = 0; i < names.size(); ++i)
    EXPECT_EQ(read_resref(out, prepared.size() + 20 * i), names[i]);
  EXPECT_EQ(read_u16(out, prepared.size() + 20 + 0x0A), 5);
  EXPECT_EQ(read_u32(out, prepared.size() + 20 + 0x10), 8u);
  std::vector<uint16_t> slots;
  for (int slot = 0; slot < 50; ++slot) slots.push_back(read_u16(out, kSlotTable + 2 * slot));
  // A slot word holds an item's index, not its offset, and 0xFFFF means empty.
  std::vector<uint16_t> expected(50, 0xFFFF);
  expected[9] = 0;   // the sword, not the dagger after it
  expected[22] = 1;  // the potion; the gem names no slot of IWD2
  EXPECT_EQ(slots, expected);
}

TEST_F(NpcCreatureTest, RefusesTemplatesItCannotWriteInto) {
  load_bg2_to_iwd2();
  ConvertContext run = convert_context();
  Bytes wrong = charbase();
  wrong.replace(0, 8, "CHR V2.2");
  // With nothing behind the header the file ends at 1582, but 0x612 still points to 1582 + 600 =
  // 2182, or 0x886.
  Bytes slots_outside = charbase(0);
  const std::vector<std::pair<Bytes, std::string>> cases = {
      {charbase().substr(0, 0x600),
       "IMOEN.CRE: the template is not a CRE V2.2 file with its 1582-byte header"},
      {wrong, "IMOEN.CRE: the template is not a CRE V2.2 file with its 1582-byte header"},
      {slots_outside,
       "IMOEN.CRE template: field at 0x886 (104 bytes) past the end (size 1582)"},
  };
  for (const auto& [prepared, failure] : cases) {
    // C++17 lambdas cannot capture a structured binding, so the template gets an ordinary
    // reference first.
    const Bytes& with = prepared;
    EXPECT_EQ(failure_text([&] { write_npc_creature(run, "imoen", record(), with); }), failure);
  }
}

}  // namespace
}  // namespace vexmoor
