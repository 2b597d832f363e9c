// The table of every converter the program has.
#include "convert/convert_context.h"

#include "convert/area.h"
#include "convert/saved_game.h"
#include "convert/store.h"
#include "convert/tileset.h"
#include "convert/world_map.h"

namespace vexmoor {

std::string converter_key(const std::string& type, GameVariant source_variant) {
  return type + "/" + text_of_variant(source_variant);
}

ConverterTable standard_converters() {
  // The per-type converters join this table as they are written:
  //   "ARE", "BCS", "DLG", "GAM", "SPL", "STO", "WED", "WMP",
  //   "CRE/BG1", "CRE/BG2", "ITM/BG1", "ITM/BG2".
  ConverterTable table;
  table["ARE"] = convert_area;
  table["WED"] = convert_tileset;
  table["STO"] = convert_store;
  table["WMP"] = convert_world_map;
  table["GAM"] = [](ConvertContext& ctx, const std::string& target_name,
                    const std::string& source_name) {
    convert_saved_game(ctx, target_name, source_name);
  };
  return table;
}

}  // namespace vexmoor
