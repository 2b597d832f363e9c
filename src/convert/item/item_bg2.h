// BG2 items for IWD2: the item is read into a record, adapted to the
// Target (strings, icons, effects, category and kind, usability, and a
// generated statistics section in its identified description) and written
// as ITM V2.0.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "convert/convert_context.h"
#include "convert/item/item_record.h"

namespace vexmoor {

// Loads Source item `source_name`, converts it and saves TARGET_NAME.ITM.
// Records whether the item may be dropped ("is_droppable" = "yes" or "no")
// and whether it is a melee weapon ("is_melee_weapon" = "yes") under its
// Target name, the name creatures carry it by. A failure to read or adapt
// it is written to the "ITM" error file and passed on.
void convert_item_from_bg2(ConvertContext& ctx, const std::string& target_name,
                           const std::string& source_name);

// The usability bits of a BG2 item as IWD2 reads them (a set bit bars).
uint32_t iwd2_usability(uint32_t bg2_usability);

// Adapts the record in place; `item_name` names the item in messages,
// `target_name` in the "USE" error file.
void adapt_item_for_iwd2(ConvertContext& ctx, ItemRecord& item, const std::string& item_name,
                         const std::string& target_name);

// The Target categories (TARGCAT symbols) that items of the BG2 category
// `category` (a TARGCAT symbol) may become: armour and shields are one
// category each in BG2 and one per kind in the Target. Empty for the other
// categories, which keep their number.
std::vector<std::string_view> target_kinds_of_category(std::string_view category);

}  // namespace vexmoor
