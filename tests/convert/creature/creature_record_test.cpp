// Reading BG2 creatures into the creature record: items by slot, portraits,
// scripts, identifiers, the total level, and the tables checked against the
// file.
#include "convert/creature/creature_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/bytes.h"
#include "support/creature_run.h"
#include "support/failure_text.h"

namespace vexmoor {
namespace {

using testing::BgCreature;
using testing::failure_text;

// Builds BG2 creature files in memory, reads them into creature records and compares the fields. A
// test first calls load_bg2_to_iwd2 to set up the tables and converters, changes rules or
// converters if it needs to, and then passes its bytes to read_creature in a fresh context. Items,
// spells, scripts and classes are checked in their converted form, while values such as race and
// kit are expected as stored. The last tests damage the table fields or cut the file short and
// expect a failure.
class CreatureRecordTest : public testing::CreatureRunTest {
 protected:
  // The name matters beyond messages: the death variable is stored in the rule table under it. The
  // bytes are held in a local so that they outlive the call.
  CreatureRecord read(BgCreature cre, const std::string& name = "GUARD") {
    Bytes bytes = cre.bytes();
    ConvertContext run = convert_context();
    return read_creature(run, name, bytes);
  }
};

TEST_F(CreatureRecordTest, ItemSlotsSelectOnlyEntriesThatExist) {
  load_bg2_to_iwd2();
  BgCreature cre;
  // Entries are numbered in the order they are added, so LOOSE is entry 4. With slot -1 it starts
  // out in no slot and is reached only because slot 7 is pointed at it below.
  cre.item("HELM01", 0).item("SW1H01", 9, 0x8, 7).item("BOW01", 10).item("POTN01", 21)
      .item("LOOSE", -1)
      .slot_value(3, 41)       // past the 0..40 range
      .slot_value(4, 0xFFFF)   // empty
      .slot_value(5, 30)       // in range but no such entry
      .slot_value(36, 1)       // slot 36 is not read
      .slot_value(7, 4);       // the entry listed in no other slot
  CreatureRecord record = read(cre);
  // The result follows the slots, not the entries, so LOOSE from slot 7 comes before the sword in
  // slot 9. Slots are translated on the way: 10 becomes 11 and 21 becomes 25.
  std::vector<CreatureItem> expected = {
      {"_HELM01", 0, 0, 0, 0, 0}, {"_LOOSE", 0, 0, 0, 0, 7}, {"_SW1H01", 7, 0, 0, 0x8, 9},
      {"_BOW01", 0, 0, 0, 0, 11}, {"_POTN01", 0, 0, 0, 0, 25}};
  EXPECT_EQ(record.items, expected);
}

TEST_F(CreatureRecordTest, ItemWhoseSlotOrNameCannotBeConvertedIsDropped) {
  target.add_override("TARGSLOT.IDS", "IDS V1.0\n9 SLOT9\n11 SLOT10\n");  // no SLOT1
  load_bg2_to_iwd2();
  // Replaces the item converter with one that accepts every name but CURSED. Its Failure costs the
  // creature that one item and does not stop the read.
  ctx.dispatcher.set_converter("ITM/BG2", [](ConvertContext&, const std::string&,
                                             const std::string& name) {
    if (name == "CURSED") throw Failure("no such item");
  });
  CreatureRecord record = read(BgCreature().item("ARMOR", 1).item("CURSED", 9).item("SW", 10));
  // ARMOR is lost because SLOT1 has no Target number; SW goes from slot 10 to 11 through the
  // shared symbol SLOT10.
  EXPECT_EQ(record.items, (std::vector<CreatureItem>{{"_SW", 0, 0, 0, 0, 11}}));
}

TEST_F(CreatureRecordTest, PortraitsScriptsAndFieldsAreReadInTheirForms) {
  struct Case {
    std::string small, large;
    std::string small_expected, large_expected;
  };
  // The first letter of a portrait is replaced by the underscore rather than pushed along, so
  // PORTRAIT still fits eight characters. ABCS in the large field ends in L, and none in any case
  // becomes None.
  const std::vector<Case> cases = {
      {"ABCS", "ABCS", "_BCS", "_BCL"},
      {"NONE", "NONE", "None", "None"},
      {"", "", "", ""},
      {"PORTRAIT", "none", "_ORTRAIT", "None"},
  };
  load_bg2_to_iwd2();
  for (const Case& c : cases) {
    BgCreature cre;
    cre.set_text(0x34, c.small).set_text(0x3C, c.large);
    CreatureRecord record = read(cre, "P" + c.small);
    EXPECT_EQ(record.small_portrait, c.small_expected) << c.small;
    EXPECT_EQ(record.large_portrait, c.large_expected) << c.large;
  }

  BgCreature cre;
  cre.set_text(0x248, "OVER").set_text(0x250, "CLASS").set_text(0x258, "RACE")
      .set_text(0x260, "GENERAL").set_text(0x268, "DEFAULT")
      .set_text(0x2CC, "GUARDD").set_text(0x280, "Killed_Guard")
      .set_u8(0x270, 255).set_u8(0x271, 1).set_u8(0x272, 2).set_u8(0x273, 7).set_u8(0x274, 1)
      .set_u8(0x275, 2).set_u8(0x27B, 0x33).set_u32(0x244, 0x00204000)
      .set_u8(0x238, 17).set_u8(0x23A, 9).set_u8(0x23B, 10).set_u8(0x23C, 16).set_u8(0x23D, 15)
      .set_u8(0x23E, 8).set_u8(0x234, 5).set_u8(0x235, 6).set_u8(0x236, 9)
      .set_u8(0x59, 0xF6).set_u8(0x63, 50).set_u16(0x46, 0xFFFE)
      .set_u16(0x28, 0x6000).set_u32(0x14, 0x12345).set_u32(0x1C, 77).set_u32(0x20, 0x800)
      .set_u16(0x24, 12).set_u16(0x26, 20).set_text(0x2C, "\x01\x02\x03\x04\x05\x06\x07");
  CreatureRecord record = read(cre);
  // The file stores the scripts from override to default, and the record keeps them the other way
  // round.
  EXPECT_EQ(record.scripts,
            (std::vector<std::string>{"_DEFAULT", "_GENERAL", "_RACE", "_CLASS", "_OVER"}));
  EXPECT_EQ(record.dialogue, "_GUARDD");
  EXPECT_EQ(record.death_variable, "killed_guard");
  // The variable is also kept as a rule of the creature, in the same lower-case form.
  EXPECT_EQ(ctx.rules.rule_table.find_rule("GUARD", "variable_of_cre"), "killed_guard");
  EXPECT_EQ(record.ea, 255);
  EXPECT_EQ(record.general, 1);
  EXPECT_EQ(record.race, 2);
  EXPECT_EQ(record.source_class, 7);
  EXPECT_EQ(record.class_number, 5);  // FIGHTER_MAGE is no IWD2 class: FIGHTER
  EXPECT_EQ(record.specific, 1);
  EXPECT_EQ(record.gender, 2);
  EXPECT_EQ(record.alignment, 0x33);
  EXPECT_EQ(record.kit, 0x00204000u);
  // Strength is at 0x238 and the second ability at 0x23A; the byte between them is not part of the
  // six.
  EXPECT_EQ(record.abilities, (std::array<int, 6>{17, 9, 10, 16, 15, 8}));
  EXPECT_EQ(record.source_levels, (std::array<int, 3>{5, 6, 9}));
  EXPECT_EQ(record.classes, (CreatureClassLevels{{kFighter, 11}}));  // two classes: 5 + 6
  // Read as a signed byte: 0xF6 is 246 - 256 = -10. The armour class below is signed in the same
  // way over 16 bits, so 0xFFFE is -2.
  EXPECT_EQ(record.resistances[0], -10);
  EXPECT_EQ(record.resistances[10], 50);
  EXPECT_EQ(record.armour_class, -2);
  EXPECT_EQ(record.animation, 0x6000);
  // Only the low 16 bits of 0x12345 are kept.
  EXPECT_EQ(record.xp_value, 0x2345u);
  EXPECT_EQ(record.gold, 77u);
  EXPECT_EQ(record.status, 0x800u);
  EXPECT_EQ(record.current_hp, 12);
  EXPECT_EQ(record.max_hp, 20);
  EXPECT_EQ(record.colours, (std::array<uint8_t, 7>{1, 2, 3, 4, 5, 6, 7}));
  // The fall back from FIGHTER_MAGE to FIGHTER is not reported as an error.
  EXPECT_EQ(error_file("IDS"), "");
}

TEST_F(CreatureRecordTest, MemorisedSpellThatFailsStaysAsNone) {
  load_bg2_to_iwd2();
  ctx.dispatcher.set_converter("SPL", [](ConvertContext&, const std::string&,
                                         const std::string& name) {
    if (name == "SPWI999") throw Failure("broken spell");
  });
  CreatureRecord record = read(BgCreature().memorize("SPWI304").memorize("SPWI999"));
  // The failed spell keeps its place as None; the mutation drops such entries later. Spell names
  // get no underscore.
  EXPECT_EQ(record.memorized,
            (std::vector<MemorizedSpell>{{1, "SPWI304"}, {1, "None"}}));
}

TEST_F(CreatureRecordTest, TotalLevelFollowsTheNumberOfClasses) {
  struct Case {
    std::string symbol;
    std::array<int, 3> levels;
    uint32_t animation;
    int total;
  };
  // Only as many levels are summed as the class name has parts: 7, then 7 + 5, then 7 + 5 + 3. The
  // total stays within 1 and 30, so 0 becomes 1 and 60 becomes 30. Animations 0x7F0D and 0x7F0E
  // raise level 4 to 20.
  const std::vector<Case> cases = {
      {"FIGHTER", {7, 5, 3}, 0x6000, 7},
      {"FIGHTER_MAGE", {7, 5, 3}, 0x6000, 12},
      {"FIGHTER_MAGE_THIEF", {7, 5, 3}, 0x6000, 15},
      {"WOLFWERE", {7, 5, 3}, 0x6000, 7},
      {"MAGE", {0, 0, 0}, 0x6000, 1},
      {"FIGHTER_MAGE_CLERIC", {20, 20, 20}, 0x6000, 30},
      {"MAGE", {4, 0, 0}, 0x7F0D, 20},
      {"MAGE", {4, 0, 0}, 0x7F0E, 20},
      {"MAGE", {25, 0, 0}, 0xE050, 25},
  };
  for (const Case& c : cases)
    EXPECT_EQ(creature_total_level(c.symbol, c.levels, c.animation), c.total) << c.symbol;
}

TEST_F(CreatureRecordTest, TablesPastTheEndFailNamingThem) {
  load_bg2_to_iwd2();
  struct Case {
    size_t field;
    uint32_t value;
    std::string failure;
  };
  // The sound file has a 724-byte header, one 12-byte spell, 80 bytes of slots and one 20-byte
  // item, 836 in all. Ten spells would need 120 bytes from 724 and end at 844, eight past the end.
  const std::vector<Case> cases = {
      {0x2B4, 10, "GUARD.CRE: section memorized spells (10 entries of 12 bytes at 0x2D4) does not "
                  "fit the file (836 bytes)"},
      {0x2B8, 800, "GUARD.CRE: section item slots (1 entries of 80 bytes at 0x320) does not fit "
                   "the file (836 bytes)"},
      {0x2C0, 3, "GUARD.CRE: section items (3 entries of 20 bytes at 0x330) does not fit the "
                 "file (836 bytes)"},
  };
  for (const Case& c : cases) {
    // Built anew for each case, so only one field is wrong at a time.
    Bytes bytes = BgCreature().memorize("SPWI304").item("SW1H01", 9).bytes();
    write_u32(bytes, c.field, c.value);
    ConvertContext run = convert_context();
    EXPECT_EQ(failure_text([&] { read_creature(run, "GUARD", bytes); }), c.failure);
  }
}

TEST_F(CreatureRecordTest, EveryTruncationFailsCleanly) {
  load_bg2_to_iwd2();
  Bytes whole = BgCreature().memorize("SPWI304").item("SW1H01", 9).item("HELM01", 0).bytes();
  // The item table is last in the file, so even a cut of one byte removes part of something that
  // is read. An exception of another type than Failure also fails the test.
  for (size_t length = 0; length < whole.size(); ++length) {
    Bytes cut = whole.substr(0, length);
    ConvertContext run = convert_context();
    EXPECT_THROW(read_creature(run, "GUARD", cut), Failure) << length;
  }
}

}  // namespace
}  // namespace vexmoor
