// TLK string tables: load, look every entry up by its text and describe
// it, and write the table back: what was read must read back the same.
#include "gamefiles/tlk.h"
#include "harness.h"
#include "support/fixture_bytes.h"

using namespace vexmoor;

VEXMOOR_FUZZ_SEEDS {
  using namespace vexmoor::testing;
  return {
      tlk_bytes({}),
      tlk_bytes({{"<NO TEXT>"}, {"Hello there.", "GREET01", 7, 10, 20}, {"Line\r\nbreak"},
                 {"Hello there."}, {"", "SOUNDONLY", 2}}),
  };
}

VEXMOOR_FUZZ_TARGET(data) {
  Common& common = fuzz::quiet_common();
  fuzz::accept_failures([&] {
    TlkTable table = load_tlk(common, "fuzz.tlk", data);
    TextIndex index;
    index.reserve(table.size());
    for (size_t i = 0; i < table.size(); ++i) index.add(table[i].text, static_cast<int32_t>(i));
    for (size_t i = 0; i < table.size(); ++i) {
      const TlkEntry& entry = table[i];
      int32_t found = lookup_string(StringSpec{entry.text, entry.sound, "", ""}, table, nullptr, index);
      fuzz::fuzz_check(found >= static_cast<int32_t>(i), "an entry is not found by its own text");
      describe_strref(table, static_cast<int32_t>(i));
      describe_strref_one_line(table, static_cast<int32_t>(i));
    }
    describe_strref(table, -1);
    describe_strref(table, static_cast<int32_t>(table.size()));
    Bytes written = encode_tlk(table);
    fuzz::fuzz_check(load_tlk(common, "fuzz.tlk", written) == table,
                     "the written table does not read back");
  });
}
