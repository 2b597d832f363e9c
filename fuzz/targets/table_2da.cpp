// 2DA tables: split into rows, read as a spell-limit table and count the
// spells of every class at a few levels.
#include "harness.h"
#include "rules/game_tables.h"

using namespace vexmoor;

VEXMOOR_FUZZ_SEEDS {
  return {
      "2DA V1.0\n0\n     1 2 3 4 5 6 7 8 9\n1 1 0 0 0 0 0 0 0 0\n2 2 1 0 0 0 0 0 0 0\n",
      "2DA V1.0\n*\r\n\tNAME\tVALUE\r\nROW1\tA\t-3\r\n  ROW2 B +4 extra\r\n",
      "2DA\n",
  };
}

VEXMOOR_FUZZ_TARGET(data) {
  fuzz::accept_failures([&] {
    GameTable table = parse_game_table(data);
    for (size_t i = 0; i < table.rows().size(); ++i) {
      is_table_heading(table, i);
      fuzz::fuzz_check(table.find(table.rows()[i].name) != nullptr, "a row is not found by its name");
    }
    // The same table stands for every class's limits and the bonuses.
    SpellLimits limits;
    SpellLimitTable rows = spell_limit_table(table);
    for (const char* label : {"WIZ", "SOR", "RGR", "PAL", "DRD", "CLR", "BRD", "BON"})
      limits.tables[label] = rows;
    CreatureClassLevels classes;
    for (int class_index = kBarbarian; class_index <= kWizard; ++class_index)
      classes.push_back({class_index, 1 + class_index % 3});
    max_spells_per_level(limits, classes);
    for (const auto& [key, values] : rows)
      max_spells_per_level(limits, {{kWizard, static_cast<int>(key)}, {kCleric, static_cast<int>(key)}});
  });
}
