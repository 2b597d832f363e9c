// Where the reference fields of a fixed-layout resource lie.
//
// Areas, saved games, world maps and stores hold their references to other
// resources (8-byte names) and to strings (strrefs) in a header and in
// sections of equal-sized entries whose offsets and counts the file gives.
// A `ReferenceSection` describes one such place and the fields of each of
// its entries; the converters walk the same tables to convert the fields and
// the inspect verbs to list them, so a listing shows exactly what a
// conversion follows.
//
// Every section of a resource is checked against the file before anything
// is converted: a damaged file fails with a message that names the resource
// and the section, before the first reference is followed. A section with
// entries must also begin past the header as the layout knows it (the
// signature, the header's reference fields and every field that places a
// section), so that converting its entries cannot rewrite the header. A
// table section without entries fits anywhere, whatever its offset says,
// and a single entry at offset 0 (where the header is) is one the file
// does not have.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/byte_patcher.h"
#include "convert/resource_patcher.h"
#include "gamefiles/tlk.h"

namespace vexmoor {

// The type of a strref field; every other type is a resource type.
inline constexpr const char* kStrrefField = "strref";

// A field's name says what it is in every version of the format: a reader
// that lines up two versions matches fields by name (and unnamed ones by
// type and offset), so a second layout of a format names the fields it
// shares with the first the same way.
struct ReferenceField {
  uint32_t offset;   // in the entry
  const char* type;  // "CRE", "WAV", ... or kStrrefField
  const char* name = nullptr;
};

enum class SectionPlacement {
  Header,  // one entry at offset 0
  Single,  // one entry at the offset held in `offset_field`; none at offset 0
  Table,   // `count_field` entries at the offset held in `offset_field`
};

struct ReferenceSection {
  const char* name;
  SectionPlacement placement;
  uint32_t offset_field;
  uint32_t count_field;
  uint8_t count_size;   // bytes of the count field: 2 or 4
  uint32_t entry_size;  // for Header and Single: the bytes the fields need
  std::vector<ReferenceField> fields;
};

// `count` fields of one type at `first`, `first + step`, ..., named by
// `names` when given (one name per field).
std::vector<ReferenceField> repeated_fields(uint32_t first, uint32_t step, int count,
                                            const char* type,
                                            const std::vector<const char*>& names = {});

// Fails unless the first eight bytes are `signature`, with `message`.
void check_signature(const BytePatcher& file, const char* signature, const std::string& message);

// Fails, naming the resource and the section, unless every section fits
// and begins past the header: past what the layout places in it, and past
// `header_size` when one is given (a header the layout does not describe
// whole, which a conversion rewrites or grows).
void check_sections(const BytePatcher& file, const std::vector<ReferenceSection>& sections,
                    uint64_t header_size = 0);

// Calls `visit(entry, index)` for every entry of the section in order.
void for_each_entry(ResourcePatcher& file, const ReferenceSection& section,
                    const std::function<void(ResourcePatcher&, size_t)>& visit);
void for_each_entry(BytePatcher& file, const ReferenceSection& section,
                    const std::function<void(BytePatcher&, size_t)>& visit);

// Converts every field of the entry in place, in the order of the section.
void convert_fields(ResourcePatcher& entry, const ReferenceSection& section);

// Converts every field of every entry of the section.
void convert_section(ResourcePatcher& file, const ReferenceSection& section);

// One line per field of every section, in order:
// "section<TAB>entry<TAB>+0xOFFSET<TAB>type<TAB>value", where the entry is
// "-" outside tables and the value is the name, or for a strref the number
// followed by its text in `strings` (when given).
std::string list_references(BytePatcher& file, const std::vector<ReferenceSection>& sections,
                            const TlkTable* strings);

}  // namespace vexmoor
