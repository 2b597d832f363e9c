// The rewrite of a BG2 creature record for IWD2's rules: classes and
// levels, hit points, saving throws, skills, feats, ability scores, races,
// memorised spells, weapons for unarmed creatures, undroppable items and
// script tweaks, in that order.
//
// Random choices (added spells and weapons, ammunition counts) come from the
// run's seeded generator. Reports go to the "CRE", "INFO" and "RACE" error
// files; a failed spell-limit computation or an empty random spell list ends
// the program with status 1.
#pragma once

#include <string>

#include "convert/convert_context.h"
#include "convert/creature/creature_record.h"

namespace vexmoor {

// Rewrites `record` in place. `in_party` is true for a joinable character
// of a saved game: it gets no weapons added.
void mutate_creature(ConvertContext& ctx, const std::string& target_name,
                     const std::string& source_name, CreatureRecord& record, bool in_party);

// The classes of the Source class symbol for a creature of total level L
// (an unknown symbol gives a fighter of level L).
CreatureClassLevels map_source_class(const std::string& class_symbol, int total_level);

// The number of classes of the Source class symbol (1 for an unknown one).
int source_class_count(const std::string& class_symbol);

// The Target spell level of a Target spell resource: the level digit of a
// wizard or priest spell name (SPWI304 is level 3), else the level stored
// in the Target's spell, else 1.
int target_spell_level(ConvertContext& ctx, const std::string& spell);

}  // namespace vexmoor
