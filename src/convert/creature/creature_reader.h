// The reader of creatures in either format the converters meet, CRE V1.0
// (BG1, BG2) and CRE V2.2 (IWD2): every table is checked against the file
// before it is read, so a broken creature fails with a message naming the
// table. The result is a readable listing of the header fields by name,
// levels, abilities, feats, spell pages by class and level, items by slot,
// scripts and sounds.
#pragma once

#include <string>
#include <string_view>

#include "convert/reader_names.h"

namespace vexmoor {

// The listing of the creature `what` ("NAME.CRE"); identifier values carry
// their symbols and strrefs their texts when `names` is given. Fails with
// "<what>: not a CRE V1.0 or V2.2 file" or with the table that does not fit.
std::string describe_creature(std::string_view bytes, const std::string& what, ReaderNames* names);
// Reads the creature as describe_creature does and fails as it would,
// without making the listing.
void check_creature(std::string_view bytes, const std::string& what);

}  // namespace vexmoor
