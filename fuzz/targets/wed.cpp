// Tilesets, converted from BG1 to BG2 (the secondary tiles under overlays).
#include "harness.h"
#include "support/area_fixture.h"

using namespace vexmoor;

VEXMOOR_FUZZ_SEEDS {
  using namespace vexmoor::testing;
  return {bg1_tileset("AR0100", 3, 2, {0, 2, 0, 1, 0, 8}), bg1_tileset("AR0100", 1, 1, {})};
}

VEXMOOR_FUZZ_TARGET(data) { fuzz::convert_in_memory("WED", data); }
