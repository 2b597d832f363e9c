#include "convert/reference_reader.h"

#include <algorithm>
#include <vector>

#include "common/byte_patcher.h"
#include "common/error.h"
#include "common/latin1.h"
#include "convert/area.h"
#include "convert/reference_layout.h"
#include "convert/saved_game.h"
#include "convert/store.h"
#include "convert/tileset.h"
#include "convert/world_map.h"

namespace vexmoor {

namespace {

struct LayoutOfType {
  const char* type;
  const std::vector<ReferenceSection>& (*sections)();
};

const LayoutOfType kLayouts[] = {{"ARE", area_reference_sections},
                                 {"WED", tileset_reference_sections},
                                 {"GAM", saved_game_reference_sections},
                                 {"WMP", world_map_reference_sections},
                                 {"STO", store_reference_sections}};

const LayoutOfType* layout_of(std::string_view type) {
  for (const LayoutOfType& layout : kLayouts)
    if (equals_ignoring_case(type, layout.type)) return &layout;
  return nullptr;
}

}  // namespace

bool has_reference_layout(std::string_view type) { return layout_of(type) != nullptr; }

std::vector<ReferenceSection> reference_sections_of(std::string_view bytes,
                                                    const std::string& what,
                                                    std::string_view type) {
  const LayoutOfType* layout = layout_of(type);
  if (layout == nullptr) throw Failure(what + ": no reference layout for " + std::string(type));
  std::vector<ReferenceSection> sections = layout->sections();
  // The saved game's familiar block exists only in the BG2 format.
  if (std::string_view(layout->type) == "GAM" && bytes.substr(0, 8) == "GAMEV2.0")
    sections.push_back(familiar_reference_section());
  return sections;
}

void check_references(std::string_view bytes, const std::string& what, std::string_view type) {
  std::vector<ReferenceSection> sections = reference_sections_of(bytes, what, type);
  Bytes data(bytes);  // the patcher walks a mutable buffer
  check_sections(BytePatcher(data, what), sections);
}

std::string describe_references(std::string_view bytes, const std::string& what,
                                std::string_view type, const TlkTable* strings) {
  std::vector<ReferenceSection> sections = reference_sections_of(bytes, what, type);
  Bytes data(bytes);  // the patcher walks a mutable buffer
  BytePatcher file(data, what);
  std::string text = what + ": " + std::string(file.bytes(0, std::min<size_t>(8, data.size()))) +
                     ", " + std::to_string(data.size()) + " bytes\n";
  text += list_references(file, sections, strings);
  return text;
}

}  // namespace vexmoor
