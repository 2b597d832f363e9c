// Reading items into records and writing ITM V2.0: the order effects are
// taken in, the Target header and offsets, a round trip, damaged items.

#include "convert/item/item_record.h"

#include <gtest/gtest.h>

#include "common/bytes.h"
#include "common/error.h"
#include "support/failure_text.h"
#include "support/item_fixture.h"

namespace vexmoor::testing {
namespace {

// Builds one in-memory item with the fixture, reads it into a record, writes that record as ITM
// V2.0 and checks both results. The expected offsets, sizes and failure messages all follow from
// the layout of sample_item, so changing its ability or effect counts means reworking them. Damage
// is made by cutting or patching the fixture's bytes before they are read.
FixtureEffect effect(uint16_t opcode) {
  FixtureEffect e;
  e.opcode = opcode;
  return e;
}

// The V1 bytes are a 0x72 header, two abilities of 56 bytes and four effects of 48: 114 + 112 +
// 192 = 418. The abilities start at 0x72 and the effect table at 0xE2.
FixtureItem sample_item() {
  FixtureItem item;
  item.unidentified_name = 10;
  item.identified_name = 11;
  item.flags = 6;
  item.category = 20;
  item.usability = 0x80402010;
  item.appearance = "SS";
  item.kit_usability1 = 1;
  item.kit_usability4 = 4;
  item.proficiency = 90;
  item.price = 1500;
  item.stack = 1;
  item.icon = "ISW1H01";
  item.ground_icon = "GSW1H01";
  item.description_icon = "CSW1H01";
  item.lore = 35;
  item.weight = 4;
  item.unidentified_description = 12;
  item.identified_description = 13;
  item.enchantment = 2;
  // Opcodes 1 to 4 run in table order, equipping effect first, so an opcode shows which table
  // entry an effect was read from.
  item.equipping_effects = {effect(1)};
  item.abilities.resize(2);
  item.abilities[0].type = 1;
  item.abilities[0].use_icon = "USW1H01";
  item.abilities[0].dice_count = 1;
  item.abilities[0].dice_sides = 8;
  // A negative value shows that the field is read as signed.
  item.abilities[0].damage_bonus = -1;
  item.abilities[0].armor_marker = 2;
  item.abilities[0].effects = {effect(2), effect(3)};
  item.abilities[1].type = 3;
  item.abilities[1].effects = {effect(4)};
  return item;
}

TEST(ReadItem, FieldsAndEffectsInTableOrder) {
  Bytes bytes = sample_item().bytes();
  // The stored first-effect indices are not used: effects follow in order.
  write_u16(bytes, 0x72 + 0x20, 3);
  // The indices are now 3 and 1 instead of 1 and 3, so a reader that trusted them would give the
  // abilities the wrong effects.
  write_u16(bytes, 0x72 + 56 + 0x20, 1);
  ItemRecord item = read_item(bytes, "SW1H01.ITM");
  EXPECT_EQ(item.flags, 6);
  EXPECT_TRUE(item.two_handed());
  EXPECT_TRUE(item.droppable());
  EXPECT_EQ(item.usability, 0x80402010u);
  EXPECT_EQ(item.appearance, "SS");
  EXPECT_EQ(item.kit_usability4, 4);
  EXPECT_EQ(item.description_icon, "CSW1H01");
  EXPECT_EQ(item.enchantment, 2);
  ASSERT_EQ(item.equipping_effects.size(), 1u);
  EXPECT_EQ(item.equipping_effects[0].opcode, 1);
  ASSERT_EQ(item.abilities.size(), 2u);
  EXPECT_EQ(item.abilities[0].damage_bonus, -1);
  EXPECT_EQ(item.abilities[0].armor_marker, 2);
  ASSERT_EQ(item.abilities[0].effects.size(), 2u);
  EXPECT_EQ(item.abilities[0].effects[0].opcode, 2);
  EXPECT_EQ(item.abilities[0].effects[1].opcode, 3);
  ASSERT_EQ(item.abilities[1].effects.size(), 1u);
  EXPECT_EQ(item.abilities[1].effects[0].opcode, 4);
}

TEST(WriteItemV2, TargetHeaderWithAbilitiesAndEffectsInPlace) {
  Bytes source = sample_item().bytes();
  source[0x72 + 0x2A] = 'P';  // a field the record does not name travels as it was
  ItemRecord item = read_item(source, "SW1H01.ITM");
  Bytes out = write_item_v2(item);
  EXPECT_EQ(out.substr(0, 8), "ITM V2.0");
  // 130 + 112 + 192 = 434 bytes, the 418 of the source plus the 16 zero bytes checked next.
  EXPECT_EQ(out.size(), 0x82u + 2 * 56 + 4 * 48);
  EXPECT_EQ(out.substr(0x72, 16), Bytes(16, '\0'));
  EXPECT_EQ(read_u32(out, 0x64), 0x82u);
  EXPECT_EQ(read_u16(out, 0x68), 2);
  EXPECT_EQ(read_u32(out, 0x6A), 0x82u + 2 * 56);
  EXPECT_EQ(read_u16(out, 0x70), 1);
  // The V1 fields sit where they were, the sections 0x10 further on.
  EXPECT_EQ(out.substr(0x08, 0x5C), source.substr(0x08, 0x5C));
  EXPECT_EQ(out.substr(0x82, 56), source.substr(0x72, 56));
  EXPECT_EQ(out.substr(0x82 + 56, 56), source.substr(0x72 + 56, 56));
  EXPECT_EQ(out.substr(0x82 + 112), source.substr(0x72 + 112));
  // Index 0 belongs to the equipping effect, so ability 0 holds entries 1 and 2 and ability 1
  // starts at 3.
  EXPECT_EQ(read_u16(out, 0x82 + 0x20), 1);
  EXPECT_EQ(read_u16(out, 0x82 + 56 + 0x20), 3);
  // Read back, the Target item writes the same bytes again.
  EXPECT_EQ(write_item_v2(read_item(out, "SW1H01.ITM")), out);
}

TEST(ReadItem, DamagedItemsFailNamingTheItem) {
  Bytes whole = sample_item().bytes();
  // The last effect ends at the file's last byte, so even a cut of one byte must fail.
  for (size_t length = 0; length < whole.size(); ++length)
    EXPECT_THROW(read_item(std::string_view(whole).substr(0, length), "SW1H01.ITM"), Failure)
        << length;
  EXPECT_EQ(failure_text([&] { read_item(whole.substr(0, 0x71), "SW1H01.ITM"); }),
            "ITM is too small");
  Bytes bytes = whole;
  // Ability 1 starts at entry 3, 0xE2 + 3 * 48 = 0x172 (370); two effects would end at 466, past
  // 418.
  write_u16(bytes, 0x72 + 56 + 0x1E, 2);  // the last ability counts one effect too many
  EXPECT_EQ(failure_text([&] { read_item(bytes, "SW1H01.ITM"); }),
            "SW1H01.ITM: section effects of ability 1 (2 entries of 48 bytes at 0x172) does not "
            "fit the file (418 bytes)");
  // In 32 bits 0xFFFFFFF0 + 48 wraps to 0x20 and would seem to fit. The bad count from above is
  // still in place, so this also fixes that equipping effects are checked first.
  write_u32(bytes, 0x6A, 0xFFFFFFF0);
  EXPECT_EQ(failure_text([&] { read_item(bytes, "SW1H01.ITM"); }),
            "SW1H01.ITM: section equipping effects (1 entries of 48 bytes at 0xFFFFFFF0) does not "
            "fit the file (418 bytes)");
}

}  // namespace
}  // namespace vexmoor::testing
