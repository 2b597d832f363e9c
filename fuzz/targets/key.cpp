// KEY resource index: parse, look every entry up (each finds the last entry
// of its name and type) and locate it, and write the index back: what was
// read must read back the same.
#include <map>
#include <utility>

#include "gamefiles/key_index.h"
#include "harness.h"
#include "support/fixture_bytes.h"

using namespace vexmoor;

VEXMOOR_FUZZ_SEEDS {
  using namespace vexmoor::testing;
  return {
      key_bytes({}, {}),
      key_bytes({{"data\\AREA000A.bif", 4096, 1}, {"data\\Default.bif", 100, 2}},
                {{"AR0100", 1010, file_locator(0, 0)},
                 {"AR0100", 1003, tileset_locator(0, 1)},
                 {"dplayer", 1007, file_locator(1, 3)},
                 {"UNKNOWN", 0x3FF, file_locator(5, 0)}}),
  };
}

VEXMOOR_FUZZ_TARGET(data) {
  Common& common = fuzz::quiet_common();
  fuzz::accept_failures([&] {
    KeyIndex key = load_key(common, "fuzz.key", data);
    std::map<std::pair<uint64_t, uint16_t>, size_t> last;
    for (size_t i = 0; i < key.resources.size(); ++i)
      last[{key.resources[i].name.packed(), key.resources[i].type_code}] = i;
    for (const KeyResourceEntry& entry : key.resources) {
      std::string extension = extension_of_type(entry.type_code);
      fuzz::fuzz_check(lookup_resource(key, entry.name, extension) ==
                           &key.resources[last.at({entry.name.packed(), entry.type_code})],
                       "an entry read from the index does not find the last of its name");
      fuzz::accept_failures([&] { locate_in_biff(key, entry.name, extension); });
    }
    Bytes written = encode_key(key);
    KeyIndex again = load_key(common, "fuzz.key", written);
    fuzz::fuzz_check(encode_key(again) == written, "the written index does not read back");
  });
}
