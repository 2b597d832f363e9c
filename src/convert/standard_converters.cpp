// The table of every converter the program has.
#include "convert/convert_context.h"
#include "convert/item_bg1.h"
#include "convert/item_bg2.h"
#include "convert/spell.h"

namespace vexmoor {

std::string converter_key(const std::string& type, GameVariant source_variant) {
  return type + "/" + text_of_variant(source_variant);
}

ConverterTable standard_converters() {
  // The per-type converters join this table as they are written:
  //   "ARE", "BCS", "DLG", "GAM", "SPL", "STO", "WED", "WMP",
  //   "CRE/BG1", "CRE/BG2", "ITM/BG1", "ITM/BG2".
  ConverterTable table;
  table["ITM/BG1"] = convert_item_from_bg1;
  table["ITM/BG2"] = convert_item_from_bg2;
  table["SPL"] = convert_spell;
  return table;
}

}  // namespace vexmoor
