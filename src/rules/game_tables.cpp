/*
 * Turns 2DA text into rows of strings, and sums from such rows, read as numbers, how many spells a
 * creature may hold at each spell level. Text passes through the line and field splitters into a
 * table that owns its strings; the spell limits are then built from those rows and kept in the
 * rules context for later calls. Separately, symbols are resolved to numbers through the Target's
 * IDS tables, and display names are read from resource bytes by way of the string table. A symbol
 * that is not found ends the program, whereas a name that cannot be read becomes a placeholder.
 */
#include "rules/game_tables.h"

#include "common/bytes.h"
#include "common/error.h"
#include "common/format.h"
#include "rules/naming.h"
#include "rules/rules_context.h"
#include "scripts/ids_cache.h"

namespace vexmoor {

// The index is taken before the push, so it is the new row's position, and the name is copied into
// the map before it is moved into the row. A repeated name overwrites its index while both rows
// stay in the list.
void GameTable::add_row(std::string name, std::vector<std::string> values) {
  latest_[name] = rows_.size();
  rows_.push_back(GameTableRow{std::move(name), std::move(values)});
}

// The pointer leads into the row list, so it must not be kept across a later add_row, which may
// move the rows.
const std::vector<std::string>* GameTable::find(std::string_view name) const {
  auto it = latest_.find(name);
  return it == latest_.end() ? nullptr : &rows_[it->second].values;
}

// Only an exact "2DA" as the first row's name marks a heading; a table without it has data from
// row 0 on.
bool is_table_heading(const GameTable& table, size_t index) {
  const std::vector<GameTableRow>& rows = table.rows();
  if (rows.empty() || rows[0].name != "2DA") return false;
  return index <= 1;
}

// The views point into `text`, which must outlive them. "a\r\n\r\nb" gives "a" and "b".
std::vector<std::string_view> split_table_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    if (end > start) lines.push_back(text.substr(start, end - start));
    start = text.find_first_not_of("\r\n", end);
    if (start == std::string_view::npos) break;
  }
  return lines;
}

// At least one field comes back, even for an empty line; parse_game_table relies on that when it
// takes the first field as the row name. "a  b " gives "a", "b" and "".
std::vector<std::string> split_table_fields(std::string_view line) {
  std::vector<std::string> fields;
  size_t start = 0;
  while (true) {
    size_t end = line.find_first_of(" \t", start);
    if (end == std::string_view::npos) {
      fields.emplace_back(line.substr(start));
      return fields;
    }
    fields.emplace_back(line.substr(start, end - start));
    start = line.find_first_not_of(" \t", end);
    // A trailing run leaves one empty last field.
    if (start == std::string_view::npos) start = line.size();
  }
}

// The lines "2DA V1.0", "0", "1 2 3" and "1 4 2 0" become three rows: "2DA" with V1.0, "0" with 1,
// 2, 3, and "1" with 4, 2, 0. With only two lines nothing is joined.
GameTable parse_game_table(std::string_view text) {
  std::vector<std::string_view> lines = split_table_lines(text);
  std::vector<std::string> joined;
  joined.reserve(lines.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    // The default value and the column labels form one row.
    if (i == 1 && lines.size() >= 3) {
      std::string line(lines[1]);
      line += ' ';
      line += lines[2];
      joined.push_back(std::move(line));
      // The third line is already part of the joined row, so it is skipped here.
      ++i;
    } else {
      joined.emplace_back(lines[i]);
    }
  }
  GameTable table;
  for (const std::string& line : joined) {
    std::vector<std::string> fields = split_table_fields(line);
    std::string name = std::move(fields.front());
    fields.erase(fields.begin());
    table.add_row(std::move(name), std::move(fields));
  }
  return table;
}

GameTable read_game_table(Common& common, Game& game, std::string_view name) {
  return parse_game_table(load_resource(common, game, name, "2DA").contents);
}

namespace {

// `message` is a format string that takes the symbol as its one argument.
int32_t target_number(RulesContext& ctx, const char* file, const char* message,
                      const std::string& symbol) {
  // A table that cannot be read fails as the loader does; only a symbol
  // missing from a table that was read ends the program.
  const IdsTable& table = get_ids(ctx.common, ctx.ids, ctx.target(), file);
  const IdsEntry* entry = table.find_symbol(symbol);
  if (entry == nullptr) {
    ctx.common.out.log_and_print(message, symbol.c_str());
    throw ExitRequest(1);
  }
  return entry->number;
}

// A decimal number filling the whole text, else 0.
int64_t decimal_or_zero(std::string_view text) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  if (i == text.size()) return 0;
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return 0;
    // Stopping here keeps the next step, at most value * 10 + 9, within 64 bits, so a number too
    // long to hold counts as 0 instead of overflowing.
    if (value > (INT64_MAX - 9) / 10) return 0;
    value = value * 10 + (text[i] - '0');
  }
  return negative ? -value : value;
}

}  // namespace

// A row "3" with the fields "2", "1" and "-" is stored under key 3 as 2, 1, 0. Fields are never
// dropped, so a position in the values still stands for the spell level.
SpellLimitTable spell_limit_table(const GameTable& table) {
  SpellLimitTable result;
  for (size_t i = 0; i < table.rows().size(); ++i) {
    if (is_table_heading(table, i)) continue;
    const GameTableRow& row = table.rows()[i];
    std::vector<int64_t> values;
    values.reserve(row.values.size());
    for (const std::string& value : row.values) values.push_back(decimal_or_zero(value));
    // Of rows with the same key, the later in the file is kept.
    result[decimal_or_zero(row.name)] = std::move(values);
  }
  return result;
}

namespace {

// The label of a class's own limit table, and the key of the row in the "BON" table that is added
// to it.
struct ClassLimits {
  const char* table;
  int64_t bonus_key;
};

const ClassLimits* limits_of_class(int class_index) {
  static constexpr ClassLimits kBardLimits{"BRD", 5}, kClericLimits{"CLR", 2},
      kDruidLimits{"DRD", 2}, kPaladinLimits{"PAL", 2}, kRangerLimits{"RGR", 2},
      kSorcererLimits{"SOR", 5}, kWizardLimits{"WIZ", 1};
  switch (class_index) {
    case kBard: return &kBardLimits;
    case kCleric: return &kClericLimits;
    case kDruid: return &kDruidLimits;
    case kPaladin: return &kPaladinLimits;
    case kRanger: return &kRangerLimits;
    case kSorcerer: return &kSorcererLimits;
    case kWizard: return &kWizardLimits;
    default: return nullptr;  // barbarian, fighter, monk, rogue cast nothing
  }
}

// A missing table and a missing row both give nullptr, so a level the table does not list adds no
// spells.
const std::vector<int64_t>* row_of(const SpellLimits& limits, const char* table, int64_t key) {
  auto t = limits.tables.find(table);
  if (t == limits.tables.end()) return nullptr;
  auto row = t->second.find(key);
  return row == t->second.end() ? nullptr : &row->second;
}

// Adds a table value to a spell count. Tables hold whatever numbers a mod
// wrote, so a sum that does not fit is the table's error.
void add_spells(int64_t& count, int64_t value, const char* table, size_t level_index) {
  // The builtin returns true when the sum does not fit. The index counts from 0, so index 0 is
  // reported as spell level 1.
  if (__builtin_add_overflow(count, value, &count))
    throw Failure(format("MXSPL%s.2DA: the spell count of spell level %d does not fit", table,
                         static_cast<int>(level_index + 1)));
}

std::string display_name(RulesContext& ctx, const std::string& name, const char* type,
                         size_t offset) {
  try {
    Bytes bytes = load_target_resource(ctx, name, type);
    // The number is signed, so a negative one must be ruled out before the cast to size_t. It is
    // still looked up among the queued strings.
    int32_t strref = read_i32(bytes, offset);
    const TlkTable& dialog = ctx.target().dialog;
    if (strref >= 0 && static_cast<size_t>(strref) < dialog.size())
      return dialog[static_cast<size_t>(strref)].text;
    // A resource converted earlier in this run names a string that is only
    // queued for the Target table so far.
    if (const StringSpec* queued = ctx.new_strings.queued_string(strref)) return queued->text;
  } catch (const Failure&) {
    // Reported where it was found; the description shows the placeholder.
  }
  return "Special";
}

}  // namespace

int32_t target_action_number(RulesContext& ctx, const std::string& symbol) {
  return target_number(ctx, "ACTION", "ERROR: PROGRAMMER: %s is not a Target action", symbol);
}

int32_t target_trigger_number(RulesContext& ctx, const std::string& symbol) {
  return target_number(ctx, "TRIGGER", "ERROR: PROGRAMMER: %s is not a Target trigger", symbol);
}

SpellLimits read_spell_limits(Common& common, Game& target) {
  static constexpr const char* kLabels[] = {"WIZ", "SOR", "RGR", "PAL", "DRD", "CLR", "BRD", "BON"};
  SpellLimits limits;
  // The map key is the bare label, as limits_of_class gives it, while the resource name carries
  // the "MXSPL" prefix.
  for (const char* label : kLabels)
    limits.tables[label] = spell_limit_table(read_game_table(common, target, std::string("MXSPL") + label));
  return limits;
}

// For a cleric of level 3 whose CLR row is 2, 1, 0 and whose BON row 2 is 1, 1, 1, the result
// starts 3, 2, 0: a level where the class row has 0 gets no bonus. Several classes add up, and
// each brings its own bonus.
std::array<int64_t, 9> max_spells_per_level(const SpellLimits& limits,
                                            const CreatureClassLevels& classes) {
  std::array<int64_t, 9> spells{};
  for (auto [class_index, level] : classes) {
    const ClassLimits* class_limits = limits_of_class(class_index);
    if (class_limits == nullptr) continue;
    const std::vector<int64_t>* row = row_of(limits, class_limits->table, level);
    if (row == nullptr) continue;
    const std::vector<int64_t>* bonus = row_of(limits, "BON", class_limits->bonus_key);
    // Only nine spell levels exist; bonus values count where they exist.
    for (size_t i = 0; i < row->size() && i < spells.size(); ++i) {
      add_spells(spells[i], (*row)[i], class_limits->table, i);
      if (bonus != nullptr && (*row)[i] != 0 && i < bonus->size())
        add_spells(spells[i], (*bonus)[i], "BON", i);
    }
  }
  return spells;
}

std::array<int64_t, 9> max_spells_per_level(RulesContext& ctx,
                                            const CreatureClassLevels& classes) {
  // The assignment happens only after all the tables have been read, so a failure leaves the cache
  // empty rather than half filled.
  if (!ctx.rules.spell_limits) ctx.rules.spell_limits = read_spell_limits(ctx.common, ctx.target());
  return max_spells_per_level(*ctx.rules.spell_limits, classes);
}

// The three name functions differ only in the type and in the byte offset of the string number: 12
// for items and creatures, 8 for spells.
std::string target_item_name(RulesContext& ctx, const std::string& name) {
  return display_name(ctx, name, "ITM", 12);
}

std::string target_spell_name(RulesContext& ctx, const std::string& name) {
  return display_name(ctx, name, "SPL", 8);
}

std::string target_creature_name(RulesContext& ctx, const std::string& name) {
  return display_name(ctx, name, "CRE", 12);
}

}  // namespace vexmoor
