// World maps, converted from BG1 to BG2: areas and the links between them.
#include "harness.h"
#include "support/area_fixture.h"

using namespace vexmoor;

VEXMOOR_FUZZ_SEEDS {
  using namespace vexmoor::testing;
  SectionedFile map = world_map_file("WORLDMAP", 1, "MAPICONS");
  map.table(kMapAreas, {map_area("AR0100", "AR0100"), map_area("AR0200", "")});
  map.table(kMapLinks, {map_link({"AR0100", "", "AR0300"}), map_link({})});
  return {map.bytes(), world_map_file("WORLDMAP", 0, "").bytes()};
}

VEXMOOR_FUZZ_TARGET(data) { fuzz::convert_in_memory("WMP", data); }
