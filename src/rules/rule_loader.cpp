/*
 * Turns parsed rule entries into the run's shared rule state, and derives further rules from
 * Source tables. A list entry first becomes a plain lookup rule; its category then decides whether
 * a side table is filled too. A brace entry has its Target name chosen through the naming code, is
 * queued for conversion and becomes a lookup rule for that name. Entries take effect in the order
 * they arrive, and nothing is rolled back when a later one fails.
 */
#include "rules/rule_loader.h"

#include <cstdint>
#include <optional>
#include <vector>

#include "common/error.h"
#include "common/files.h"
#include "common/format.h"
#include "common/latin1.h"
#include "common/parse_context.h"
#include "gamefiles/not_found.h"
#include "rules/game_tables.h"
#include "rules/naming.h"
#include "rules/spell_numbers.h"
#include "scripts/ids_cache.h"

namespace vexmoor {

namespace {

int64_t rule_integer(const std::string& text) {
  std::optional<int64_t> value = integer_literal(text);
  if (!value) throw Failure(format("[%s] is not an integer", text.c_str()));
  return *value;
}

// Builds the whole list before returning, so one bad number throws before the caller assigns and
// the earlier list stays.
std::vector<int64_t> rule_integers(const std::vector<std::string>& values) {
  std::vector<int64_t> numbers;
  numbers.reserve(values.size());
  for (const std::string& value : values) numbers.push_back(rule_integer(value));
  return numbers;
}

// A slot or tier number within [0, count).
size_t table_index(const std::string& text, size_t count, const char* what) {
  int64_t index = rule_integer(text);
  // With a count of 10, "9" passes, while "10" and "-1" fail with "outside 0 to 9".
  if (index < 0 || static_cast<uint64_t>(index) >= count)
    throw Failure(format("%s %lld is outside 0 to %d", what, static_cast<long long>(index),
                         static_cast<int>(count) - 1));
  return static_cast<size_t>(index);
}

// The spell resource of a symbol of a game's SPELL file. A missing symbol is
// a fault of the rules the program ships: it ends the run.
std::string spell_of_symbol(RulesContext& ctx, Game& game, const std::string& symbol,
                            const char* missing_message) {
  const IdsTable& table = get_ids(ctx.common, ctx.ids, game, "SPELL");
  const IdsEntry* entry = table.find_symbol(symbol);
  if (entry == nullptr) {
    ctx.common.out.log_and_print(missing_message, symbol.c_str());
    throw ExitRequest(1);
  }
  return spell_resource_of_number(entry->number);
}

void apply_list_rule(RulesContext& ctx, const ListRule& rule) {
  RuleState& state = ctx.rules;
  auto [key_base, category] = split_resource_name(rule.key);
  if (rule.values.empty()) throw Failure("the entry has no values");
  const std::string& first = rule.values.front();
  auto [value_base, value_extension] = split_resource_name(first);

  // Entered before the category is looked at, so this rule stays even if a branch below rejects
  // the entry. Only the first value is used, without its extension.
  state.rule_table.add_rule(to_upper_latin1(key_base), category, value_base);

  if (category == "spell") {
    std::string source =
        spell_of_symbol(ctx, ctx.source(), key_base, "ERROR: PROGRAMMER: %s not in Source SPELL.IDS\n");
    std::string target = spell_of_symbol(ctx, ctx.target(), value_base,
                                         "ERROR: PROGRAMMER: %s not in Target SPELL.IDS\n");
    // A spell entry thus gives two rules: symbol to symbol above, and here spell resource to spell
    // resource under "SPL".
    state.rule_table.add_rule(source, "SPL", std::move(target));
  } else if (category == "random_memorize") {
    size_t slot = table_index(key_base, kMemorizeSlots, "slot");
    const IdsTable& spells = get_ids(ctx.common, ctx.ids, ctx.target(), "SPELL");
    // Collected apart from the slot, so an unknown symbol leaves the slot's previous list
    // untouched. Unlike in a "spell" entry, it fails this entry and does not end the run.
    std::vector<std::string> names;
    names.reserve(rule.values.size());
    for (const std::string& symbol : rule.values) {
      const IdsEntry* entry = spells.find_symbol(symbol);
      if (entry == nullptr) throw Failure(format("[%s] not in Target SPELL.IDS", symbol.c_str()));
      names.push_back(spell_resource_of_number(entry->number));
    }
    state.random_memorize[slot] = std::move(names);
  } else if (WeaponTiers* table = state.weapon_table(category)) {
    // A later entry for the same tier replaces the list and does not extend it.
    size_t tier = table_index(key_base, kWeaponTiers, "tier");
    (*table)[tier] = rule.values;
  } else if (category == "convert_animation") {
    // For a first value "A.B" the target is "B" and the single prefix pair is (A, A), so the
    // prefix keeps its name.
    state.animation_conversions[key_base] =
        AnimationConversion{value_extension, {{value_base, value_base}}};
  } else if (category == "rename_animation") {
    // The key carries both animations: "OLD>NEW" is filed under "OLD" with target "NEW". Each
    // value "P.Q" then adds the prefix pair (P, Q).
    size_t arrow = key_base.find('>');
    if (arrow == std::string::npos)
      throw Failure(format("[%s] has no '>' between the old and the new animation",
                           key_base.c_str()));
    AnimationConversion conversion{key_base.substr(arrow + 1), {}};
    conversion.prefixes.reserve(rule.values.size());
    for (const std::string& value : rule.values) conversion.prefixes.push_back(split_resource_name(value));
    state.animation_conversions[key_base.substr(0, arrow)] = std::move(conversion);
  } else if (category == "cre_script_tweak") {
    // Entries for one creature add up script by script; repeating a script replaces its
    // replacement.
    state.creature_script_tweaks[key_base][value_base] = value_extension;
  } else if (category == "random_hair") {
    state.random_hair = rule_integers(rule.values);
  } else if (category == "random_skin") {
    state.random_skin = rule_integers(rule.values);
  } else if (category == "wed_overlay") {
    // The right side is evaluated first, so a bad number leaves no empty overlay entry behind.
    state.wed_overlays[key_base] = rule_integers(rule.values);
  }
}

void apply_convert_rule(RulesContext& ctx, const ConvertRule& rule) {
  auto [key_base, category] = split_resource_name(rule.key);
  if (rule.values.empty()) throw Failure("the entry has no values");
  auto [value_base, value_extension] = split_resource_name(rule.values.front());
  // The name is fixed now, so the conversion asked for later uses it even
  // though the rule below already answers the key.
  std::string target = target_name(ctx, value_base, value_extension);
  // The request takes a copy of the name, so it has to be queued before the rule below moves the
  // string away.
  ctx.rules.requested_conversions.push_front(
      RequestedConversion{value_base, value_extension, target});
  ctx.rules.rule_table.add_rule(to_upper_latin1(key_base), category, std::move(target));
}

}  // namespace

void apply_rule(RulesContext& ctx, const Rule& rule) {
  if (const auto* list = std::get_if<ListRule>(&rule)) {
    apply_list_rule(ctx, *list);
  } else if (const auto* convert = std::get_if<ConvertRule>(&rule)) {
    apply_convert_rule(ctx, *convert);
  } else {
    throw Failure("an indexed entry is not a conversion rule");
  }
}

// The consumer holds a reference to the context, which must outlive it.
RuleConsumer rule_loader(RulesContext& ctx) {
  return [&ctx](const Rule& rule) { apply_rule(ctx, rule); };
}

void load_interdialogue_rules(RulesContext& ctx) {
  GameTable table = read_game_table(ctx.common, ctx.source(), "INTERDIA");
  const std::vector<GameTableRow>& rows = table.rows();
  for (size_t i = 0; i < rows.size(); ++i) {
    const GameTableRow& row = rows[i];
    // Both rules below take the first value, which a row without values does not have.
    if (row.values.empty()) continue;
    // The signature row and the header row (default value and column
    // labels) are not characters.
    if (is_table_heading(table, i)) continue;
    std::string name = row.name.substr(0, 8);
    ctx.rules.rule_table.add_rule(name, "interdia", row.values.front());
    // Asking for the creature's name also fixes it if it had none, so a later conversion gets the
    // same one. Both rules use the row name cut to 8 characters.
    ctx.rules.rule_table.add_rule(target_name(ctx, name, "CRE"), "interdia", row.values.front());
  }
}

void list_spawn_groups(RulesContext& ctx) {
  GameTable table = read_game_table(ctx.common, ctx.source(), "SPAWNGRP");
  // The header line is filed under the table's default value, "0".
  const std::vector<std::string>* columns = table.find("0");
  // A table without such a row is no error; there is simply nothing to log.
  if (columns == nullptr) return;
  for (const std::string& column : *columns)
    ctx.common.out.log_only("convert_spawngrp: %s\n", to_upper_latin1(column).c_str());
}

}  // namespace vexmoor
