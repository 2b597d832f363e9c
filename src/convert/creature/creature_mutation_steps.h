// The later steps of the creature mutation and the small record helpers
// they share with the earlier ones; only the mutation's own files use this.
#pragma once

#include <cstdint>
#include <string>

#include "convert/convert_context.h"
#include "convert/creature/creature_record.h"

namespace vexmoor::mutation {

// The level of the class in the record's class list, 0 when absent.
int level_of(const CreatureRecord& record, int target_class);
// Whether an item of the record is in the Target slot.
bool slot_taken(const CreatureRecord& record, int slot);
void add_item(CreatureRecord& record, const std::string& name, int slot, uint16_t charges);

// Feat 49, then `remaining` feats by the feat rules, then (4, 20).
void give_feats(ConvertContext& ctx, const std::string& source_name, CreatureRecord& record,
                int remaining);
// Drops spells LISTSPLL lacks, fills every level up to the creature's
// limit from "random_memorize", sorts and merges.
void memorize_spells(ConvertContext& ctx, const std::string& source_name, CreatureRecord& record);
// A launcher, ammunition and a melee or innate weapon for a creature that
// lacks them (never for a party member).
void arm_creature(ConvertContext& ctx, const std::string& source_name, CreatureRecord& record,
                  bool in_party, int total_level);
void allow_dropping(ConvertContext& ctx, const std::string& source_name, CreatureRecord& record);
void tweak_scripts(ConvertContext& ctx, const std::string& source_name, CreatureRecord& record);

}  // namespace vexmoor::mutation
