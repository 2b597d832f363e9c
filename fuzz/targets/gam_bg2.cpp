// Saved games, converted from BG2 to IWD2, in BG2's format and in IWD2's
// ("GAMEV2.2", the character records rebuilt and laid out again): each
// joinable character is written into the creature prepared for it (the
// fixed premade folder has one for IMOEN, the fixed Source her creature).
#include "harness.h"
#include "support/area_fixture.h"

using namespace vexmoor;

VEXMOOR_FUZZ_SEEDS {
  using namespace vexmoor::testing;
  // Every section the IWD2 form carries over, and an embedded creature.
  Bytes full = saved_game_file("GAMEV2.0", "AR0100")
                   .table(kGameParty, {game_npc("", "AR0100").u32(0x08, 0x2D4)})
                   .table(kGameNpcs, {game_npc("IMOEN", "AR0100").resref(0x9C, "SPWI112")})
                   .table(kGameGlobals, {Record(0x54).text(0, 32, "CHAPTER")})
                   .table(kGameJournal, {Record(0x0C).u32(0, 1)})
                   .table(kGamePocketPlane, {Record(0x0C).resref(0, "AR0100")})
                   .table(kGameStoredLocations, {Record(0x0C).resref(0, "AR0100")})
                   .bytes();
  write_u32(full, read_u32(full, 0x20) + 0x04, static_cast<uint32_t>(full.size()));
  full += bg1_creature("", "");
  return {saved_game_file("GAMEV2.0", "AR0100")
              .table(kGameNpcs, {game_npc("IMOEN", "AR0100"), game_npc("NOSUCH", "AR0200")})
              .bytes(),
          saved_game_file("GAMEV2.0", "AR0100").bytes(), full};
}

VEXMOOR_FUZZ_TARGET(data) {
  fuzz::convert_in_memory("GAM", data, fuzz::FixedPair::Bg2ToIwd2);
  fuzz::convert_in_memory("GAM", data, fuzz::FixedPair::Bg2ToIwd2, Iwd2Formats::Native);
}
