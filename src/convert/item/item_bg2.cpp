#include "convert/item/item_bg2.h"

#include <algorithm>
#include <exception>
#include <string_view>

#include "common/error.h"
#include "common/format.h"
#include "common/latin1.h"
#include "convert/item/item_description.h"
#include "convert/item/item_format.h"
#include "convert/readback.h"
#include "rules/naming.h"
#include "rules/translate_effects.h"
#include "rules/translate_strings.h"
#include "scripts/ids_cache.h"

namespace vexmoor {

namespace {

// Usability bits: the IWD2 bit set when the BG2 bit is set. BG2 bars
// multi-class combinations separately; IWD2 has no such classes, so only
// the single classes, alignments and races carry over. Barbarians, a
// fighter kit in BG2, share the fighter's bit; sorcerers and wizards share
// the mage's.
struct UsabilityBit {
  uint8_t bg2;
  uint8_t iwd2;
};
constexpr UsabilityBit kUsabilityBits[] = {
    {11, 0},  // fighter -> barbarian
    {6, 1},   // bard
    {7, 2},   // cleric
    {30, 3},  // druid
    {11, 4},  // fighter
    {29, 5},  // monk
    {20, 6},  // paladin
    {21, 7},  // ranger
    {22, 8},  // thief -> rogue
    {18, 9},  // mage -> sorcerer
    {18, 10}, // mage -> wizard
    {0, 12},  // chaotic
    {1, 13},  // evil
    {2, 14},  // good
    {3, 15},  // neutral (good-evil)
    {4, 16},  // lawful
    {5, 17},  // neutral (law-chaos)
    {23, 23}, // elf
    {24, 24}, // dwarf
    {25, 25}, // half-elf
    {26, 26}, // halfling
    {27, 27}, // human
    {28, 28}, // gnome
    {31, 29}, // half-orc
};

constexpr uint32_t kIwd2ClassBits = 0x7FF;  // barbarian .. wizard
constexpr uint32_t kArcaneBits = (1u << 9) | (1u << 10);

// Items usable by a single class are worth a look in the Target, where
// several classes share what BG2 kept apart.
struct SingleClassNote {
  uint32_t usable;  // the only IWD2 class bit not barred
  const char* text;
};
constexpr SingleClassNote kSingleClassNotes[] = {
    {1u << 1, "[%8s.ITM] may only be used by Bards\n"},
    {1u << 3, "[%8s.ITM] may only be used by Druids\n"},
    {1u << 5, "[%8s.ITM] may only be used by Monks\n"},
    {1u << 6, "[%8s.ITM] may only be used by Paladins\n"},
    {1u << 7, "[%8s.ITM] may only be used by Rangers\n"},
    {1u << 8, "[%8s.ITM] may only be used by Rogues\n"},
};

// Armour and shields are one category each in BG2 and told apart by their
// appearance; the Target has a category per kind.
struct KindRow {
  std::string_view category;
  std::string_view appearance;
  const char* kind;
};
constexpr KindRow kKinds[] = {
    {"Armor", "2A", "Leather"},       {"Armor", "3A", "Chainmail"},
    {"Armor", "4A", "Full_plate"},    {"Armor", "2W", "Robe"},
    {"Armor", "3W", "Robe"},          {"Armor", "4W", "Robe"},
    {"Shield", "D1", "Buckler"},      {"Shield", "D2", "Small_Shield"},
    {"Shield", "D3", "Medium_Shield"}, {"Shield", "D4", "Large_Shield"},
};

[[noreturn]] void end_program(ConvertContext& ctx, const std::string& message) {
  ctx.out().log_and_print_text(message);
  throw ExitRequest(1);
}

// A reference whose conversion fails (already reported) becomes "None".
std::string converted_reference(ConvertContext& ctx, const std::string& name,
                                const std::string& type) {
  try {
    return ctx.convert_resource(name, type);
  } catch (const std::exception&) {
    pass_on_unexpected_exception();
    return "None";
  }
}

std::string source_text(ConvertContext& ctx, int32_t strref) {
  const TlkTable& dialog = ctx.source().dialog;
  if (strref <= 0 || static_cast<size_t>(strref) >= dialog.size()) return "";
  return dialog[static_cast<size_t>(strref)].text;
}

void convert_category(ConvertContext& ctx, ItemRecord& item, const std::string& item_name) {
  RulesContext& rules = ctx.rules;
  const IdsTable& categories = get_ids(rules.common, rules.ids, ctx.target(), "TARGCAT");
  const IdsEntry* entry = categories.find_number(item.category);
  // A category without a Target symbol is kept as it is; the description
  // leaves out what depends on it and reports it.
  if (entry == nullptr) return;
  bool by_appearance = false;
  std::string appearance = to_upper_latin1(item.appearance);
  for (const KindRow& row : kKinds) {
    if (row.category != entry->symbol) continue;
    by_appearance = true;
    if (row.appearance != appearance) continue;
    const IdsEntry* kind = categories.find_symbol(row.kind);
    if (kind == nullptr || kind->number < 0 || kind->number > 0xFFFF) break;
    item.category = static_cast<uint16_t>(kind->number);
    return;
  }
  if (by_appearance) end_program(ctx, format("ERROR: ITM: %s.ITM cat\n", item_name.c_str()));
}

void convert_usability(ConvertContext& ctx, ItemRecord& item, const std::string& target_name) {
  item.usability = iwd2_usability(item.usability);
  // IWD2's kit bytes bar other kinds of users; BG2's kits do not carry over.
  item.kit_usability1 = item.kit_usability2 = item.kit_usability3 = item.kit_usability4 = 0;
  uint32_t usable = ~item.usability & kIwd2ClassBits;
  if (usable == 0) return;
  for (const SingleClassNote& note : kSingleClassNotes)
    if (usable == note.usable) ctx.out().report_error("USE", note.text, target_name.c_str());
  bool magical = false;
  for (const ItemAbility& ability : item.abilities) magical = magical || ability.type == 3;
  if (magical && (usable & ~kArcaneBits) == 0)
    ctx.out().report_error("USE", "[%8s.ITM] may only be used like a Wand\n", target_name.c_str());
}

void record_facts(ConvertContext& ctx, const ItemRecord& item, const std::string& target_name) {
  RuleTable& table = ctx.rules.rule_table();
  std::string key = to_upper_latin1(target_name);
  table.add_rule(key, "is_droppable", item.droppable() ? "yes" : "no");
  for (const ItemAbility& ability : item.abilities)
    if (ability.type == 1) {
      table.add_rule(key, "is_melee_weapon", "yes");
      break;
    }
}

}  // namespace

uint32_t iwd2_usability(uint32_t bg2_usability) {
  uint32_t result = 0;
  for (const UsabilityBit& bit : kUsabilityBits)
    if ((bg2_usability >> bit.bg2) & 1u) result |= 1u << bit.iwd2;
  return result;
}

void adapt_item_for_iwd2(ConvertContext& ctx, ItemRecord& item, const std::string& item_name,
                         const std::string& target_name) {
  RulesContext& rules = ctx.rules;
  item.unidentified_name = convert_strref(rules, item.unidentified_name);
  item.identified_name = convert_strref(rules, item.identified_name);
  if (item.identified_description == -1) item.identified_description = item.unidentified_description;
  const std::string old_description = source_text(ctx, item.identified_description);
  item.unidentified_description = convert_strref(rules, item.unidentified_description);
  for (std::string* icon : {&item.icon, &item.ground_icon, &item.description_icon})
    *icon = converted_reference(ctx, *icon, "BAM");
  item.equipping_effects = convert_effects(rules, item_name, item.equipping_effects);
  for (ItemAbility& ability : item.abilities) {
    ability.use_icon = converted_reference(ctx, ability.use_icon, "BAM");
    ability.effects = convert_effects(rules, item_name, ability.effects);
  }
  convert_category(ctx, item, item_name);
  convert_usability(ctx, item, target_name);
  std::string section = describe_item(rules, item_name, item);
  item.identified_description =
      new_target_string_of_text(rules, description_with_statistics(old_description, section));
}

void convert_item_from_bg2(ConvertContext& ctx, const std::string& target_name,
                           const std::string& source_name) {
  Bytes data = load_source_resource(ctx.rules, source_name, "ITM");
  if (!data.starts_with(kItemSignatureV1)) throw Failure("not a valid ITM V1 file (wrong sig)");
  const std::string item_name = to_upper_latin1(source_name);
  ItemRecord item;
  try {
    item = read_item(data, item_name + ".ITM");
  } catch (const std::exception& error) {
    ctx.out().report_error("ITM", "[%s.ITM] error reading BG2 ITM: %s\n", target_name.c_str(),
                           error.what());
    throw;
  }
  record_facts(ctx, item, target_name);
  try {
    adapt_item_for_iwd2(ctx, item, item_name, target_name);
  } catch (const std::exception& error) {
    ctx.out().report_error("ITM", "[%s.ITM] error mutating ITM: %s\n", target_name.c_str(),
                           error.what());
    throw;
  }
  save_converted_resource(ctx, target_name, "ITM", write_item_v2(item));
}

std::vector<std::string_view> target_kinds_of_category(std::string_view category) {
  std::vector<std::string_view> kinds;
  for (const KindRow& row : kKinds) {
    if (row.category != category) continue;
    if (std::find(kinds.begin(), kinds.end(), row.kind) == kinds.end()) kinds.push_back(row.kind);
  }
  return kinds;
}

}  // namespace vexmoor
