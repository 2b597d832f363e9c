// Identifier files: parse with both name-character sets and look every
// entry up by number and by symbol.
#include "harness.h"
#include "scripts/ids_table.h"

using namespace vexmoor;

// The handwritten seeds add a nested comment, a symbol with parentheses, hexadecimal and negative
// numbers, and a file with no entries.
VEXMOOR_FUZZ_SEEDS {
  std::vector<Bytes> seeds;
  for (const char* file : {"TRIGGER", "ACTION", "OBJECT", "EA", "SPELL"})
    seeds.push_back(fuzz::fixed_ids_text(file));
  seeds.push_back("IDS V1.0\n/* a /* nested */ comment */ 5 Orc(Gray)\n0x10 ELF\n-1 NONE\n");
  seeds.push_back("IDS\n");
  return seeds;
}

VEXMOOR_FUZZ_TARGET(data) {
  Common& common = fuzz::quiet_common();
  for (bool wide : {false, true}) {
    // Each character set has its own accept_failures call, so a file refused with one is still
    // parsed with the other.
    fuzz::accept_failures([&] {
      FileContextGuard guard(common.parse, "FUZZ.IDS");
      IdsTable table = parse_ids_file(common.parse, "FUZZ", data, wide);
      for (const IdsEntry& entry : table.entries()) {
        // Any entry will do here, so a number that occurs twice is no finding.
        fuzz::fuzz_check(table.find_number(entry.number) != nullptr,
                         "an entry is not found by its number");
        fuzz::fuzz_check(table.find_symbol(entry.symbol) != nullptr,
                         "an entry is not found by its symbol");
        symbol_of_number(table, entry.number);
      }
    });
  }
}
