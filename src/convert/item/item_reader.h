// The readers of items (ITM V1, V2.0) and spells (SPL V1): the header fields
// by name, the abilities and every effect with its opcode's symbol, read
// through the converters' own layouts with every table checked against the
// file. Items show their identified description in full.
//
// Opcode and category symbols come from the game's pseudo identifier files
// (TARGOP or SRCOP, TARGCAT), whichever the game has; without one the number
// stands alone.
#pragma once

#include <string>
#include <string_view>

#include "convert/reader_names.h"

namespace vexmoor {

// The listing of item NAME (upper case, without extension). Fails with
// "NAME.ITM: not an ITM V1 or V2.0 file" or with the table that does not fit.
std::string describe_item(std::string_view bytes, const std::string& name, ReaderNames* names);
// Reads the item as describe_item does and fails as it would, without
// making the listing.
void check_item(std::string_view bytes, const std::string& name);
// The listing of spell NAME. Fails with "NAME.SPL: not an SPL V1 file",
// "NAME.SPL: SPL is too small" or with the table that does not fit.
std::string describe_spell(std::string_view bytes, const std::string& name, ReaderNames* names);

}  // namespace vexmoor
