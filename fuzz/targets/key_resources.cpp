// An index in place of the fixed Source game's own: every entry it lists is
// loaded through the game, so the archives it names are opened (from the
// game folder, or wherever its paths lead) and the entries extracted.
#include "gamefiles/game.h"
#include "gamefiles/key_index.h"
#include "harness.h"
#include "support/fixture_bytes.h"

using namespace vexmoor;

VEXMOOR_FUZZ_SEEDS {
  using namespace vexmoor::testing;
  // The fixed Source game's archives: Default.bif holds its identifier files
  // and a script, Tiles.bif (compressed) a tileset.
  return {
      key_bytes({{"data\\Default.bif", 0, 1}, {"data\\Tiles.bif", 0, 1}},
                {{"ACTION", 1008, file_locator(0, 0)},
                 {"DPLAYER", 1007, file_locator(0, 14)},
                 {"AR0100", 1003, tileset_locator(1, 1)},
                 {"MISSING", 1010, file_locator(0, 99)},
                 {"NOWHERE", 1010, file_locator(7, 0)}}),
      key_bytes({{"DATA/TILES.BIF", 0, 1}}, {{"ar0100", 1003, tileset_locator(0, 1)}}),
  };
}

VEXMOOR_FUZZ_TARGET(data) {
  fuzz::FreshRun run;
  Common& common = run.ctx.common;
  Game& game = run.ctx.games.source;
  fuzz::accept_failures([&] {
    game.key = load_key(common, "fuzz.key", data);
    for (const KeyResourceEntry& entry : game.key.resources) {
      fuzz::accept_failures([&] {
        load_resource(common, game, entry.name, extension_of_type(entry.type_code), Lookup::Quiet);
      });
    }
  });
}
