/*
 * Converts a store by patching the Source's bytes, then saves them under the Target's name. The
 * signature and sections are checked before the first change, so a malformed store fails
 * untouched. One layout table drives both the checks and the conversion of references. For a
 * Target with IWD2's formats, the patched bytes are finally rewritten as STORV9.0, with
 * iwd2_categories translating what the store buys.
 */
#include "convert/store/store.h"

#include "common/latin1.h"
#include "convert/item/item_bg2.h"
#include "convert/readback.h"
#include "convert/store/store_v90.h"
#include "convert/resource_patcher.h"
#include "rules/naming.h"
#include "scripts/ids_cache.h"

namespace vexmoor {

namespace {

constexpr const char* kStoreSignature = "STORV1.0";
// The cure count at 0x74 is four bytes long, hence 0x74 + 4 = 0x78.
constexpr size_t kHeaderExtent = 0x78;  // up to the cure count
constexpr uint32_t kSaleOffset = 0x34, kSaleCount = 0x38, kSaleSize = 28;
constexpr size_t kStock = 0x14;
constexpr int16_t kLeastStock = 1;
constexpr uint32_t kDrinkOffset = 0x4C, kDrinkCount = 0x50, kDrinkSize = 20;
constexpr uint32_t kCureOffset = 0x70, kCureCount = 0x74, kCureSize = 12;

// Positions in store_reference_sections(): reordering one without the other would convert the
// wrong section.
enum SectionIndex { kHeader, kItemsForSale, kCures, kDrinks };

// The Target categories a store buying BG2 category `category` buys: the
// kinds the item converter gives items of that category, or the category
// itself (numbers mean the same in both games' TARGCAT).
std::vector<uint32_t> iwd2_categories(ConvertContext& ctx, uint32_t category) {
  RulesContext& rules = ctx.rules;
  const IdsTable& categories = get_ids(rules.common, rules.ids, ctx.target(), "TARGCAT");
  const IdsEntry* entry = categories.find_number(static_cast<int32_t>(category));
  std::vector<uint32_t> kinds;
  if (entry == nullptr) return {category};
  for (std::string_view kind : target_kinds_of_category(entry->symbol)) {
    const IdsEntry* number = categories.find_symbol(std::string(kind));
    // A negative number cannot be a category here, as the result is unsigned.
    if (number != nullptr && number->number >= 0) kinds.push_back(static_cast<uint32_t>(number->number));
  }
  // The list must not be empty: write_store_v90 works out the table's growth by an unsigned
  // subtraction, which would wrap if the table came out shorter.
  if (kinds.empty()) kinds.push_back(category);
  return kinds;
}

}  // namespace

const std::vector<ReferenceSection>& store_reference_sections() {
  using P = SectionPlacement;
  static const std::vector<ReferenceSection> sections = {
      {"header", P::Header, 0, 0, 0, kHeaderExtent,
       {{0x0C, kStrrefField, "name"}, {0x44, "DLG", "rumours (donations)"},
        {0x54, "DLG", "rumours (drinks)"}}},
      {"items for sale", P::Table, kSaleOffset, kSaleCount, 4, kSaleSize,
       {{0x00, "ITM", "item"}}},
      {"cures", P::Table, kCureOffset, kCureCount, 4, kCureSize, {{0x00, "SPL", "spell"}}},
      {"drinks", P::Table, kDrinkOffset, kDrinkCount, 4, kDrinkSize,
       {{0x08, kStrrefField, "name"}}},
  };
  return sections;
}

void convert_store(ConvertContext& ctx, const std::string& target_name,
                   const std::string& source_name) {
  Bytes data = load_source_resource(ctx.rules, source_name, "STO");
  ResourcePatcher store(ctx, data, to_upper_latin1(source_name) + ".STO");
  check_signature(store, kStoreSignature, "not a valid STO 1.0 file (wrong sig)");
  const std::vector<ReferenceSection>& sections = store_reference_sections();
  check_sections(store, sections);
  // Asks more than the check above: the full 0x9C-byte header must be present, with no section
  // inside it.
  if (ctx.writes_iwd2_formats()) check_store_v90_sections(store);

  store.set_text(0, 8, kStoreSignature);
  convert_section(store, sections[kHeader]);
  // Goes entry by entry, not through convert_section, because the stock changes too. The stock is
  // signed, so negative values also become 1.
  for_each_entry(store, sections[kItemsForSale], [&](ResourcePatcher& item, size_t) {
    convert_fields(item, sections[kItemsForSale]);
    // The Target takes a stock of 0 for an empty shelf; the Source meant one.
    if (item.i16(kStock) < kLeastStock) item.set_i16(kStock, kLeastStock);
  });
  convert_section(store, sections[kCures]);
  convert_section(store, sections[kDrinks]);
  // Comes last because it takes the STORV1.0 bytes with their references converted and returns a
  // different layout.
  if (ctx.writes_iwd2_formats())
    data = write_store_v90(store.what(), data, [&](uint32_t category) {
      return iwd2_categories(ctx, category);
    });
  save_converted_resource(ctx, target_name, "STO", data);
}

}  // namespace vexmoor
