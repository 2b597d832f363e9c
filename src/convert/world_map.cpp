/*
 * Converts the world map by patching the Source's bytes in place. The signature and the sections
 * are checked before anything changes; then the map's header, its areas and its links are
 * converted in the order of the layout table. The result is saved under one fixed name.
 */
#include "convert/world_map.h"

#include "common/latin1.h"
#include "convert/readback.h"
#include "convert/resource_patcher.h"
#include "rules/naming.h"

namespace vexmoor {

namespace {

constexpr const char* kWorldMapSignature = "WMAPV1.0";
constexpr const char* kWorldMapName = "WORLDMAP";
// The first map entry lies at 0x10; its fields are given from the file start.
constexpr size_t kHeaderExtent = 0x48;  // up to the map icons
// These fields lie in the first map entry: 0x30 is 0x20 into the entry at 0x10. Areas have their
// count before their offset, links the other way round.
constexpr uint32_t kAreaCount = 0x30, kAreaOffset = 0x34, kAreaSize = 240;
constexpr uint32_t kLinkOffset = 0x38, kLinkCount = 0x3C, kLinkSize = 216;
// Eight-byte names from 0x2C on, so the fifth starts at 0x2C + 4 * 8 = 0x4C in the link.
constexpr int kEncounterAreas = 5;

}  // namespace

const std::vector<ReferenceSection>& world_map_reference_sections() {
  using P = SectionPlacement;
  static const std::vector<ReferenceSection> sections = {
      {"map", P::Header, 0, 0, 0, kHeaderExtent,
       {{0x10, "MOS", "background"}, {0x24, kStrrefField, "name"}, {0x40, "BAM", "icons"}}},
      {"areas", P::Table, kAreaOffset, kAreaCount, 4, kAreaSize,
       {{0x00, "ARE", "area"}, {0x10, "ARE", "loading area"}}},
      // The random-encounter areas of each link.
      {"links", P::Table, kLinkOffset, kLinkCount, 4, kLinkSize,
       repeated_fields(0x2C, 8, kEncounterAreas, "ARE",
                       {"encounter area 1", "encounter area 2", "encounter area 3",
                        "encounter area 4", "encounter area 5"})},
  };
  return sections;
}

// The target name is ignored, as the map is saved as WORLDMAP.
void convert_world_map(ConvertContext& ctx, const std::string&, const std::string& source_name) {
  Bytes data = load_source_resource(ctx.rules, source_name, "WMP");
  ResourcePatcher map(ctx, data, to_upper_latin1(source_name) + ".WMP");
  check_signature(map, kWorldMapSignature, "not a valid WMAP V1.0 file (wrong sig)");
  const std::vector<ReferenceSection>& sections = world_map_reference_sections();
  check_sections(map, sections);
  for (const ReferenceSection& section : sections) convert_section(map, section);
  save_converted_resource(ctx, kWorldMapName, "WMP", data);
}

}  // namespace vexmoor
