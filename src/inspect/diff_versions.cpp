#include "inspect/diff_versions.h"

#include <cstddef>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "common/byte_patcher.h"
#include "convert/reference_layout.h"
#include "convert/reference_reader.h"

namespace vexmoor::inspect {

namespace {

enum class Width { U8, U16, U32, Resref };

struct VersionField {
  const char* name;
  // The section of the layout whose fields this one follows. A field of the
  // header, or of a section the layout leaves out, is read at `offset` in
  // the file and keyed by `name` alone; with `per_entry` it is read at
  // `offset` in every entry of that table and keyed "SECTION N name".
  const char* follows;
  uint32_t offset;
  Width width;
  bool per_entry = false;
};

struct VersionPair {
  const char* type;
  const char* source;  // signatures
  const char* target;
  std::vector<VersionField> source_fields;
  std::vector<VersionField> target_fields;
};

// BG2's forms beside IWD2's (see convert/area_v91.h, store_v90.h,
// saved_game_v22.h for what each conversion does with these fields).
const VersionPair kVersionPairs[] = {
    {"ARE", "AREAV1.0", "AREAV9.1",
     {{"header rest movie day", "header", 0xD4, Width::Resref},
      {"header rest movie night", "header", 0xDC, Width::Resref},
      {"projectile traps count", "automap notes", 0xD0, Width::U32}},
     {{"header party level for difficulty 2", "header", 0x54, Width::U8},
      {"header party level for difficulty 3", "header", 0x55, Width::U8},
      {"header average party level", "header", 0x56, Width::U16},
      {"difficulties", "actors", 0x2F, Width::U8, true}}},
    {"STO", "STORV1.0", "STORV9.0",
     {{"header type", "header", 0x08, Width::U32},
      {"header capacity", "header", 0x22, Width::U16}},
     {{"header type", "header", 0x08, Width::U32},
      {"header capacity", "header", 0x9C, Width::U16}}},
    {"GAM", "GAMEV2.0", "GAMEV2.2",
     {{"party members count", "header", 0x24, Width::U32},
      {"party inventory count", "header", 0x2C, Width::U32},
      {"stored locations count", "header", 0x70, Width::U32},
      {"quick spell 1", "non-party characters", 0x9C, Width::Resref, true},
      {"quick spell 2", "non-party characters", 0xA4, Width::Resref, true},
      {"quick spell 3", "non-party characters", 0xAC, Width::Resref, true}},
     {{"party inventory count", "header", 0x2C, Width::U32}}},
};

size_t width_bytes(Width width) {
  switch (width) {
    case Width::U8: return 1;
    case Width::U16: return 2;
    case Width::U32: return 4;
    case Width::Resref: return 8;
  }
  return 8;
}

std::string value_at(const BytePatcher& bytes, uint32_t offset, Width width) {
  switch (width) {
    case Width::U8: return std::to_string(bytes.u8(offset));
    case Width::U16: return std::to_string(bytes.u16(offset));
    case Width::U32: return std::to_string(bytes.u32(offset));
    case Width::Resref: return bytes.resref_at(offset);
  }
  return {};
}

// Inserts each new field after the fields of its anchor: the last field
// whose key begins with the anchor, or that was inserted under it.
class Inserter {
 public:
  explicit Inserter(DiffFields& fields) : fields_(fields), anchors_(fields.size()) {}

  void insert(const std::string& anchor, DiffField field) {
    const std::string prefix = anchor + " ";
    size_t at = fields_.size();
    for (size_t i = fields_.size(); i-- > 0;)
      if (anchors_[i] == anchor || fields_[i].key.compare(0, prefix.size(), prefix) == 0) {
        at = i + 1;
        break;
      }
    fields_.insert(fields_.begin() + static_cast<std::ptrdiff_t>(at), std::move(field));
    anchors_.insert(anchors_.begin() + static_cast<std::ptrdiff_t>(at), anchor);
  }

 private:
  DiffFields& fields_;
  std::vector<std::string> anchors_;
};

void add_fields(const std::string& type, const Bytes& bytes, DiffFields& fields,
                const std::vector<VersionField>& table) {
  Bytes data(bytes);  // the patcher walks a mutable buffer
  BytePatcher file(data, type);
  const std::vector<ReferenceSection> sections = reference_sections_of(bytes, type, type);
  Inserter inserter(fields);
  for (const VersionField& field : table) {
    if (!field.per_entry) {
      // A field past the end of a short file is not there to show.
      if (file.holds(field.offset, width_bytes(field.width)))
        inserter.insert(field.follows, {field.name, value_at(file, field.offset, field.width)});
      continue;
    }
    for (const ReferenceSection& section : sections) {
      if (std::strcmp(section.name, field.follows) != 0) continue;
      for_each_entry(file, section, [&](BytePatcher& entry, size_t index) {
        if (!entry.holds(field.offset, width_bytes(field.width))) return;
        const std::string anchor = std::string(field.follows) + " " + std::to_string(index);
        inserter.insert(anchor,
                        {anchor + " " + field.name, value_at(entry, field.offset, field.width)});
      });
    }
  }
}

}  // namespace

void add_version_fields(const std::string& type, const Bytes& source, DiffFields& source_fields,
                        const Bytes& target, DiffFields& target_fields) {
  const std::string_view source_version = std::string_view(source).substr(0, 8);
  const std::string_view target_version = std::string_view(target).substr(0, 8);
  for (const VersionPair& pair : kVersionPairs) {
    if (type != pair.type || source_version != pair.source || target_version != pair.target)
      continue;
    add_fields(type, source, source_fields, pair.source_fields);
    add_fields(type, target, target_fields, pair.target_fields);
  }
}

}  // namespace vexmoor::inspect
