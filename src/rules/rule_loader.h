// The rule loader: how each rule-file entry enters the rule table and the
// side tables, and the start-up rules derived from Source tables.
//
// Every list entry adds (upper-case key base, key category) = value base to
// the rule table; loader categories ("spell", "random_*", the animation,
// script-tweak and overlay categories) fill their side tables as well. A
// brace entry fixes the Target name of its resource at load time, asks for
// that resource to be converted and answers its key with that name. A
// failing entry fails with a Failure, which abandons the rest of its file.
#pragma once

#include "rules/rule_file.h"
#include "rules/rules_context.h"

namespace vexmoor {

// Applies one entry. A "spell" entry whose symbol is missing from a SPELL
// identifier file prints "ERROR: PROGRAMMER: %s not in Source SPELL.IDS\n"
// (or "... Target ...") and ends the program with status 1.
void apply_rule(RulesContext& ctx, const Rule& rule);

// A consumer for load_rule_directory that applies every entry to `ctx`.
RuleConsumer rule_loader(RulesContext& ctx);

// The Source's INTERDIA table as "interdia" rules for each row name and for
// its Target creature name.
void load_interdialogue_rules(RulesContext& ctx);

// Logs "convert_spawngrp: %s\n" for every column of the Source's SPAWNGRP
// table.
void list_spawn_groups(RulesContext& ctx);

}  // namespace vexmoor
