/*
 * Picks the section table that describes a resource, from its type and the signature in its first
 * eight bytes, and checks or lists the resource by it. check_references and describe_references
 * both start from reference_sections_of, work on their own copy of the bytes, and end with the
 * embedded creatures of an IWD2 saved game. Damage is reported by an exception, so returning
 * normally means the checks passed.
 */
#include "convert/reference_reader.h"

#include <algorithm>
#include <vector>

#include "common/byte_patcher.h"
#include "common/error.h"
#include "common/latin1.h"
#include "convert/area/area.h"
#include "convert/area/area_v91.h"
#include "convert/reference_layout.h"
#include "convert/game/saved_game.h"
#include "convert/game/saved_game_v22.h"
#include "convert/store/store.h"
#include "convert/store/store_v90.h"
#include "convert/area/tileset.h"
#include "convert/world_map.h"

namespace vexmoor {

namespace {

struct LayoutOfType {
  const char* type;
  const std::vector<ReferenceSection>& (*sections)();
};

// The types handled at all. read_with_reader asks has_reference_layout, so an entry added here
// also makes converted files of that type be checked before saving.
const LayoutOfType kLayouts[] = {{"ARE", area_reference_sections},
                                 {"WED", tileset_reference_sections},
                                 {"GAM", saved_game_reference_sections},
                                 {"WMP", world_map_reference_sections},
                                 {"STO", store_reference_sections}};

// IWD2's own forms of three of them, told apart by their signature.
struct Iwd2Layout {
  const char* type;
  const char* signature;
  const std::vector<ReferenceSection>& (*sections)();
};
// Each type here needs an entry in kLayouts too, since reference_sections_of looks there first and
// fails without one.
const Iwd2Layout kIwd2Layouts[] = {{"ARE", "AREAV9.1", area_v91_reference_sections},
                                   {"GAM", "GAMEV2.2", saved_game_v22_reference_sections},
                                   {"STO", "STORV9.0", store_v90_reference_sections}};

const Iwd2Layout* iwd2_layout_of(std::string_view bytes, std::string_view type) {
  // A file shorter than eight bytes gives a shorter substr, which equals none of the signatures,
  // so it simply finds no IWD2 layout.
  for (const Iwd2Layout& layout : kIwd2Layouts)
    if (equals_ignoring_case(type, layout.type) && bytes.substr(0, 8) == layout.signature)
      return &layout;
  return nullptr;
}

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
  if (const Iwd2Layout* iwd2 = iwd2_layout_of(bytes, type)) return iwd2->sections();
  // A copy, because the familiar section is appended for one version and the shared table must
  // stay as it is.
  std::vector<ReferenceSection> sections = layout->sections();
  // The saved game's familiar block exists only in the BG2 format.
  if (std::string_view(layout->type) == "GAM" && bytes.substr(0, 8) == "GAMEV2.0")
    sections.push_back(familiar_reference_section());
  return sections;
}

namespace {

// An IWD2 saved game embeds its characters' creatures, each read in full.
void check_iwd2_creatures(std::string_view bytes, const std::string& what, std::string_view type) {
  if (equals_ignoring_case(type, "GAM") && bytes.substr(0, 8) == "GAMEV2.2")
    check_embedded_creatures(bytes, what);
}

}  // namespace

void check_references(std::string_view bytes, const std::string& what, std::string_view type) {
  std::vector<ReferenceSection> sections = reference_sections_of(bytes, what, type);
  Bytes data(bytes);  // the patcher walks a mutable buffer
  check_sections(BytePatcher(data, what), sections);
  check_iwd2_creatures(bytes, what, type);
}

std::string describe_references(std::string_view bytes, const std::string& what,
                                std::string_view type, const TlkTable* strings) {
  std::vector<ReferenceSection> sections = reference_sections_of(bytes, what, type);
  Bytes data(bytes);  // the patcher walks a mutable buffer
  BytePatcher file(data, what);
  // A file shorter than eight bytes shows what it has: a 5-byte file prints five characters here,
  // before list_references checks the sections.
  std::string text = what + ": " + std::string(file.bytes(0, std::min<size_t>(8, data.size()))) +
                     ", " + std::to_string(data.size()) + " bytes\n";
  text += list_references(file, sections, strings);
  // A bad creature throws here, and the listing built so far is lost with it.
  check_iwd2_creatures(bytes, what, type);
  return text;
}

}  // namespace vexmoor
