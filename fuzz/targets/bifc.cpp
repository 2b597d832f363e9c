// Compressed BIFC archives: open, then extract every file and tileset
// entry through the block reader.
#include "fuzz_archives.h"

using namespace vexmoor;

VEXMOOR_FUZZ_SEEDS {
  using namespace vexmoor::testing;
  Bytes plain = biff_bytes({{"first", 1010}, {pattern_bytes(300, 1), 1007}},
                           {{2, 64, pattern_bytes(128, 2)}});
  return {bifc_bytes(plain, 64), bifc_bytes(plain, 4096), bifc_bytes(biff_bytes({}), 16)};
}

VEXMOOR_FUZZ_TARGET(data) { fuzz::open_and_extract_archive(data); }
