// Read-only services over the games' own tables: 2DA text tables, the
// Target's numbers for the actions and triggers the program generates, the
// spell limits per spell level, and the display names of Target items,
// spells and creatures.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/common.h"
#include "gamefiles/game.h"

namespace vexmoor {

struct RulesContext;

struct GameTableRow {
  std::string name;
  std::vector<std::string> values;
};

// The rows of one 2DA table. The signature line and the header line are
// rows too: "2DA" with the value "V1.0", and a row named after the default
// value whose values are the column labels.
class GameTable {
 public:
  void add_row(std::string name, std::vector<std::string> values);
  // The values of the row read last under the name, or nullptr.
  const std::vector<std::string>* find(std::string_view name) const;
  // Every row, duplicates included, in file order.
  const std::vector<GameTableRow>& rows() const { return rows_; }

 private:
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
  };
  std::vector<GameTableRow> rows_;
  std::unordered_map<std::string, size_t, NameHash, std::equal_to<>> latest_;
};

// Whether row `index` of the table is its signature row ("2DA", first) or
// the header row that follows it, rather than data.
bool is_table_heading(const GameTable& table, size_t index);

// Lines split at every run of CR and LF; no empty line is yielded.
std::vector<std::string_view> split_table_lines(std::string_view text);
// Fields split at every run of tabs and spaces; a line that begins or ends
// with one has an empty first or last field.
std::vector<std::string> split_table_fields(std::string_view line);
// The rows of a table text; the second and third lines are joined by one
// space when there are at least three.
GameTable parse_game_table(std::string_view text);
// The table (name, "2DA") of the game; a missing or unreadable table fails
// as the resource loader does.
GameTable read_game_table(Common& common, Game& game, std::string_view name);

// The Target's number of an action or trigger symbol the program's own code
// needs. A missing symbol prints "ERROR: PROGRAMMER: %s is not a Target
// action" (or "... trigger") and ends the program with status 1.
int32_t target_action_number(RulesContext& ctx, const std::string& symbol);
int32_t target_trigger_number(RulesContext& ctx, const std::string& symbol);

// The Target's spell-limit tables, per label, from integer row key to
// integer values (0 for anything that is not a decimal number).
using SpellLimitTable = std::unordered_map<int64_t, std::vector<int64_t>>;
struct SpellLimits {
  std::map<std::string, SpellLimitTable> tables;  // "BON", "BRD", ... "WIZ"
};

// Class indices of a creature's class list.
enum CreatureClassIndex {
  kBarbarian = 0,
  kBard = 1,
  kCleric = 2,
  kDruid = 3,
  kFighter = 4,
  kMonk = 5,
  kPaladin = 6,
  kRanger = 7,
  kRogue = 8,
  kSorcerer = 9,
  kWizard = 10,
};

// (class index, level) for each class of a creature, in order.
using CreatureClassLevels = std::vector<std::pair<int, int>>;

// The spells a creature of these classes may hold at spell levels 1 to 9.
// The eight tables are read on the first call and kept; a missing table
// fails the call and the next one tries again.
std::array<int64_t, 9> max_spells_per_level(RulesContext& ctx, const CreatureClassLevels& classes);
std::array<int64_t, 9> max_spells_per_level(const SpellLimits& limits,
                                            const CreatureClassLevels& classes);
SpellLimits read_spell_limits(Common& common, Game& target);
// One table's data rows by key; of rows with the same key the later one is
// kept. The signature and header rows are left out: their key would be 0,
// and level 0 would read the column labels as spell counts.
SpellLimitTable spell_limit_table(const GameTable& table);

// The display text of a Target item, spell or creature, or "Special" when it
// has none or cannot be read. Never fails.
std::string target_item_name(RulesContext& ctx, const std::string& name);
std::string target_spell_name(RulesContext& ctx, const std::string& name);
std::string target_creature_name(RulesContext& ctx, const std::string& name);

}  // namespace vexmoor
