// The reader of the fixed-layout resources, areas (ARE), tilesets (WED),
// saved games (GAM), world maps (WMP) and stores (STO): every section of the
// type's layout table is checked against the file, then every reference
// field is listed, one line per field, as `list_references` gives it. Areas,
// stores and saved games are read in BG2's form or, by their signature, in
// IWD2's ("AREAV9.1", "STORV9.0", "GAMEV2.2", whose embedded creatures must
// read as CRE V2.2).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "convert/reference_layout.h"
#include "gamefiles/tlk.h"

namespace vexmoor {

// Whether `type` (any case) is one of the five.
bool has_reference_layout(std::string_view type);

// The sections of the resource's layout, for the version its bytes say it
// is; fails for a type without a layout.
std::vector<ReferenceSection> reference_sections_of(std::string_view bytes,
                                                    const std::string& what,
                                                    std::string_view type);

// The listing of resource `what` ("NAME.TYPE") of `type`: the first line
// "NAME.TYPE: <signature>, <size> bytes", then the fields of every section
// (the familiar block too for a BG2 saved game), strrefs with their text in
// `strings` when given. A damaged resource fails naming the section.
std::string describe_references(std::string_view bytes, const std::string& what,
                                std::string_view type, const TlkTable* strings);

// The reader's checks without the listing: fails as describe_references
// does for a damaged resource (every field of a section that fits lies in
// the file, so the sections are all there is to check).
void check_references(std::string_view bytes, const std::string& what, std::string_view type);

}  // namespace vexmoor
