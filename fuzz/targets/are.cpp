// Areas, converted from BG1 to BG2 with their tileset, and from BG2 to IWD2
// in IWD2's own format ("AREAV9.1", every offset moved): every section of
// the seed holds an entry, so the mutations start inside each table.
#include "harness.h"
#include "support/area_fixture.h"

using namespace vexmoor;

VEXMOOR_FUZZ_SEEDS {
  using namespace vexmoor::testing;
  SectionedFile full = bg1_area("AR0100");
  full.header().resref(0x18, "AR0100").resref(0x94, "DPLAYER");
  Record actor = area_actor("Guard", "CHAN");
  actor.resref(0x48, "GDLG").resref(0x50, "DPLAYER");
  full.table(kAreaActors, {actor, area_actor("Other", "NOSUCH")});
  full.table(kAreaInfoPoints, {Record(196).resref(0x38, "AR0100").i32(0x64, 1)
                                   .resref(0x7C, "DPLAYER").resref(0xBC, "IDLG")});
  full.table(kAreaSpawnPoints, {area_spawn_point({"CHAN", "", "X"})});
  full.table(kAreaContainers, {Record(192).resref(0x48, "DPLAYER").resref(0x78, "KEY1")});
  full.table(kAreaItems, {Record(20).resref(0x00, "SWORD")});
  full.table(kAreaAmbientSounds, {area_ambient_sound(2, {"A0", "A1", "A2"})});
  full.table(kAreaDoors, {Record(200).resref(0x58, "DOPEN").resref(0x78, "DKEY")
                              .resref(0x80, "DPLAYER").i32(0x98, 1).i32(0xB4, 2)});
  full.table(kAreaAnimations, {Record(76).resref(0x28, "FLAME")});
  full.single(kAreaSongs, area_songs(40, 50, 0).resref(0x28, "SNG1"));
  full.single(kAreaRest, area_rest_entry({"CHAN", "ORC"}));
  full.table(kAreaNotes, {Record(52).i32(0x04, 2)});
  // What the IWD2 form moves or leaves out.
  full.table(kAreaProjectileTraps, {Record(0x1C).resref(0x00, "ARROW")});
  full.table(kAreaVertices, {Record(4).u16(0, 1), Record(4).u16(0, 2)});
  full.table(kAreaTiledObjects, {Record(0x68).u32(0x2C, 0x11C).u16(0x30, 1)});
  full.header().resref(0xD4, "RESTD");
  return {full.bytes(), bg1_area("AR0100").bytes()};
}

VEXMOOR_FUZZ_TARGET(data) {
  fuzz::convert_in_memory("ARE", data);
  // The same input as a BG2 area written in IWD2's own format.
  fuzz::convert_in_memory("ARE", data, fuzz::FixedPair::Bg2ToIwd2, Iwd2Formats::Native);
}
