#include "convert/reference_layout.h"

#include <algorithm>
#include <cstring>

#include "common/error.h"
#include "common/format.h"

namespace vexmoor {

namespace {

bool is_strref(const ReferenceField& field) { return std::strcmp(field.type, kStrrefField) == 0; }

// 64 bits leave room for count times entry size: 0x10000000 entries of 16 bytes make 2^32, which
// would wrap to 0 in 32 bits.
struct Placement {
  uint64_t offset;
  uint64_t count;
};

// Where the section's entries lie, as the file says.
template <class Patcher>
Placement placement_of(const Patcher& file, const ReferenceSection& section) {
  switch (section.placement) {
    case SectionPlacement::Header: return {0, 1};
    case SectionPlacement::Single: {
      // Offset 0, where the header lies, is a block the file does not have.
      uint64_t offset = file.u32(section.offset_field);
      return {offset, offset == 0 ? 0u : 1u};
    }
    case SectionPlacement::Table: {
      uint64_t count = section.count_size == 2 ? file.u16(section.count_field)
                                               : file.u32(section.count_field);
      return {file.u32(section.offset_field), count};
    }
  }
  return {0, 0};
}

// A template, so that `visit` gets the same kind of view as `file`, and a ResourcePatcher uses its
// own `for_each_at` rather than the base class's.
template <class Patcher>
void visit_entries(Patcher& file, const ReferenceSection& section,
                   const std::function<void(Patcher&, size_t)>& visit) {
  Placement at = placement_of(file, section);
  // An empty table's offset is never used, and real files leave all sorts
  // of values there.
  if (at.count == 0) return;
  file.for_each_at(section.name, at.offset, at.count, section.entry_size, visit);
}

}  // namespace

std::vector<ReferenceField> repeated_fields(uint32_t first, uint32_t step, int count,
                                            const char* type,
                                            const std::vector<const char*>& names) {
  std::vector<ReferenceField> fields;
  fields.reserve(static_cast<size_t>(count));
  for (int k = 0; k < count; ++k) {
    const char* name = static_cast<size_t>(k) < names.size() ? names[k] : nullptr;
    fields.push_back({first + step * static_cast<uint32_t>(k), type, name});
  }
  return fields;
}

void check_signature(const BytePatcher& file, const char* signature, const std::string& message) {
  if (!file.holds(0, 8) || file.bytes(0, 8) != signature) throw Failure(message);
}

void check_sections(const BytePatcher& file, const std::vector<ReferenceSection>& sections,
                    uint64_t header_size) {
  // The header as the layout knows it: the signature, the header's own
  // reference fields and every field that places a section. A section laid
  // over it would have its entries' conversion rewrite the header (a count
  // becoming a resource name), so the converted file would not read back.
  uint64_t header_end = std::max<uint64_t>(8, header_size);
  for (const ReferenceSection& section : sections) {
    if (section.placement == SectionPlacement::Header)
      header_end = std::max<uint64_t>(header_end, section.entry_size);
    if (section.placement != SectionPlacement::Header)
      header_end = std::max<uint64_t>(header_end, uint64_t{section.offset_field} + 4);
    if (section.placement == SectionPlacement::Table)
      header_end = std::max<uint64_t>(header_end, uint64_t{section.count_field} + section.count_size);
  }
  for (const ReferenceSection& section : sections) {
    Placement at = placement_of(file, section);
    if (at.count > 0) file.check_section(section.name, at.offset, at.count, section.entry_size);
  }
  for (const ReferenceSection& section : sections) {
    Placement at = placement_of(file, section);
    if (at.count > 0 && section.placement != SectionPlacement::Header && at.offset < header_end)
      throw Failure(format("%s: section %s (at 0x%llX) lies in the header (its first %llu bytes)",
                           file.what().c_str(), section.name,
                           static_cast<unsigned long long>(at.offset),
                           static_cast<unsigned long long>(header_end)));
  }
}

void for_each_entry(ResourcePatcher& file, const ReferenceSection& section,
                    const std::function<void(ResourcePatcher&, size_t)>& visit) {
  visit_entries(file, section, visit);
}

void for_each_entry(BytePatcher& file, const ReferenceSection& section,
                    const std::function<void(BytePatcher&, size_t)>& visit) {
  visit_entries(file, section, visit);
}

void convert_fields(ResourcePatcher& entry, const ReferenceSection& section) {
  for (const ReferenceField& field : section.fields) {
    // Strrefs have to be sorted out before the empty-name test: strref 256 is stored as 00 01 00
    // 00, and its first byte alone would pass for an empty name and get cleared.
    if (is_strref(field)) {
      entry.strref(field.offset);
    } else if (entry.u8(field.offset) == 0) {
      // An empty name converts to the empty name; most slots of the ten-slot
      // tables are empty, and asking the dispatcher for each would double
      // the work of a large area.
      entry.clear(field.offset, 8);
    } else {
      entry.resref(field.offset, field.type);
    }
  }
}

void convert_section(ResourcePatcher& file, const ReferenceSection& section) {
  for_each_entry(file, section,
                 [&section](ResourcePatcher& entry, size_t) { convert_fields(entry, section); });
}

std::string list_references(BytePatcher& file, const std::vector<ReferenceSection>& sections,
                            const TlkTable* strings) {
  check_sections(file, sections);
  std::string text;
  for (const ReferenceSection& section : sections) {
    bool table = section.placement == SectionPlacement::Table;
    for_each_entry(file, section, [&](BytePatcher& entry, size_t index) {
      for (const ReferenceField& field : section.fields) {
        text += section.name;
        text += '\t';
        text += table ? std::to_string(index) : std::string("-");
        // The offset is counted from the start of the entry, not of the file, so it repeats for
        // each entry of a table.
        text += format("\t+0x%02X\t%s\t", field.offset, field.type);
        if (is_strref(field)) {
          int32_t strref = entry.i32(field.offset);
          text += std::to_string(strref);
          // A negative strref, such as -1 stored as 0xFFFFFFFF, is listed as its number without a
          // text lookup.
          if (strings != nullptr && strref >= 0) text += " " + describe_strref_one_line(*strings, strref);
        } else {
          text += entry.resref_at(field.offset);
        }
        text += '\n';
      }
    });
  }
  return text;
}

}  // namespace vexmoor
