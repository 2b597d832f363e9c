// Stores, converted from BG1 to BG2, and from BG2 to IWD2 in IWD2's own
// format ("STORV9.0"): items for sale, drinks and cures.
#include "harness.h"
#include "support/area_fixture.h"

using namespace vexmoor;

VEXMOOR_FUZZ_SEEDS {
  using namespace vexmoor::testing;
  SectionedFile store = store_file(1, "BARKEEP", "");
  store.table(kStoreItems, {store_item("SWORD", 0), store_item("ALE", 5), store_item("X", 0xFFFF)});
  store.table(kStoreDrinks, {Record(20).i32(0x08, 2)});
  store.table(kStoreCures, {Record(12).resref(0x00, "SPPR103")});
  return {store.bytes(), store_file(0, "", "").bytes()};
}

VEXMOOR_FUZZ_TARGET(data) {
  fuzz::convert_in_memory("STO", data);
  // The same input as a BG2 store written in IWD2's own format.
  fuzz::convert_in_memory("STO", data, fuzz::FixedPair::Bg2ToIwd2, Iwd2Formats::Native);
}
