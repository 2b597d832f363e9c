// Cut copies of a store, a world map, a saved game and a tileset: each
// conversion fails with a message that names the resource (or with the
// signature message) and writes nothing; none reads past the end. A table
// laid over the header fails the same way.

#include <gtest/gtest.h>

#include "convert/campaign_fixture.h"
#include "convert/game/saved_game.h"
#include "convert/store/store.h"
#include "convert/area/tileset.h"
#include "convert/world_map.h"
#include "support/failure_text.h"

namespace vexmoor {
namespace {

using testing::failure_text;
using testing::Record;
namespace fx = testing;

class DamagedResources : public testing::CampaignTest {
 protected:
  void SetUp() override {
    fake_other_converters();
    load();
    for (const char* area : {"AR2600", "AR0100"})
      ctx.rules.rule_table.add_rule(area, "ARE", std::string("FW") + (area + 2));
  }
};

TEST_F(DamagedResources, EveryCutCopyFailsCleanly) {
  struct Format {
    std::string type, signature_failure;
    Bytes whole;
    TypeConverter convert;
    std::string output;
  };
  const std::vector<Format> formats = {
      {"STO", "not a valid STO 1.0 file (wrong sig)",
       fx::store_file(-1, "", "")
           .table(fx::kStoreItems, {fx::store_item("SWORD", 0)})
           .table(fx::kStoreDrinks, {Record(20)})
           .table(fx::kStoreCures, {Record(12)})
           .bytes(),
       convert_store, "_CUT.STO"},
      {"WMP", "not a valid WMAP V1.0 file (wrong sig)",
       fx::world_map_file("", -1, "")
           .table(fx::kMapAreas, {fx::map_area("AR2600", "")})
           .table(fx::kMapLinks, {fx::map_link({"AR0100"})})
           .bytes(),
       convert_world_map, "WORLDMAP.WMP"},
      {"GAM", "not a valid GAME V1.1 file (wrong sig)",
       fx::saved_game_file("GAMEV1.1", "AR2600")
           .table(fx::kGameNpcs, {fx::game_npc("", "AR0100")})
           .bytes(),
       [](ConvertContext& run, const std::string& target, const std::string& source_name) {
         convert_saved_game(run, target, source_name);
       },
       "BALDUR.GAM"},
      {"WED", "not a valid WED 1.3 file (wrong sig)", fx::bg1_tileset("AR2600", 2, 2, {1}),
       convert_tileset, "_CUT.WED"},
  };
  ConvertContext run = convert_context();
  for (const Format& format : formats) {
    for (size_t length = 1; length < format.whole.size(); ++length) {
      // A new file each time: rewriting one in place makes the file system
      // flush it every round.
      std::string path = dir / ("bg1/override/CUT." + format.type);
      remove_file(path);
      testing::write_file_with_parents(path, format.whole.substr(0, length));
      ctx.games.source.folders.clear();
      std::string failure = failure_text([&] { format.convert(run, "_CUT", "cut"); });
      EXPECT_TRUE(failure.rfind("CUT." + format.type + ": ", 0) == 0 ||
                  failure == format.signature_failure)
          << format.type << " cut at " << length << ": " << failure;
    }
    EXPECT_FALSE(written(format.output)) << format.type;
  }
  EXPECT_TRUE(calls.empty());
}

// A table laid over the header: its entries' conversion would write the
// Target names over the header's counts ("None" as a count of 1 701 736 270
// entries), and the file would not read back. Such a file fails before
// anything is converted, naming the table and the header's extent.
TEST_F(DamagedResources, ATableLyingInTheHeaderFailsFirst) {
  struct Case {
    std::string type;
    Bytes whole;
    size_t offset_field;
    TypeConverter convert;
    std::string failure;
  };
  const std::vector<Case> cases = {
      {"STO", fx::store_file(-1, "", "").table(fx::kStoreItems, {fx::store_item("SWORD", 0)}).bytes(),
       fx::kStoreItems.offset_field, convert_store,
       "OVER.STO: section items for sale (at 0x0) lies in the header (its first 120 bytes)"},
      {"WMP",
       fx::world_map_file("", -1, "")
           .table(fx::kMapAreas, {fx::map_area("AR2600", "")})
           .table(fx::kMapLinks, {fx::map_link({"AR0100"})})
           .bytes(),
       fx::kMapLinks.offset_field, convert_world_map,
       "OVER.WMP: section links (at 0x0) lies in the header (its first 72 bytes)"},
  };
  ConvertContext run = convert_context();
  for (const Case& c : cases) {
    Bytes bytes = c.whole;
    write_u32(bytes, c.offset_field, 0);
    testing::write_file_with_parents(dir / ("bg1/override/OVER." + c.type), bytes);
    ctx.games.source.folders.clear();
    EXPECT_EQ(failure_text([&] { c.convert(run, "_OVER", "over"); }), c.failure) << c.type;
  }
  EXPECT_TRUE(calls.empty());
}

}  // namespace
}  // namespace vexmoor
