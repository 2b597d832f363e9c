// A small BG1 campaign walked from its saved game and world map: every area
// and tileset reached is written under its Target name, the area images are
// linked into the Target index, and every written file reads back with the
// inspect verbs.

#include <gtest/gtest.h>

#include <algorithm>

#include "convert/campaign_fixture.h"
#include "inspect/inspect_outcome.h"
#include "rules/naming.h"

namespace vexmoor {
namespace {

using testing::inspect;
using testing::Outcome;
using testing::SectionedFile;
namespace fx = testing;

// Lays out three areas that are reached in different ways. AR2600 is named by the saved game and
// the world map, AR0100 is also the neighbour of AR2600, and AR0200 appears only in a world-map
// link, so it is written only if links are followed.
class CampaignWalk : public testing::CampaignTest {
 protected:
  void SetUp() override {
    fake_other_converters();
    const std::string data = "data\\AREA.bif";
    SectionedFile town = fx::bg1_area("AR2600");
    // Town and road name each other, so the walk goes round in a circle and has to recognise an
    // area it has already met.
    town.header().resref(0x18, "AR0100");
    town.table(fx::kAreaActors, {fx::area_actor("Guard", "GUARD")});
    SectionedFile road = fx::bg1_area("AR0100");
    road.header().resref(0x18, "AR2600");
    SectionedFile camp = fx::bg1_area("AR0200");
    // Only the first element spells out its pair type; the braced ones after it take the same
    // type. Pointers avoid copying the areas.
    for (auto [name, area] : {std::pair{"AR2600", &town}, {"AR0100", &road}, {"AR0200", &camp}}) {
      source.add_biff_file(data, name, "ARE", area->bytes());
      source.add_biff_file(data, name, "WED", fx::bg1_tileset(name, 1, 1, {1}));
      source.add_biff_tileset(data, name, 1, 16);
    }
    // Only these two images of AR2600 exist. The other images that an area asks for are absent
    // from the Source.
    source.add_biff_file(data, "AR2600HT", "BMP", "BM height");
    source.add_biff_file(data, "AR2600", "MOS", "MOS minimap");

    SectionedFile game = fx::saved_game_file("GAMEV1.1", "AR2600");
    game.table(fx::kGameNpcs, {fx::game_npc("IMOEN", "AR2600")});
    source.add_override("BALDUR.GAM", game.bytes());
    source.add_override("IMOEN.CRE", fx::bg1_creature("IMOEN", "IMOEN_DEAD"));
    SectionedFile map = fx::world_map_file("WORLDMAP", -1, "");
    map.table(fx::kMapAreas, {fx::map_area("AR2600", ""), fx::map_area("AR0100", "")});
    map.table(fx::kMapLinks, {fx::map_link({"AR0200"})});
    source.add_override("WORLDMAP.WMP", map.bytes());
    // Everything the run is to find has to be in place before the games are loaded.
    load();
  }
};

TEST_F(CampaignWalk, SavedGameAndWorldMapReachEveryArea) {
  ctx.convert_resource("BALDUR", "GAM");
  ctx.convert_resource("WORLDMAP", "WMP");

  for (const char* file : {"BALDUR.GAM", "WORLDMAP.WMP", "FW2600.ARE", "FW0100.ARE", "FW0200.ARE",
                           "FW2600.WED", "FW0100.WED", "FW0200.WED"})
    EXPECT_TRUE(written(file)) << file;
  EXPECT_NE(error_file("ARE").find("FW2600.ARE has actor [Guard] [GUARD]\n"), std::string::npos);
  // AR2600 is asked for by the game, the map and its neighbour, yet each of the three areas counts
  // once.
  EXPECT_EQ(ctx.conversion_counts["ARE"], 3);

  // The images that exist in the Source are in the Target index now.
  RulesContext rules = ctx.rules_context();
  KeyIndex key = build_target_index(rules);
  std::vector<std::string> linked;
  for (const KeyResourceEntry& entry : key.resources)
    linked.push_back(entry.name + "." + extension_of_type(entry.type_code));
  // Sorting makes the result independent of the order of the entries. Capital letters come before
  // the underscore, so the FW names stand first.
  std::sort(linked.begin(), linked.end());
  // The list is exact: links whose image is absent from the Source, such as the one for FW2600LM,
  // leave no entry.
  EXPECT_EQ(linked, (std::vector<std::string>{"FW2600.MOS", "FW2600HT.BMP", "_AR0100.TIS",
                                              "_AR0200.TIS", "_AR2600.TIS"}));

  const std::string target_dir = dir / "bg2";
  Outcome area = inspect({"area", target_dir, "FW2600.ARE"});
  EXPECT_EQ(area.status, 0) << area.err;
  // A line gives section, entry, field offset, type and name, separated by tabs. The header has no
  // entry number and shows "-".
  EXPECT_NE(area.out.find("header\t-\t+0x08\tWED\tFW2600\n"), std::string::npos);
  EXPECT_NE(area.out.find("header\t-\t+0x18\tARE\tFW0100\n"), std::string::npos);
  EXPECT_NE(area.out.find("actors\t0\t+0x80\tCRE\t_GUARD\n"), std::string::npos);
  Outcome tileset = inspect({"area", target_dir, "FW0200.WED"});
  // The name has to equal the _AR0200.TIS entry in the index above, or the tileset would point to
  // tiles that are not there.
  EXPECT_NE(tileset.out.find("overlay\t-\t+0x24\tTIS\t_AR0200\n"), std::string::npos) << tileset.err;
  Outcome game = inspect({"game", target_dir, "BALDUR.GAM"});
  EXPECT_NE(game.out.find("non-party characters\t0\t+0x0C\tCRE\t_IMOEN\n"), std::string::npos)
      << game.err;
  // This name carries no underscore, unlike the converted _IMOEN.
  EXPECT_NE(game.out.find("familiars\t-\t+0x40\tCRE\tFAMQUAS\n"), std::string::npos);
  Outcome map = inspect({"game", target_dir, "WORLDMAP.WMP"});
  EXPECT_NE(map.out.find("links\t0\t+0x2C\tARE\tFW0200\n"), std::string::npos) << map.err;
}

}  // namespace
}  // namespace vexmoor
