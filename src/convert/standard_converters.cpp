// The table of every converter the program has.
#include "convert/convert_context.h"
#include "convert/creature_converters.h"

namespace vexmoor {

std::string converter_key(const std::string& type, GameVariant source_variant) {
  return type + "/" + text_of_variant(source_variant);
}

ConverterTable standard_converters() {
  // The per-type converters join this table as they are written:
  //   "ARE", "BCS", "DLG", "GAM", "SPL", "STO", "WED", "WMP",
  //   "CRE/BG1", "CRE/BG2", "ITM/BG1", "ITM/BG2".
  ConverterTable table;
  table["CRE/BG1"] = convert_creature_from_bg1;
  table["CRE/BG2"] = convert_creature_from_bg2;
  return table;
}

}  // namespace vexmoor
