/*
 * Fills the rule table with spell rules: spells are paired between the games by their SPELL.IDS
 * symbol, and for an IWD2 Target the LISTSPLL text is then scanned for row numbers.
 */
#include "rules/translate_spells.h"

#include "common/latin1.h"
#include "common/regex.h"
#include "rules/naming.h"
#include "rules/spell_numbers.h"
#include "scripts/ids_cache.h"

namespace vexmoor {

void add_listspll_rules(RuleTable& table, std::string_view listspll_text) {
  // A row number at the start of a line, then the first spell resource after it.
  static constexpr const char* kRowPattern = "^\\([0-9]+\\)[^S]*\\(SP.....\\)";
  // Case matters: small letters s before the resource are passed over, but the first capital S
  // after the row number must begin it.
  Regex row = Regex::compile(kRowPattern, RegexOptions{.ignore_case = false, .multi_line = true});
  RegexMatch match;
  size_t from = 0;
  while (from <= listspll_text.size() && row.search_from(listspll_text, from, &match)) {
    table.add_rule(to_upper_latin1(match.groups[2]), "listspll", match.groups[1]);
    // Moving on by at least one byte keeps the same row from matching again.
    from = match.offset + 1;
  }
}

void load_spell_rules(RulesContext& ctx) {
  const IdsTable& source_spells = get_ids(ctx.common, ctx.ids, ctx.source(), "SPELL");
  const IdsTable& target_spells = get_ids(ctx.common, ctx.ids, ctx.target(), "SPELL");
  for (const IdsEntry& entry : source_spells.entries()) {
    if (entry.symbol.empty()) continue;
    const IdsEntry* target = target_spells.find_symbol(entry.symbol);
    if (target == nullptr) continue;
    // The two numbers may differ; only the symbol has to agree.
    ctx.rule_table().add_rule(spell_resource_of_number(entry.number), "SPL",
                              spell_resource_of_number(target->number));
  }
  if (ctx.target_variant == GameVariant::IWD2) {
    Bytes listspll = load_target_resource(ctx, "LISTSPLL", "2DA");
    add_listspll_rules(ctx.rule_table(), listspll);
  }
}

}  // namespace vexmoor
