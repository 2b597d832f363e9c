// The world-map converter: the first map's references, its areas and
// links, and the fixed output name.

#include "convert/world_map.h"

#include <gtest/gtest.h>

#include "common/bytes.h"
#include "convert/campaign_fixture.h"
#include "support/failure_text.h"

namespace vexmoor {
namespace {

using testing::failure_text;
using testing::map_area;
using testing::map_link;
using testing::world_map_file;
namespace fx = testing;

// Converts a world map and follows its references: the map entry's name, title and icons, its
// areas and the encounter areas of its links. convert_resource() returns the renamed resource,
// while the file itself is written under the fixed name WORLDMAP. SetUp() adds a string first to
// use up number 0, which counts as no string.
class WorldMapTest : public testing::CampaignTest {
 protected:
  void SetUp() override {
    source.add_string("strref 0 means no string");
    fake_other_converters();
  }
};

TEST_F(WorldMapTest, OnlyTheFirstMapIsConvertedAndItIsAlwaysWorldmap) {
  int32_t title = source.add_string("The Sword Coast");
  testing::SectionedFile map = world_map_file("WORLDMAP", title, "MAPICONS");
  map.header().u32(0x08, 2);
  map.table(fx::kMapAreas, {map_area("AR2600", "AR2600"), map_area("AR0100", "")});
  map.table(fx::kMapLinks, {map_link({"AR0200", "", "AR0300", "", "AR0400"})});
  Bytes bytes = map.bytes();
  // A second map entry (its fields where the first map's are, 0xB8 later).
  Bytes second = bytes.substr(0x10, 0xB8);
  // The copy ends the file, so the last 0xB8 bytes of the output can be compared with it.
  bytes += second;
  source.add_override("WORLDMAP.WMP", bytes);
  load();
  // The areas themselves are the area converter's business: rules answer them.
  for (const char* area : {"AR2600", "AR0100", "AR0200", "AR0300", "AR0400"})
    ctx.rules.rule_table.add_rule(area, "ARE", std::string("FW") + (area + 2));

  const int32_t first_new_strref = static_cast<int32_t>(ctx.games.target.dialog.size());
  EXPECT_EQ(ctx.convert_resource("WORLDMAP", "WMP"), "_ORLDMAP");
  EXPECT_FALSE(written("_ORLDMAP.WMP"));
  Bytes out = output("WORLDMAP.WMP");
  EXPECT_EQ(read_resref(out, 0x10), "_ORLDMAP");
  EXPECT_EQ(read_i32(out, 0x24), first_new_strref);
  EXPECT_EQ(read_resref(out, 0x40), "_APICONS");
  size_t areas = read_u32(out, 0x34), links = read_u32(out, 0x38);
  EXPECT_EQ(read_resref(out, areas), "FW2600");
  EXPECT_EQ(read_resref(out, areas + 0x10), "FW2600");
  // Area entries are 240 bytes long, with area names at 0x00 and 0x10. An empty name stays empty
  // and gets no prefix.
  EXPECT_EQ(read_resref(out, areas + 240), "FW0100");
  EXPECT_EQ(read_resref(out, areas + 240 + 0x10), "");
  // The link's five encounter names lie 8 bytes apart from 0x2C, and empty slots keep their places
  // between the filled ones.
  const std::vector<std::string> encounters = {"FW0200", "", "FW0300", "", "FW0400"};
  for (size_t k = 0; k < encounters.size(); ++k)
    EXPECT_EQ(read_resref(out, links + 0x2C + 8 * k), encounters[k]);
  // The second map is left as the Source has it.
  EXPECT_EQ(out.substr(bytes.size() - second.size()), second);
}

TEST_F(WorldMapTest, DamagedWorldMapsFail) {
  Bytes bad = world_map_file("", -1, "").bytes();
  // 0x3C counts the links: 2 * 216 = 432 bytes from 0xC8 (200), where the file already ends.
  write_u32(bad, 0x3C, 2);
  load();
  ConvertContext run = convert_context();
  // This copy has the bad link count too, so the signature must be checked first.
  testing::write_file_with_parents(dir / "bg1/override/BAD.WMP", "WMAPV2.0" + bad.substr(8));
  ctx.games.source.folders.clear();
  EXPECT_EQ(failure_text([&] { convert_world_map(run, "_BAD", "bad"); }),
            "not a valid WMAP V1.0 file (wrong sig)");
  testing::write_file_with_parents(dir / "bg1/override/BAD.WMP", bad);
  ctx.games.source.folders.clear();
  EXPECT_EQ(failure_text([&] { convert_world_map(run, "_BAD", "bad"); }),
            "BAD.WMP: section links (2 entries of 216 bytes at 0xC8) does not fit the file "
            "(200 bytes)");
  // The fixed name is the one to look for, as a map converted as _BAD would still be written to
  // it.
  EXPECT_FALSE(written("WORLDMAP.WMP"));
}

}  // namespace
}  // namespace vexmoor
