// Spell rules derived from the two games' spell lists.
//
// Both games number their spells in SPELL.IDS; a symbol both games know
// maps the Source spell resource to the Target one. An IWD2 Target also
// numbers its spells by their row in LISTSPLL.2DA, which creatures store in
// place of resource names.
#pragma once

#include <string_view>

#include "rules/rules_context.h"

namespace vexmoor {

// Adds (Source spell resource, "SPL") -> Target spell resource for every
// SPELL.IDS symbol of the Source that the Target also has (these hide rule
// file entries for the same spell), and for an IWD2 Target
// (spell resource, "listspll") -> LISTSPLL row number. A spell number
// outside 1000 to 4999 fails with "Spell_to_num_res %d".
void load_spell_rules(RulesContext& ctx);

// The LISTSPLL part on the table's text, for the given rule table.
void add_listspll_rules(RuleTable& table, std::string_view listspll_text);

}  // namespace vexmoor
