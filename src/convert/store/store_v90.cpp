// STORV1.0 -> STORV9.0:
//   1. signature "STORV9.0";
//   2. a container (type 5 in BG2) is type 4 in IWD2;
//   3. the capacity moves from the word at 0x22 (which IWD2 does not read
//      as the capacity) to the new word at 0x9C;
//   4. 0x54 zero bytes close the header, moving every section by 0x54;
//   5. bit 3 of an item for sale's flags is "undroppable" in BG2 and "has a
//      lore requirement" in IWD2: it is cleared;
//   6. each purchased category becomes the IWD2 categories it stands for
//      (the items themselves are converted with the store's references).
// The store's other header fields (flags, markups, lore, rooms) keep their
// places and meanings; IWD2 ignores the steal and donate flags.
#include "convert/store/store_v90.h"

#include "common/byte_patcher.h"
#include "convert/moved_offsets.h"
#include "convert/reference_layout.h"
#include "convert/store/store.h"

namespace vexmoor {

namespace {

constexpr const char* kSignature = "STORV9.0";
constexpr size_t kBg2HeaderSize = 0x9C, kAddedSize = 0x54;
constexpr size_t kHeaderSize = kBg2HeaderSize + kAddedSize;  // 0xF0
constexpr size_t kSectionOffsets[] = {0x2C, 0x34, 0x4C, 0x70};
constexpr size_t kType = 0x08;
constexpr uint32_t kBg2Container = 5, kContainer = 4;
constexpr size_t kBg2Capacity = 0x22, kCapacity = 0x9C;
constexpr uint32_t kSaleOffset = 0x34, kSaleCount = 0x38, kSaleSize = 0x1C;
constexpr size_t kSaleFlags = 0x10;
constexpr uint32_t kBg2Undroppable = 1u << 3;
constexpr uint32_t kPurchasedOffset = 0x2C, kPurchasedCount = 0x30;
constexpr size_t kCategorySize = 4;

// The purchased table with every category translated; the table grows in
// place, moving what lies after it.
void translate_purchased(Bytes& data, MovedOffsets& moved, const std::string& what,
                         const CategoryTranslation& translate) {
  BytePatcher store(data, what);
  uint32_t count = store.u32(kPurchasedCount);
  if (count == 0) return;
  uint32_t offset = store.u32(kPurchasedOffset);
  store.check_section("purchased categories", offset, count, kCategorySize);
  std::vector<uint32_t> categories;
  for (uint32_t i = 0; i < count; ++i) {
    std::vector<uint32_t> iwd2 = translate(store.u32(offset + kCategorySize * i));
    categories.insert(categories.end(), iwd2.begin(), iwd2.end());
  }
  // The new entries go after the old ones, so that only what follows the
  // table moves; then the whole table is written.
  moved.insert(offset + size_t{count} * kCategorySize, (categories.size() - count) * kCategorySize);
  for (size_t i = 0; i < categories.size(); ++i)
    write_u32(data, offset + kCategorySize * i, categories[i]);
  write_u32(data, kPurchasedCount, static_cast<uint32_t>(categories.size()));
}

}  // namespace

void check_store_v90_sections(const BytePatcher& store) {
  store.check_section("header", 0, 1, kBg2HeaderSize);
  // The header grows at its end: a section inside BG2's header would lie
  // under IWD2's.
  check_sections(store, store_reference_sections(), kBg2HeaderSize);
}

Bytes write_store_v90(const std::string& what, std::string_view bg2_store,
                      const CategoryTranslation& purchased_category) {
  Bytes data(bg2_store);
  check_store_v90_sections(BytePatcher(data, what));
  MovedOffsets moved(data);
  for (size_t field : kSectionOffsets) moved.add_field(field, 4);
  const uint16_t capacity = read_u16(data, kBg2Capacity);
  translate_purchased(data, moved, what, purchased_category);
  moved.insert(kBg2HeaderSize, kAddedSize);

  BytePatcher store(data, what);
  store.set_text(0, 8, kSignature);
  if (store.u32(kType) == kBg2Container) store.set_u32(kType, kContainer);
  store.set_u16(kBg2Capacity, 0);
  store.set_u16(kCapacity, capacity);
  store.for_each("items for sale", kSaleOffset, kSaleCount, kSaleSize,
                 [](BytePatcher& item, size_t) {
                   item.set_u32(kSaleFlags, item.u32(kSaleFlags) & ~kBg2Undroppable);
                 });
  return data;
}

const std::vector<ReferenceSection>& store_v90_reference_sections() {
  static const std::vector<ReferenceSection> sections = [] {
    std::vector<ReferenceSection> s = store_reference_sections();
    s.front().entry_size = kHeaderSize;  // the offset fields keep their places
    return s;
  }();
  return sections;
}

}  // namespace vexmoor
