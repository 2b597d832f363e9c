// Saved games, converted from BG2 to IWD2: each joinable character is
// written into the creature prepared for it (the fixed premade folder has
// one for IMOEN, the fixed Source her creature).
#include "harness.h"
#include "support/area_fixture.h"

using namespace vexmoor;

VEXMOOR_FUZZ_SEEDS {
  using namespace vexmoor::testing;
  return {saved_game_file("GAMEV2.0", "AR0100")
              .table(kGameNpcs, {game_npc("IMOEN", "AR0100"), game_npc("NOSUCH", "AR0200")})
              .bytes(),
          saved_game_file("GAMEV2.0", "AR0100").bytes()};
}

VEXMOOR_FUZZ_TARGET(data) { fuzz::convert_in_memory("GAM", data, fuzz::FixedPair::Bg2ToIwd2); }
