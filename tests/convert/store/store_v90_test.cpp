// Stores for an IWD2 Target in IWD2's own format: the converted store
// against its BG2 form field by field, a hand-made STORV9.0 store through
// the reader, and a BG2 header too short for the IWD2 form.

#include "convert/store/store_v90.h"

#include <gtest/gtest.h>

#include "common/bytes.h"
#include "convert/campaign_fixture.h"
#include "convert/reference_reader.h"
#include "convert/store/store.h"
#include "support/failure_text.h"

namespace vexmoor {
namespace {

using testing::failure_text;
using testing::Record;
using testing::store_file;
using testing::store_item;
namespace fx = testing;

constexpr fx::SectionFields kPurchased{0x2C, 0x30, 4};

struct Section {
  const char* name;
  fx::SectionFields fields;
  size_t entry_size;
};
const Section kSections[] = {{"items for sale", fx::kStoreItems, 0x1C},
                             {"drinks", fx::kStoreDrinks, 0x14},
                             {"cures", fx::kStoreCures, 0x0C}};

Bytes section_bytes(const Bytes& store, const Section& section) {
  return store.substr(read_u32(store, section.fields.offset_field),
                      read_u32(store, section.fields.count_field) * section.entry_size);
}

class StoreV90Test : public testing::CampaignTest {
 protected:
  void SetUp() override {
    source.add_string("strref 0 means no string");
    fake_other_converters();
    ctx.config.source_variant = GameVariant::BG2;
    ctx.config.target_variant = GameVariant::IWD2;
    target.add_override("TARGCAT.IDS",
                        "IDS V1.0\n2 Armor\n20 Long_sword\n60 Leather\n61 Chainmail\n"
                        "62 Full_plate\n63 Robe\n");
  }

  Bytes convert(Iwd2Formats formats, const std::string& target) {
    ctx.config.convert.iwd2_formats = formats;
    ConvertContext run = convert_context();
    convert_store(run, target, "inn");
    return output(target + ".STO");
  }
};

TEST_F(StoreV90Test, TheConvertedStoreHoldsItsBg2FieldsAtTheirIwd2Places) {
  int32_t name = source.add_string("The Friendly Arm");
  // The purchased categories first, so that the sections after them move
  // when the table grows.
  fx::SectionedFile store("STORV1.0", 0x9C);
  store.header().i32(0x0C, name).resref(0x44, "BARKEEP").resref(0x54, "BARKEEP2");
  store.header().u32(0x08, 5).u32(0x10, 0x3FFF).u32(0x14, 150).u32(0x18, 50).u16(0x1C, 10);
  store.header().u16(0x22, 100).u32(0x3C, 12).u32(0x40, 100).u32(0x5C, 0x0F).u32(0x60, 5);
  store.table(kPurchased, {Record(4).u32(0, 2), Record(4).u32(0, 20)});
  store.table(fx::kStoreItems, {store_item("SWORD", 0).u32(0x10, 0x0F), store_item("ALE", 3)});
  store.table(fx::kStoreDrinks, {Record(0x14).resref(0, "RUM").i32(0x08, name).u32(0x0C, 4)});
  store.table(fx::kStoreCures, {Record(0x0C).resref(0, "SPPR103").u32(0x08, 70)});
  source.add_override("INN.STO", store.bytes());
  load();
  const Bytes bg2 = convert(Iwd2Formats::Bg2, "BG2FORM");
  const Bytes iwd2 = convert(Iwd2Formats::Native, "IWD2FORM");
  ASSERT_EQ(bg2.substr(0, 8), "STORV1.0");
  ASSERT_EQ(iwd2.substr(0, 8), "STORV9.0");

  // The container type is 4 in IWD2; the capacity moves to 0x9C.
  EXPECT_EQ(read_u32(iwd2, 0x08), 4u);
  EXPECT_EQ(read_u16(iwd2, 0x22), 0);
  EXPECT_EQ(read_u16(iwd2, 0x9C), 100);
  EXPECT_EQ(iwd2.substr(0x9E, 0xF0 - 0x9E), Bytes(0xF0 - 0x9E, '\0'));
  // Every other header field stays where it was, the section offsets aside.
  Bytes bg2_header = bg2.substr(0, 0x9C), iwd2_header = iwd2.substr(0, 0x9C);
  for (Bytes* header : {&bg2_header, &iwd2_header}) {
    header->replace(0, 0x0C, 0x0C, '\0');  // signature and type
    header->replace(0x22, 2, 2, '\0');
    for (const Section& section : kSections) write_u32(*header, section.fields.offset_field, 0);
    write_u32(*header, kPurchased.offset_field, 0);
    write_u32(*header, kPurchased.count_field, 0);
  }
  EXPECT_EQ(iwd2_header, bg2_header);
  EXPECT_EQ(read_resref(iwd2, 0x44), "_BARKEEP");

  // The store buys armour of every kind IWD2 has, and the other categories
  // as they are; the table grows in place.
  const size_t purchased = read_u32(iwd2, kPurchased.offset_field);
  EXPECT_EQ(purchased, read_u32(bg2, kPurchased.offset_field) + 0x54);
  ASSERT_EQ(read_u32(iwd2, kPurchased.count_field), 5u);
  std::vector<uint32_t> categories;
  for (size_t i = 0; i < 5; ++i) categories.push_back(read_u32(iwd2, purchased + 4 * i));
  EXPECT_EQ(categories, (std::vector<uint32_t>{60, 61, 62, 63, 20}));

  // Every other section: the same entries after the longer header and the
  // three more categories, but the BG2 "undroppable" flag of the items for
  // sale.
  for (const Section& section : kSections) {
    SCOPED_TRACE(section.name);
    EXPECT_EQ(read_u32(iwd2, section.fields.offset_field),
              read_u32(bg2, section.fields.offset_field) + 0x54 + 3 * 4);
    Bytes expected = section_bytes(bg2, section);
    if (section.fields.offset_field == fx::kStoreItems.offset_field)
      write_u32(expected, 0x10, 0x07);
    EXPECT_EQ(section_bytes(iwd2, section), expected);
  }
  EXPECT_EQ(iwd2.size(), bg2.size() + 0x54 + 3 * 4);
  // The reader lists the same references (after the first line, which
  // gives the signature and size).
  auto fields = [](const Bytes& bytes) {
    std::string listing = describe_references(bytes, "X.STO", "STO", nullptr);
    return listing.substr(listing.find('\n'));
  };
  EXPECT_EQ(fields(iwd2), fields(bg2));
}

TEST_F(StoreV90Test, AHandMadeIwd2StoreReadsWithItsSectionsAfterTheLongerHeader) {
  fx::SectionedFile store("STORV9.0", 0xF0);
  store.header().i32(0x0C, 3).resref(0x44, "SELLER").u32(0x08, 4).u16(0x9C, 100);
  store.table(fx::kStoreItems, {store_item("SWORD", 2)});
  store.table(fx::kStoreDrinks, {Record(0x14).i32(0x08, 4)});
  store.table(fx::kStoreCures, {Record(0x0C).resref(0, "SPPR103")});
  const Bytes bytes = store.bytes();
  ASSERT_EQ(read_u32(bytes, 0x34), 0xF0u);
  EXPECT_EQ(describe_references(bytes, "HAND.STO", "STO", nullptr),
            "HAND.STO: STORV9.0, " + std::to_string(bytes.size()) + " bytes\n"
            "header\t-\t+0x0C\tstrref\t3\n"
            "header\t-\t+0x44\tDLG\tSELLER\n"
            "header\t-\t+0x54\tDLG\t\n"
            "items for sale\t0\t+0x00\tITM\tSWORD\n"
            "cures\t0\t+0x00\tSPL\tSPPR103\n"
            "drinks\t0\t+0x08\tstrref\t4\n");
  // The IWD2 header is read whole.
  EXPECT_EQ(failure_text([&] { check_references(bytes.substr(0, 0xC0), "HAND.STO", "STO"); }),
            "HAND.STO: section header (1 entries of 240 bytes at 0x0) does not fit the file "
            "(192 bytes)");
}

TEST_F(StoreV90Test, AShortBg2HeaderFailsBeforeAnythingIsConverted) {
  Bytes store = store_file(5, "BARKEEP", "").bytes().substr(0, 0x90);
  for (size_t field : {0x34, 0x4C, 0x70}) write_u32(store, field, 0);
  source.add_override("INN.STO", store);
  load();
  EXPECT_EQ(failure_text([&] { convert(Iwd2Formats::Native, "_INN"); }),
            "INN.STO: section header (1 entries of 156 bytes at 0x0) does not fit the file "
            "(144 bytes)");
  EXPECT_TRUE(calls.empty());
  EXPECT_FALSE(written("_INN.STO"));
}

// A table inside BG2's header (past what the BG2 layout places there)
// would lie under IWD2's longer header once it grows: it fails first.
TEST_F(StoreV90Test, ATableInsideTheBg2HeaderFailsBeforeAnythingIsConverted) {
  Bytes store = store_file(5, "BARKEEP", "").table(fx::kStoreItems, {store_item("SWORD", 0)}).bytes();
  write_u32(store, fx::kStoreItems.offset_field, 0x98);
  source.add_override("INN.STO", store);
  load();
  EXPECT_EQ(failure_text([&] { convert(Iwd2Formats::Native, "_INN"); }),
            "INN.STO: section items for sale (at 0x98) lies in the header (its first 156 bytes)");
  EXPECT_TRUE(calls.empty());
  EXPECT_FALSE(written("_INN.STO"));
}

}  // namespace
}  // namespace vexmoor
