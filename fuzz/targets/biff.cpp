// Plain BIFF archives: open, then extract every file and tileset entry.
#include "fuzz_archives.h"

using namespace vexmoor;

VEXMOOR_FUZZ_SEEDS {
  using namespace vexmoor::testing;
  return {
      biff_bytes({}),
      biff_bytes({{"first", 1010}, {pattern_bytes(300, 1), 1007}}, {{2, 64, pattern_bytes(128, 2)}}),
      biff_bytes({{"tables last", 1010}}, {{1, 16, pattern_bytes(16, 3)}}, true),
  };
}

VEXMOOR_FUZZ_TARGET(data) { fuzz::open_and_extract_archive(data); }
