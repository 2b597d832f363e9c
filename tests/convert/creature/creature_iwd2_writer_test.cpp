// Writing creature records as IWD2 creatures: the table layout after the
// fixed header, every header field with the feats' side effects, colours,
// and the spell failures.
#include "convert/creature/creature_iwd2_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/bytes.h"
#include "common/error.h"
#include "support/creature_run.h"
#include "support/failure_text.h"

namespace vexmoor {
namespace {

using testing::failure_text;

// Writes hand-built creature records as IWD2 bytes and reads the result back at fixed offsets.
// Each test calls load_with_spells before it writes, and write then hands the record to
// write_creature_iwd2 with a fresh context. The table tests follow the offsets stored in the
// header, from the spell pages through the slots to the items, while the field test compares
// single header values. The remaining tests cover drawn colours and the ways in which a spell or a
// short template stops the write.
constexpr size_t kHeader = 0x62E;

class CreatureWriterTest : public testing::CreatureRunTest {
 protected:
  // The three listspll values differ, so the number found in a page shows which spell was put
  // there. A memorised spell without a usable value makes the write fail, so the spells of a
  // record need their rules here.
  void load_with_spells() {
    load_bg2_to_iwd2();
    ctx.rules.rule_table.add_rule("SPWI101", "listspll", "5");
    ctx.rules.rule_table.add_rule("SPPR101", "listspll", "7");
    ctx.rules.rule_table.add_rule("SPWI201", "listspll", "9");
  }

  Bytes write(const CreatureRecord& record) {
    ConvertContext run = convert_context();
    return write_creature_iwd2(run, "GUARD", record);
  }

  // Three of the five items can be placed: _LOST asks for slot 50, one past the last, and _TWIN
  // for slot 9, which _SW already holds. The last two numbers of an item are its flags and its
  // slot.
  static CreatureRecord cleric_mage() {
    CreatureRecord record;
    record.classes = {{kWizard, 5}, {kCleric, 5}};
    record.memorized = {{2, "SPWI101"}, {1, "SPPR101"}, {1, "SPWI201"}};
    record.items = {{"_SW", 1, 0, 0, 0, 9},    {"_BOW", 1, 0, 0, 0, 11}, {"_STAFF", 3, 4, 5, 6, 49},
                    {"_LOST", 1, 0, 0, 0, 50}, {"_TWIN", 1, 0, 0, 0, 9}};
    record.scripts = {"", "", "", "", ""};
    return record;
  }
};

// (offset field, count field) of the 75 pages in the order they are laid out.
std::vector<std::pair<size_t, size_t>> page_fields() {
  std::vector<std::pair<size_t, size_t>> fields;
  // The 63 pages are seven classes of nine spell levels, so a page number is 9 * class + level -
  // 1. The counts start at 0x4B6 because 63 four-byte offsets fill 0x3BA to 0x4B5.
  for (size_t i = 0; i < 63; ++i) fields.emplace_back(0x3BA + 4 * i, 0x4B6 + 4 * i);
  for (size_t i = 0; i < 9; ++i) fields.emplace_back(0x5B2 + 4 * i, 0x5D6 + 4 * i);
  fields.emplace_back(0x5FA, 0x5FE);
  fields.emplace_back(0x602, 0x606);
  fields.emplace_back(0x60A, 0x60E);
  return fields;
}

TEST_F(CreatureWriterTest, TablesFollowTheHeaderBackToBack) {
  load_with_spells();
  Bytes out = write(cleric_mage());

  // The pages start at the end of the header and touch each other.
  size_t next = kHeader;
  for (const auto& [offset_field, count_field] : page_fields()) {
    // Stops at the first wrong offset, since the later expected offsets are summed from the counts
    // read so far.
    ASSERT_EQ(read_u32(out, offset_field), next) << std::hex << offset_field;
    // An entry takes 16 bytes, and the 8-byte trailer is there even when the page is empty.
    next += 16 * read_u32(out, count_field) + 8;
  }
  EXPECT_EQ(next, kHeader + 75 * 8 + 3 * 16);
  // Wizard pages are 54 to 62, cleric pages 9 to 17: each spell on its kind's class.
  struct Page {
    size_t page;
    std::vector<uint32_t> words;  // entries, then trailer
  };
  // An entry is four words: the listspll value, the count twice, and 0. Two copies of SPWI101 give
  // 5, 2, 2, 0 and then the trailer 2, 0, while the empty page 10 is a trailer of zeros alone.
  const std::vector<Page> pages = {
      {54, {5, 2, 2, 0, 2, 0}}, {55, {9, 1, 1, 0, 1, 0}}, {9, {7, 1, 1, 0, 1, 0}}, {10, {0, 0}}};
  for (const Page& p : pages) {
    size_t offset = read_u32(out, 0x3BA + 4 * p.page);
    EXPECT_EQ(read_u32(out, 0x4B6 + 4 * p.page), (p.words.size() - 2) / 4) << p.page;
    for (size_t i = 0; i < p.words.size(); ++i)
      EXPECT_EQ(read_u32(out, offset + 4 * i), p.words[i]) << p.page << " word " << i;
  }

  size_t slots = read_u32(out, 0x612);
  EXPECT_EQ(slots, next);
  for (size_t slot = 0; slot < 50; ++slot) {
    // A slot holds an index into the item table, numbered in the order of the placed items; 0xFFFF
    // marks an empty slot.
    uint16_t expected = slot == 9 ? 0 : slot == 11 ? 1 : slot == 49 ? 2 : 0xFFFF;
    EXPECT_EQ(read_u16(out, slots + 2 * slot), expected) << slot;
  }
  EXPECT_EQ(read_u16(out, slots + 100), 0u);  // selected weapon: the first set
  size_t items = read_u32(out, 0x616);
  // Fifty two-byte slots fill 100 bytes and the selected weapon follows them; the items begin at
  // 104.
  EXPECT_EQ(items, slots + 104);
  EXPECT_EQ(read_u32(out, 0x61A), 3u);  // slot 50 does not exist; slot 9 was taken
  EXPECT_EQ(out.substr(items + 40, 20),
            Bytes("_STAFF\0\0", 8) + le16(0) + le16(3) + le16(4) + le16(5) + le32(6));
  // The last table is empty, so its offset is the end of the file and its count is 0.
  EXPECT_EQ(read_u32(out, 0x61E), out.size());
  EXPECT_EQ(read_u32(out, 0x622), 0u);
  EXPECT_EQ(out.size(), items + 3 * 20);
  // Nothing of the template's own tables is left.
  EXPECT_EQ(out.find('\xAB'), std::string::npos);
}

TEST_F(CreatureWriterTest, CreatureWithoutSpellsOrWeaponStillHasEveryPageAndAFist) {
  load_with_spells();
  CreatureRecord record;
  record.classes = {{kFighter, 3}};
  record.memorized = {{1, "SPWI101"}};  // no casting class: a wizard spell goes to the wizard page
  Bytes out = write(record);
  EXPECT_EQ(read_u32(out, 0x4B6 + 4 * 54), 1u);
  EXPECT_EQ(read_u32(out, 0x612), kHeader + 75 * 8 + 16);
  // With no weapon to select, 1000 stands for the fist, where the armed cleric mage gets set 0.
  EXPECT_EQ(read_u16(out, read_u32(out, 0x612) + 100), 1000u);
  EXPECT_EQ(read_u32(out, 0x61A), 0u);
}

TEST_F(CreatureWriterTest, HeaderFieldsAndFeatSideEffects) {
  load_with_spells();
  CreatureRecord r;
  r.name_strref = 1234;
  r.xp_value = 650;
  r.status = 0x800;
  r.current_hp = 40;
  r.max_hp = 45;
  r.animation = 0x6000;
  r.colours = {1, 2, 3, 4, 5, 6, 119};
  r.small_portrait = "_PICS";
  r.large_portrait = "_PICL";
  r.armour_class = 10;
  r.save_fortitude = 7;
  r.save_reflex = 3;
  r.save_will = 250;
  r.resistances = {125, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
  r.extra_resistance = 15;
  r.classes = {{kRogue, 3}, {kFighter, 9}};
  // Each sound is 1000 plus its index, so a number found in the header tells which Source slot it
  // came from.
  for (size_t i = 0; i < r.sounds.size(); ++i) r.sounds[i] = static_cast<int32_t>(1000 + i);
  r.skills = {{3, 4}, {6, 6}, {9, 6}, {13, 4}};
  r.feats = {{49, 1}, {0, 1}, {2, 1}, {51, 1}, {65, 1}, {26, 1}, {35, 1}, {34, 1},
             {69, 5}, {4, 20}, {8, 2}, {60, 3}, {64, 1}};
  r.weapon_rank = 3;
  r.extra_flag = 2;
  r.abilities = {18, 9, 9, 16, 300, 9};
  r.scripts = {"_DEF", "_GEN", "_RACE", "_CLASS", "_OVER"};
  r.ea = 255;
  r.general = 1;
  r.race = 2;
  r.class_number = 5;
  r.specific = 1;
  r.gender = 2;
  r.alignment = 0x33;
  r.death_variable = "killed_guard";
  r.dialogue = "_GUARDD";
  Bytes out = write(r);

  struct Field {
    size_t offset, width;
    uint32_t value;
  };
  // The words at 0x1C0, 0x1C4 and 0x1C8 hold feats 0 to 31, 32 to 63 and 64 upwards, so feat 35 is
  // bit 3 of the second. Each save is written 2 higher, Fortitude 7 as 9. The first four
  // resistances rise by 5, but 125 stops at 127 instead of reaching 130. An ability of 300 keeps
  // only its low byte, 44.
  const std::vector<Field> fields = {
      {0x08, 4, 1234}, {0x0C, 4, 1234}, {0x10, 4, 0}, {0x14, 4, 650}, {0x20, 4, 0x800},
      {0x24, 2, 40 + 15}, {0x26, 2, 45 + 15},  // toughness 5: 3 per rank
      {0x28, 2, 0x6000}, {0x2C, 1, 1}, {0x32, 1, 119}, {0x46, 2, 10},
      {0x50, 1, 4}, {0x52, 1, 9}, {0x53, 1, 5}, {0x54, 1, (250 + 2) & 0xFF},
      {0x55, 1, 127}, {0x56, 1, 15}, {0x57, 1, 25}, {0x58, 1, 35}, {0x59, 1, 40}, {0x5F, 1, 100},
      {0x60, 1, 15},
      {0x8A, 1, 12}, {0x8F, 1, 9}, {0x93, 1, 3}, {0x25A, 1, 8},
      {0x1C0, 4, (1u << 0) | (1u << 2) | (1u << 4) | (1u << 8) | (1u << 26)},
      {0x1C4, 4, (1u << (34 - 32)) | (1u << (35 - 32)) | (1u << (49 - 32)) | (1u << (51 - 32)) |
                     (1u << (60 - 32))},
      {0x1C8, 4, (1u << (64 - 64)) | (1u << (65 - 64)) | (1u << (69 - 64))},
      {0x1D8, 1, 3}, {0x1E3, 1, 3}, {0x1F1, 1, 3},
      {0x1E4, 1, 5}, {0x1E5, 1, 20}, {0x1E6, 1, 2}, {0x1E7, 1, 0xEE}, {0x1E8, 1, 3},
      {0x1EC, 1, 1},
      {0x3B6, 2, (1u << kRogue) | (1u << kFighter)},
      {0x218 + 3, 1, 4}, {0x218 + 6, 1, 6}, {0x218 + 9, 1, 6}, {0x218 + 13, 1, 4},
      {0x218 + 0, 1, 0}, {0x8B, 1, 0}, {0x95, 1, 0},  // the template's skills and levels go
      {0x263, 1, 2}, {0x266, 1, 18}, {0x269, 1, 16}, {0x26A, 1, 300 & 0xFF}, {0x26B, 1, 9},
      {0x384, 1, 255}, {0x385, 1, 1}, {0x386, 1, 2}, {0x387, 1, 5}, {0x388, 1, 1},
      {0x389, 1, 2}, {0x38F, 1, 0x33},
      // The Source sound slots at their Target places.
      {0xAC, 4, 1001}, {0xB4, 4, 1009}, {0xC8, 4, 1006}, {0xD0, 4, 1007}, {0xFC, 4, 1031},
      {0x104, 4, 1032}, {0x11C, 4, 1038}, {0x120, 4, 1063}, {0x124, 4, 1064}, {0x130, 4, 1018},
      {0x13C, 4, 1019}, {0x144, 4, 1053}, {0x148, 4, 1054}, {0x14C, 4, 1065},
      {0xB0, 4, 0xEEEEEEEE},  // slots the Source has no sound for keep the template's
  };
  for (const Field& f : fields) {
    uint32_t value = f.width == 1 ? read_u8(out, f.offset)
                     : f.width == 2 ? read_u16(out, f.offset)
                                    : read_u32(out, f.offset);
    EXPECT_EQ(value, f.value) << std::hex << "field 0x" << f.offset;
  }
  EXPECT_EQ(read_resref(out, 0x34), "_PICS");
  EXPECT_EQ(read_resref(out, 0x3C), "_PICL");
  const std::vector<std::pair<size_t, std::string>> scripts = {
      {0x294, "_DEF"}, {0x28C, "_GEN"}, {0x284, "_RACE"}, {0x27C, "_CLASS"}, {0x274, "_OVER"}};
  for (const auto& [offset, name] : scripts) EXPECT_EQ(read_resref(out, offset), name) << name;
  // The twelve letters are padded with zeros to 16 bytes; the 17th byte shows that the write ends
  // there and leaves the template's fill alone.
  EXPECT_EQ(out.substr(0x394, 17), Bytes("killed_guard\0\0\0\0\xEE", 17));
  EXPECT_EQ(read_resref(out, 0x626), "_GUARDD");
}

TEST_F(CreatureWriterTest, ColoursAbove119AreDrawnFromTheirLists) {
  load_with_spells();
  // Lists of one element make the draw predictable: the fourth colour, 250, must become 33 and the
  // seventh, 130, must become 44.
  ctx.rules.random_skin = {33};
  ctx.rules.random_hair = {44};
  CreatureRecord record;
  record.colours = {120, 0, 119, 250, 5, 255, 130};
  Bytes out = write(record);
  EXPECT_EQ(read_u8(out, 0x2D), 0);
  EXPECT_EQ(read_u8(out, 0x2E), 119);
  EXPECT_EQ(read_u8(out, 0x2F), 33);
  EXPECT_EQ(read_u8(out, 0x30), 5);
  EXPECT_EQ(read_u8(out, 0x32), 44);
  // The first and sixth colours, 120 and 255, are drawn without a known result, so only the upper
  // bound of 59 can be checked.
  EXPECT_LE(read_u8(out, 0x2C), 59);
  EXPECT_LE(read_u8(out, 0x31), 59);
}

TEST_F(CreatureWriterTest, SpellsOutsideListspllFail) {
  load_with_spells();
  ctx.rules.rule_table.add_rule("SPWI999", "listspll", "");
  ctx.rules.rule_table.add_rule("SPWI998", "listspll", "12x");
  CreatureRecord record;
  record.memorized = {{1, "SPWI999"}};
  EXPECT_EQ(failure_text([&] { write(record); }), "SPWI999 not in listspll.2da");
  EXPECT_EQ(error_file("CRE"), "SERIALIZE: SPWI999 is not in LISTSPLL.2DA\n");

  record.memorized = {{1, "SPWI998"}};
  // A value that is present but not a whole number ends the program instead of throwing, so the
  // exit status and the console are checked.
  EXPECT_EQ(testing::exit_status([&] { write(record); }), 1);
  EXPECT_NE(console.str().find("ERROR: CRE: SERIALIZE: GUARD convert SPWI998 listspll -> 12x\n"),
            std::string::npos);
}

TEST_F(CreatureWriterTest, TemplateMustHoldTheWholeHeader) {
  // 0x600 is 1536 bytes, 46 short of the header.
  target.add_override("CHARBASE.CRE", testing::charbase(0).substr(0, 0x600));
  load_with_spells();
  EXPECT_EQ(failure_text([&] { write(CreatureRecord{}); }),
            "CHARBASE.CRE is not a CRE V2.2 file with its 1582-byte header");
}

}  // namespace
}  // namespace vexmoor
