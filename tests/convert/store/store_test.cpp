// The store converter: its references, the stock of the items for sale,
// and damaged stores.

#include "convert/store/store.h"

#include <gtest/gtest.h>

#include "common/bytes.h"
#include "convert/campaign_fixture.h"
#include "support/failure_text.h"

namespace vexmoor {
namespace {

using testing::failure_text;
using testing::Record;
using testing::store_file;
using testing::store_item;
namespace fx = testing;

// Converts stores built in memory and checks their references, stock counts and failures.
// Resources that a store names go to fake converters, which record the requests in calls, so a
// test can see what was asked for, or that nothing was. The first test goes through
// convert_resource(), which also picks the Target name; the second calls convert_store() with a
// name of its own. The string added in SetUp() takes number 0, so that later strings get real
// references.
class StoreTest : public testing::CampaignTest {
 protected:
  void SetUp() override {
    source.add_string("strref 0 means no string");
    fake_other_converters();
  }
};

TEST_F(StoreTest, ReferencesAreConvertedAndEmptyShelvesGetOne) {
  int32_t name = source.add_string("The Friendly Arm");
  int32_t ale = source.add_string("Ale");
  testing::SectionedFile store = store_file(name, "BARKEEP", "BARKEEP2");
  const std::vector<uint16_t> stocks = {0, 5, 1, 0xFFFF};
  std::vector<Record> items;
  for (size_t i = 0; i < stocks.size(); ++i)
    items.push_back(store_item("ITEM" + std::to_string(i), stocks[i]));
  store.table(fx::kStoreItems, items);
  store.table(fx::kStoreDrinks, {Record(20).i32(0x08, ale)});
  store.table(fx::kStoreCures, {Record(12).resref(0x00, "SPPR103")});
  source.add_override("INN.STO", store.bytes());
  load();

  // The Target's string count after load() is the number its next new string gets: the store's
  // name here, then the ale with one more.
  const int32_t first_new_strref = static_cast<int32_t>(ctx.games.target.dialog.size());
  EXPECT_EQ(ctx.convert_resource("inn", "STO"), "_INN");
  Bytes out = output("_INN.STO");
  EXPECT_EQ(out.substr(0, 8), "STORV1.0");
  EXPECT_EQ(read_i32(out, 0x0C), first_new_strref);
  EXPECT_EQ(read_resref(out, 0x44), "_BARKEEP");
  // A name of eight characters has no room for the underscore, so it loses its first letter.
  EXPECT_EQ(read_resref(out, 0x54), "_ARKEEP2");
  size_t sale = read_u32(out, 0x34);
  // 0xFFFF is -1 in the Source's signed count: below 1 as well.
  const std::vector<uint16_t> after = {1, 5, 1, 1};
  for (size_t i = 0; i < stocks.size(); ++i) {
    EXPECT_EQ(read_resref(out, sale + 28 * i), "_ITEM" + std::to_string(i));
    EXPECT_EQ(read_u16(out, sale + 28 * i + 0x14), after[i]) << "stock " << stocks[i];
  }
  EXPECT_EQ(read_i32(out, read_u32(out, 0x4C) + 0x08), first_new_strref + 1);
  EXPECT_EQ(read_resref(out, read_u32(out, 0x70)), "SPPR103");
  // Cures come before drinks.
  EXPECT_EQ(calls.back(), "SPL SPPR103>SPPR103");
}

TEST_F(StoreTest, DamagedStoresFailBeforeAnythingIsConverted) {
  Bytes bad_items = store_file(-1, "", "").table(fx::kStoreItems, {store_item("A", 1)}).bytes();
  write_u32(bad_items, 0x38, 100);
  Bytes bad_cures = store_file(-1, "", "").bytes();
  write_u32(bad_cures, 0x74, 1);
  write_u32(bad_cures, 0x70, 0xFFFFFFF0);
  struct Case {
    Bytes bytes;
    std::string failure;
  };
  // The first two cases hold a bad section as well, which shows that signature and header are
  // checked before the sections. The 100 items for sale would end at 156 + 100 * 28 = 2956 in a
  // file of 184 bytes.
  const std::vector<Case> cases = {
      {"STORV9.0" + bad_cures.substr(8), "not a valid STO 1.0 file (wrong sig)"},
      {bad_items.substr(0, 0x40),
       "BAD.STO: section header (1 entries of 120 bytes at 0x0) does not fit the file (64 bytes)"},
      {bad_items,
       "BAD.STO: section items for sale (100 entries of 28 bytes at 0x9C) does not fit the file "
       "(184 bytes)"},
      {bad_cures,
       "BAD.STO: section cures (1 entries of 12 bytes at 0xFFFFFFF0) does not fit the file "
       "(156 bytes)"},
  };
  load();
  // The same in IWD2's form, which is written from the converted BG2 form.
  ctx.config.target_variant = GameVariant::IWD2;
  for (Iwd2Formats formats : {Iwd2Formats::Bg2, Iwd2Formats::Native}) {
    ctx.config.convert.iwd2_formats = formats;
    ConvertContext run = convert_context();
    for (const Case& c : cases) {
      testing::write_file_with_parents(dir / "bg1/override/BAD.STO", c.bytes);
      // Each case rewrites the file after load(), so the cached listing has to go before the next
      // lookup.
      ctx.games.source.folders.clear();
      EXPECT_EQ(failure_text([&] { convert_store(run, "_BAD", "bad"); }), c.failure);
    }
  }
  EXPECT_TRUE(calls.empty());
  EXPECT_FALSE(written("_BAD.STO"));
}

}  // namespace
}  // namespace vexmoor
