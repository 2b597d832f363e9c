// The statistics section of a converted item's identified description,
// generated from its record: general properties, weapon or armour figures,
// the effects while equipped, and one block per ability with its effects.
//
// The lookups go to the Target's pseudo identifier files TARGCAT (the
// category's symbol, the item kind), TARGNAME (its display name) and TARGOP
// (effect names). A figure the generator does not cover (a category without
// a symbol, a weapon kind without a feat, an unknown ability or damage
// type, an opcode without a symbol) leaves its part out of the description,
// with one line in the "ITM" error file naming the item and the part: an
// item described wrongly would go unnoticed, one described in part still
// converts.
#pragma once

#include <string>
#include <string_view>

#include "convert/item/item_record.h"
#include "rules/rules_context.h"

namespace vexmoor {

// The generated section of item `item_name` (named in messages).
std::string describe_item(RulesContext& ctx, const std::string& item_name, const ItemRecord& item);

// Appends the line of one effect, indented by `indent` spaces, to `text`;
// an effect without a text appends nothing.
void describe_effect(RulesContext& ctx, std::string& text, int indent,
                     const std::string& item_name, const EffectRecord& effect);

// The old description up to its statistics section (everything from the
// first "STATISTICS" on is dropped; a text without it gets the blank line
// that would have come before it), followed by the generated section.
std::string description_with_statistics(std::string_view old_text, std::string_view section);

}  // namespace vexmoor
