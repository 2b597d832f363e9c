// IWD2's own store format ("STORV9.0"), written from a converted BG2 store.
//
// The IWD2 header is the BG2 one (0x9C bytes) followed by 0x54 more: the
// capacity moves from 0x22 to 0x9C and the rest is unknown and zero. Every
// section moves by 0x54; record sizes are the same in both games. A BG2
// category the store buys may stand for several IWD2 ones (armour by kind),
// so the purchased table may grow.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/byte_patcher.h"
#include "common/bytes.h"
#include "convert/reference_layout.h"

namespace vexmoor {

// The IWD2 categories a BG2 category of the purchased table becomes (at
// least one).
using CategoryTranslation = std::function<std::vector<uint32_t>(uint32_t)>;

// The STORV9.0 form of the converted STORV1.0 store `store` (`what` names
// it in failures), its purchased categories translated. Fails, naming the
// store and the section, when the header or a section does not fit.
Bytes write_store_v90(const std::string& what, std::string_view store,
                      const CategoryTranslation& purchased_category);

// Fails, naming the store, unless the whole BG2 header (0x9C bytes) is in
// the file: checked with the other sections, before anything is converted.
void check_store_v90_sections(const BytePatcher& store);

// The header and sections of a STORV9.0 store with their reference fields.
const std::vector<ReferenceSection>& store_v90_reference_sections();

}  // namespace vexmoor
