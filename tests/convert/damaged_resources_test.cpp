// Cut copies of a store, a world map, a saved game and a tileset: each
// conversion fails with a message that names the resource (or with the
// signature message) and writes nothing; none reads past the end.

#include <gtest/gtest.h>

#include "convert/campaign_fixture.h"
#include "convert/saved_game.h"
#include "convert/store.h"
#include "convert/tileset.h"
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

}  // namespace
}  // namespace vexmoor
