// Saved games, converted from BG1 to BG2 with the characters they list.
#include "harness.h"
#include "support/area_fixture.h"

using namespace vexmoor;

VEXMOOR_FUZZ_SEEDS {
  using namespace vexmoor::testing;
  return {saved_game_file("GAMEV1.1", "AR0100")
              .table(kGameNpcs, {game_npc("CHAN", "AR0100"), game_npc("NOSUCH", "AR0200")})
              .bytes(),
          saved_game_file("GAMEV1.1", "AR0100").bytes()};
}

VEXMOOR_FUZZ_TARGET(data) { fuzz::convert_in_memory("GAM", data); }
