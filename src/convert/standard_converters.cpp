// The table of every converter the program has.
#include "convert/area/area.h"
#include "convert/convert_context.h"
#include "convert/creature/creature_converters.h"
#include "convert/script/dialogue_converter.h"
#include "convert/item/item_bg1.h"
#include "convert/item/item_bg2.h"
#include "convert/game/saved_game.h"
#include "convert/script/script_converter.h"
#include "convert/item/spell.h"
#include "convert/store/store.h"
#include "convert/area/tileset.h"
#include "convert/world_map.h"

namespace vexmoor {

// Builds the keys of converters that depend on the Source's variant: "CRE" with a variant whose
// text is "BG1" gives "CRE/BG1".
std::string converter_key(const std::string& type, GameVariant source_variant) {
  return type + "/" + text_of_variant(source_variant);
}

// Creatures and items have one converter for each Source variant and no entry under the bare type;
// the other types have only the bare one. A lookup needs both forms of key to reach the whole
// table.
ConverterTable standard_converters() {
  ConverterTable table;
  table["BCS"] = convert_script;
  table["CRE/BG1"] = convert_creature_from_bg1;
  table["CRE/BG2"] = convert_creature_from_bg2;
  table["DLG"] = convert_dialogue;
  table["ITM/BG1"] = convert_item_from_bg1;
  table["ITM/BG2"] = convert_item_from_bg2;
  table["SPL"] = convert_spell;
  table["ARE"] = convert_area;
  table["WED"] = convert_tileset;
  table["STO"] = convert_store;
  table["WMP"] = convert_world_map;
  // Passes on the three arguments of a table entry and returns nothing.
  table["GAM"] = [](ConvertContext& ctx, const std::string& target_name,
                    const std::string& source_name) {
    convert_saved_game(ctx, target_name, source_name);
  };
  return table;
}

}  // namespace vexmoor
