// IWD2's own area format ("AREAV9.1"), written from a converted BG2 area.
//
// The IWD2 header is the BG2 one with 16 bytes inserted at 0x54 (the party
// levels at which the harder actors appear), so every later header field and
// every section moves by 0x10. The BG2-only parts, projectile traps and the
// rest movies, have no IWD2 form and are left out, each with one "INFO"
// line; fields whose BG2 meaning does not carry over are re-encoded (see
// area_v91.cpp). Record sizes are the same in both games.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/byte_patcher.h"
#include "common/bytes.h"
#include "common/output.h"
#include "convert/reference_layout.h"

namespace vexmoor {

// The AREAV9.1 form of the converted AREAV1.0 area `area`: `what` names it
// in failures ("AR0100.ARE"), `target_name` in the "INFO" lines. Fails,
// naming the area and the section, when a section it moves does not fit.
Bytes write_area_v91(Output& out, const std::string& what, const std::string& target_name,
                     std::string_view area);

// Fails, naming the area and the section, unless the whole BG2 header and
// the sections the AREAV9.1 form moves (tiled objects, projectile traps)
// fit: checked with the other sections, before anything is converted.
void check_area_v91_sections(const BytePatcher& area);

// The header and sections of an AREAV9.1 area with their reference fields:
// the AREAV1.0 table with every header field from 0x54 on moved by 0x10.
const std::vector<ReferenceSection>& area_v91_reference_sections();

}  // namespace vexmoor
