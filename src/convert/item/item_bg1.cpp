/*
 * Rewrites a loaded item's bytes in place and saves them under the target name. The name string
 * number, read from the header before any conversion, is the key for the proficiency, two armour
 * cases and the club; the category and the upper-cased source name decide usability. Header fields
 * go through one patcher first, then the abilities and effects are converted, and the two names
 * come last through a second patcher.
 */
#include "convert/item/item_bg1.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>

#include "common/error.h"
#include "common/latin1.h"
#include "convert/item/item_format.h"
#include "convert/readback.h"
#include "convert/resource_patcher.h"
#include "rules/naming.h"

namespace vexmoor {

namespace {

constexpr uint32_t kNoDescription = 0xFFFFFFFF;
constexpr uint32_t kSimpleClubName = 11052;  // the only item that becomes a club ("SC")
// Compared with the upper-cased source name. This item gets neither the kit bytes of a row that
// excepts it nor the spliced 32.
constexpr const char* kUnchangedBlunt = "BLUN01";

// Weapon proficiency by the Source unidentified-name strref.
struct ProficiencyRow {
  uint32_t name;
  uint8_t proficiency;
};
// A name not listed here leaves the item's proficiency byte as it was. Names may share a value:
// 6704 and 6853 both give 100.
constexpr ProficiencyRow kProficiencies[] = {
    {2893, 90},   {6337, 101},  {6343, 96},   {6344, 99},   {6345, 97},  {6350, 98},
    {6351, 102},  {6636, 104},  {6646, 89},   {6647, 93},   {6654, 92},  {6701, 115},
    {6704, 100},  {6733, 107},  {6745, 91},   {6783, 103},  {6853, 100}, {6860, 104},
    {6864, 105},  {6881, 103},  {6919, 106},  {10259, 90},  {11052, 95}, {12681, 90},
    {15624, 91},  {20883, 89},  {22639, 91},  {22967, 90},
};

// Kit usability bytes K1 to K4; 0 leaves a byte alone.
struct KitBytes {
  // A nonzero value replaces the whole byte instead of adding bits to it, so these rows cannot
  // clear a byte to 0.
  uint8_t k1 = 0, k2 = 0, k3 = 0, k4 = 0;
};

// What a category changes (the armour category 2 is decided by name).
struct UsabilityRow {
  std::initializer_list<uint16_t> categories;
  bool high_byte_plus_32;
  KitBytes kits;
  bool only_with_effects;  // only an item with an ability or equipping effect
  bool except_unchanged_blunt;
};
// No category stands in two rows, so the first match is the only one. Keep it that way when adding
// categories, because apply_usability stops at the first row that matches.
const UsabilityRow kUsabilityRows[] = {
    {{6}, false, {0, 0, 0, 6}, true, false},
    {{7, 12}, true, {0, 0, 0, 4}, false, false},
    {{1, 3, 4, 9, 10, 32, 35, 37}, false, {0, 0, 0, 2}, true, false},
    {{16, 17, 19, 20, 21, 22, 23, 25, 29, 30}, false, {0, 2, 0, 0}, false, true},
    {{15, 18, 24, 27}, false, {0, 0, 0, 12}, false, false},
};

// Categories that gain 32 on the high usability byte on top of the table.
constexpr uint16_t kSplicedCategories[] = {15, 17, 21, 22, 23, 25, 26, 27, 29, 30};

// The sum is formed as an int and cut back to 8 bits: 240 + 32 = 272 is stored as 16.
void add_to_byte(ResourcePatcher& item, size_t offset, int amount) {
  // Bytes wrap as the engines' do.
  item.set_u8(offset, static_cast<uint8_t>(item.u8(offset) + amount));
}

void set_kit_bytes(ResourcePatcher& item, const KitBytes& kits) {
  const std::pair<size_t, uint8_t> fields[] = {{kItemKitUsability1, kits.k1},
                                               {kItemKitUsability2, kits.k2},
                                               {kItemKitUsability3, kits.k3},
                                               {kItemKitUsability4, kits.k4}};
  for (const auto& [offset, value] : fields)
    if (value != 0) item.set_u8(offset, value);
}

// The order of the tests matters: a LEAT item with name 6664 must be caught before the plain
// leather case, or its K1 would be 16 instead of 48. Name 6665 gets the same bytes whatever the
// file is called.
KitBytes armour_kit_bytes(const std::string& name, uint32_t name_strref) {
  bool leather = name.starts_with("LEAT");
  if ((leather && name_strref == 6664) || name_strref == 6665) return {48, 0, 0, 4};
  if (name.starts_with("PLAT")) return {80, 3, 128, 4};
  if (leather) return {16, 0, 0, 4};
  return {16, 3, 128, 4};
}

// An identified description of all ones means there is none and is left untouched; the
// unidentified one is converted without such a test.
void convert_descriptions(ResourcePatcher& item) {
  item.strref(kItemUnidentifiedDescription);
  if (item.u32(kItemIdentifiedDescription) != kNoDescription)
    item.strref(kItemIdentifiedDescription);
}

void convert_icons(ResourcePatcher& item) {
  for (size_t offset : {kItemIcon, kItemGroundIcon, kItemDescriptionIcon}) item.resref(offset, "BAM");
}

void set_proficiency(ResourcePatcher& item, uint32_t name_strref) {
  for (const ProficiencyRow& row : kProficiencies)
    if (row.name == name_strref) item.set_u8(kItemProficiency, row.proficiency);
}

void apply_usability(ResourcePatcher& item, const std::string& name, uint32_t name_strref) {
  uint16_t category = item.u16(kItemCategory);
  if (category == 2) {
    add_to_byte(item, kItemUsabilityHighByte, 32);
    set_kit_bytes(item, armour_kit_bytes(name, name_strref));
    return;
  }
  bool has_effects = item.u16(kItemAbilityCount) > 0 || item.u16(kItemEquippingEffectCount) > 0;
  for (const UsabilityRow& row : kUsabilityRows) {
    if (std::find(row.categories.begin(), row.categories.end(), category) == row.categories.end())
      continue;
    // Returning leaves the item unchanged: a category 6 item without abilities or equipping
    // effects keeps its K4 byte, one with either gets 6.
    if (row.only_with_effects && !has_effects) return;
    if (row.except_unchanged_blunt && name == kUnchangedBlunt) return;
    if (row.high_byte_plus_32) add_to_byte(item, kItemUsabilityHighByte, 32);
    set_kit_bytes(item, row.kits);
    return;
  }
}

// Categories 2, 7 and 12 gain their 32 in apply_usability and are not in kSplicedCategories, so no
// item gains it twice. Category 26 has no table row and changes only here.
void splice_flags(ResourcePatcher& item, Output& out, const std::string& name) {
  uint16_t category = item.u16(kItemCategory);
  if (name == kUnchangedBlunt ||
      std::find(std::begin(kSplicedCategories), std::end(kSplicedCategories), category) ==
          std::end(kSplicedCategories))
    return;
  out.log_and_print("Splicing in flags for %s\n", name.c_str());
  // Logs the byte as it stands before the addition: a byte of 64 is reported as 64 and stored as
  // 96.
  out.log_and_print("%s has flags %d\n", name.c_str(), item.u8(kItemUsabilityHighByte));
  add_to_byte(item, kItemUsabilityHighByte, 32);
}

}  // namespace

void convert_item_from_bg1(ConvertContext& ctx, const std::string& target_name,
                           const std::string& source_name) {
  Bytes data = load_source_resource(ctx.rules, source_name, "ITM");
  if (!data.starts_with(kItemSignatureV1)) throw Failure("not a valid ITM V1 file (wrong sig)");
  // The patcher reads and writes at fixed header offsets, so the whole header must be present
  // first.
  if (data.size() < kItemHeaderSizeV1) throw Failure("ITM is too small");
  // The LEAT, PLAT and BLUN01 tests are case-sensitive, so the name is brought to upper case once
  // here.
  const std::string name = to_upper_latin1(source_name);
  {
    ResourcePatcher item(ctx, data, name + ".ITM");
    const uint32_t name_strref = item.u32(kItemUnidentifiedName);
    convert_descriptions(item);
    convert_icons(item);
    set_proficiency(item, name_strref);
    apply_usability(item, name, name_strref);
    splice_flags(item, ctx.out(), name);
    // Overwrites just the two appearance characters; the same name also gave this item proficiency
    // 95 above.
    if (name_strref == kSimpleClubName) item.set_text(kItemAppearance, 2, "SC");
  }
  // The effect table may be written anew (and the file shrink): the header
  // patcher above is done with, the names get a fresh one.
  convert_abilities_and_effects(ctx, data, name, kItemLayout);
  ResourcePatcher item(ctx, data, name + ".ITM");
  item.strref(kItemUnidentifiedName);
  item.strref(kItemIdentifiedName);
  save_converted_resource(ctx, target_name, "ITM", data);
}

}  // namespace vexmoor
