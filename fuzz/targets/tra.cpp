// Translation files: parse, build the table and follow every value's
// references.
#include "dialogue/translation.h"
#include "harness.h"

using namespace vexmoor;

// In the second seed @11 and @12 refer to each other, so following either one never arrives at a
// text.
VEXMOOR_FUZZ_SEEDS {
  return {
      "@1 = ~Hello~ [GREET01]\n@2 = \"Two\" ~Main~ ~Female~ [M] [F]\n#3 = #42\n@4 = @1\n",
      "/* comment */ @10 = ~line\none~ // end\n@11 = @12\n@12 = @11\n",
  };
}

VEXMOOR_FUZZ_TARGET(data) {
  Common& common = fuzz::quiet_common();
  fuzz::accept_failures([&] {
    TranslationEntries entries;
    {
      // The guard ends with this block, so the file context covers the parse but not the lookups,
      // which need entries to outlive it.
      FileContextGuard guard(common.parse, "FUZZ.TRA");
      entries = parse_translations(common.parse, data);
    }
    TranslationStack stack;
    stack.push(translation_table(entries));
    for (const auto& entry : entries)
      fuzz::accept_failures([&] { follow_translations(common.out, stack, entry.second); });
  });
}
