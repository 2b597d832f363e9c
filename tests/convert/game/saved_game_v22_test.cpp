// The IWD2 saved-game form: a character record rebuilt in the layout of
// IWD2's own saved games, and hand-made GAMEV2.2 files through the reader.

#include "convert/game/saved_game_v22.h"

#include <gtest/gtest.h>

#include "common/bytes.h"
#include "common/format.h"
#include "convert/reference_reader.h"
#include "support/area_fixture.h"
#include "support/creature_fixture.h"
#include "support/failure_text.h"

namespace vexmoor {
namespace {

using testing::failure_text;
using testing::Record;
namespace fx = testing;

// A BG2 character record with a distinct value in every field it has.
Record bg2_character() {
  Record r(0x160);
  r.u16(0x00, 1).u16(0x02, 2).u32(0x04, 0x1234).u32(0x08, 0x2D4).resref(0x0C, "IMOEN");
  r.u32(0x14, 3).resref(0x18, "AR0100").u16(0x20, 100).u16(0x22, 200).u16(0x24, 10).u16(0x26, 20);
  r.u16(0x28, 4).u16(0x2A, 5);
  for (size_t i = 0; i < 24; ++i) r.u32(0x2C + 4 * i, 0x100 + static_cast<uint32_t>(i));
  // Quick weapons: SLOT_WEAPON0, SLOT_WEAPON3, the fist, none; their abilities.
  r.u16(0x8C, 35).u16(0x8E, 38).u16(0x90, 10).u16(0x92, 0xFFFF);
  r.u16(0x94, 0).u16(0x96, 1).u16(0x98, 0).u16(0x9A, 0xFFFF);
  r.resref(0x9C, "SPWI112").resref(0xA4, "SPPR103").resref(0xAC, "SPWI304");
  // Quick items: SLOT_MISC0-2, their abilities.
  r.u16(0xB4, 15).u16(0xB6, 16).u16(0xB8, 0xFFFF).u16(0xBA, 0).u16(0xBC, 1).u16(0xBE, 0xFFFF);
  r.text(0xC0, 32, "Imoen the Quick");
  r.u32(0xE0, 17);
  for (size_t i = 0; i < 0x74; ++i) r.u8(0xE4 + i, static_cast<uint8_t>(0x40 + i));
  r.resref(0x158, "IMOENSND");
  return r;
}

// The same character as IWD2's own saved games hold it, written out field by
// field from the layout those files have.
Record iwd2_character() {
  Record r(0x340);
  r.u16(0x00, 1).u16(0x02, 2).resref(0x0C, "IMOEN");  // no creature embedded yet
  r.u32(0x14, 3).resref(0x18, "AR0100").u16(0x20, 100).u16(0x22, 200).u16(0x24, 10).u16(0x26, 20);
  r.u16(0x28, 4).u16(0x2A, 5);
  for (size_t i = 0; i < 24; ++i) r.u32(0x2C + 4 * i, 0x100 + static_cast<uint32_t>(i));
  // Weapon and off-hand words of sets 1-4: set k's weapon is SLOT_WEAPON(2k).
  r.u16(0x8C, 35).u16(0x8E, 0xFFFF).u16(0x90, 41).u16(0x92, 0xFFFF);
  r.u16(0x94, 10).u16(0x96, 0xFFFF).u16(0x98, 0xFFFF).u16(0x9A, 0xFFFF);
  r.u16(0x9C, 0).u16(0x9E, 0xFFFF).u16(0xA0, 1).u16(0xA2, 0xFFFF);
  r.u16(0xA4, 0).u16(0xA6, 0xFFFF).u16(0xA8, 0xFFFF).u16(0xAA, 0xFFFF);
  r.resref(0xAC, "SPWI112").resref(0xB4, "SPPR103").resref(0xBC, "SPWI304");  // of nine
  r.u16(0xFE, 15).u16(0x100, 16).u16(0x102, 0xFFFF).u16(0x104, 0).u16(0x106, 1).u16(0x108, 0xFFFF);
  r.text(0x1BE, 32, "Imoen the Quick");
  r.u32(0x1DE, 17);
  for (size_t i = 0; i < 0x74; ++i) r.u8(0x1E2 + i, static_cast<uint8_t>(0x40 + i));
  r.resref(0x256, "IMOENSND");
  return r;
}

TEST(Iwd2CharacterRecord, EveryBg2FieldLandsWhereIwd2SavedGamesKeepIt) {
  const Bytes built = iwd2_character_record(bg2_character().bytes());
  const Bytes expected = iwd2_character().bytes();
  ASSERT_EQ(built.size(), 0x340u);
  for (size_t i = 0; i < expected.size(); ++i)
    ASSERT_EQ(static_cast<int>(static_cast<uint8_t>(built[i])),
              static_cast<int>(static_cast<uint8_t>(expected[i])))
        << "byte 0x" << std::hex << i;
  EXPECT_EQ(failure_text([&] { iwd2_character_record(Bytes(0x15F, '\0')); }),
            "character record shorter than 0x160 bytes");
}

// An IWD2 creature that reads: charbase with its spell pages empty.
Bytes readable_creature() {
  Bytes creature = fx::charbase(800);
  auto empty_pages = [&](size_t offsets, size_t counts, int pages) {
    for (int i = 0; i < pages; ++i) {
      write_u32(creature, offsets + 4 * i, fx::kCharbaseHeader);
      write_u32(creature, counts + 4 * i, 0);
    }
  };
  empty_pages(0x3BA, 0x4B6, 63);
  empty_pages(0x5B2, 0x5D6, 9);
  for (size_t page : {0x5FA, 0x602, 0x60A}) empty_pages(page, page + 4, 1);
  // The slot table after the pages' trailers; no items, no effects.
  const uint32_t slots = fx::kCharbaseHeader + 75 * 8;
  write_u32(creature, 0x612, slots);
  for (size_t table : {0x616, 0x61E}) {
    write_u32(creature, table, slots + 104);
    write_u32(creature, table + 4, 0);
  }
  return creature;
}

// A GAMEV2.2 saved game with one joinable character, its creature embedded
// after the records.
Bytes iwd2_game(const Bytes& creature) {
  fx::SectionedFile game("GAMEV2.2", 0xB4);
  game.header().resref(0x40, "AR0001");
  game.table(fx::kGameParty, {});
  game.table(fx::kGameNpcs, {iwd2_character()});
  game.single(fx::SectionFields{0x68, 0, 0}, Record(0x190).resref(0, "FAMPSD"));
  Bytes bytes = game.bytes();
  size_t record = read_u32(bytes, 0x30);
  write_u32(bytes, record + 0x04, static_cast<uint32_t>(bytes.size()));
  write_u32(bytes, record + 0x08, static_cast<uint32_t>(creature.size()));
  return bytes + creature;
}

TEST(Iwd2SavedGameReader, ListsTheRecordsAtTheirIwd2SizeAndReadsTheirCreatures) {
  const Bytes creature = readable_creature();
  const Bytes game = iwd2_game(creature);
  std::string listing = describe_references(game, "BALDUR.GAM", "GAM", nullptr);
  for (const char* line :
       {"header\t-\t+0x40\tARE\tAR0001", "non-party characters\t0\t+0x0C\tCRE\tIMOEN",
        "non-party characters\t0\t+0x18\tARE\tAR0100",
        "non-party characters\t0\t+0xAC\tSPL\tSPWI112", "familiars\t-\t+0x00\tCRE\tFAMPSD"})
    EXPECT_NE(listing.find(std::string(line) + "\n"), std::string::npos) << line << "\n"
                                                                         << listing;

  const size_t record = read_u32(game, 0x30);
  Bytes v1_creature = game;
  v1_creature.replace(read_u32(game, record + 0x04), 8, "CRE V1.0");
  Bytes outside = game;
  write_u32(outside, record + 0x08, static_cast<uint32_t>(creature.size() + 1));
  Bytes broken = game;
  write_u32(broken, read_u32(game, record + 0x04) + 0x616, 0xFFFFFF00);  // items offset
  struct Case {
    Bytes bytes;
    std::string failure;
  };
  const std::vector<Case> cases = {
      {v1_creature, "BALDUR.GAM: non-party characters 0 creature is not a CRE V2.2 file"},
      {outside, "BALDUR.GAM: section non-party characters 0 creature (1 entries of " +
                    std::to_string(creature.size() + 1) + " bytes at 0x" +
                    format("%X", read_u32(game, record + 0x04)) + ") does not fit the file (" +
                    std::to_string(game.size()) + " bytes)"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(failure_text([&] { check_references(c.bytes, "BALDUR.GAM", "GAM"); }), c.failure);
  // A creature that is not whole fails as the creature reader says.
  std::string failure = failure_text([&] { check_references(broken, "BALDUR.GAM", "GAM"); });
  EXPECT_EQ(failure.rfind("BALDUR.GAM non-party characters 0 creature", 0), 0u) << failure;
  // Records of BG2's size do not fit where IWD2's are expected.
  Bytes cut = game.substr(0, record + 0x200);
  EXPECT_EQ(failure_text([&] { check_references(cut, "BALDUR.GAM", "GAM"); }).rfind(
                "BALDUR.GAM: section non-party characters (1 entries of 832 bytes", 0),
            0u);
}

}  // namespace
}  // namespace vexmoor
