// Reading a BG2 creature (CRE V1.0) into the creature record.
#include "convert/creature/creature_record.h"

#include <algorithm>
#include <exception>

#include "common/error.h"
#include "common/latin1.h"
#include "convert/creature/creature_mutation.h"
#include "convert/resource_patcher.h"
#include "rules/translate_ids.h"
#include "rules/translate_names.h"
#include "scripts/ids_cache.h"

namespace vexmoor {

namespace {

// CRE V1.0 fields read here.
constexpr size_t kLongName = 0x08;
constexpr size_t kExperienceValue = 0x14;
constexpr size_t kGold = 0x1C;
constexpr size_t kStatus = 0x20;
constexpr size_t kCurrentHp = 0x24;
constexpr size_t kMaxHp = 0x26;
constexpr size_t kAnimation = 0x28;
constexpr size_t kColours = 0x2C;
constexpr size_t kSmallPortrait = 0x34;
constexpr size_t kLargePortrait = 0x3C;
constexpr size_t kArmourClass = 0x46;
constexpr size_t kResistances = 0x59;
constexpr size_t kSounds = 0xA4;
constexpr size_t kLevels = 0x234;
constexpr size_t kStrengthField = 0x238;
constexpr size_t kIntelligence = 0x23A;  // then wisdom, dexterity, constitution, charisma
constexpr size_t kKit = 0x244;
constexpr size_t kScripts = 0x248;  // override, class, race, general, default
constexpr size_t kScriptCount = 5;
constexpr size_t kEa = 0x270;
constexpr size_t kGeneral = 0x271;
constexpr size_t kRace = 0x272;
constexpr size_t kClass = 0x273;
constexpr size_t kSpecific = 0x274;
constexpr size_t kGender = 0x275;
constexpr size_t kAlignment = 0x27B;
constexpr size_t kDeathVariable = 0x280;
// Only the first 16 bytes of the field go into the record, though the creature reader lists 32.
constexpr size_t kDeathVariableUsed = 16;
constexpr size_t kMemorizedOffset = 0x2B0;
constexpr size_t kMemorizedCount = 0x2B4;
constexpr size_t kMemorizedSize = 12;
constexpr size_t kSlotTableOffset = 0x2B8;
constexpr size_t kSlotTableSize = 80;  // 38 slots, selected weapon, selected ability
constexpr size_t kItemsOffset = 0x2BC;
constexpr size_t kItemsCount = 0x2C0;
constexpr size_t kItemSize = 20;
constexpr size_t kDialogue = 0x2CC;

constexpr int kInventorySlots = 36;  // slots 0 to 35 carry items
// An upper bound on item indexes that holds whatever the item count says: a slot pointing at entry
// 41 is skipped even in a creature with 50 items.
constexpr int kLastItemIndex = 40;

// The dispatcher's answer, or the placeholder of the type when the
// conversion fails (it has been reported already).
std::string converted_or(ConvertContext& ctx, const std::string& name, const std::string& type,
                         const std::string& placeholder) {
  try {
    return ctx.convert_resource(name, type);
  } catch (const std::exception&) {
    // It takes no argument, so it has to be called inside the handler, while the exception is
    // still the current one, and before the placeholder is returned.
    pass_on_unexpected_exception();
    return placeholder;
  }
}

int32_t translated(ConvertContext& ctx, int32_t value, const std::string& source_file,
                   const std::string& target_file) {
  return translate_ids_value(ctx.rules, value, source_file, target_file, IdsReport::On);
}

// Alignments are asked under the rule category "align": the Source file's
// own name, "alignmnt", is no category the dispatcher answers, so the
// general identifier translation would fail for every creature.
int32_t translated_alignment(ConvertContext& ctx, int32_t value) {
  // Zero is passed through without a lookup, so an unset alignment produces no report.
  if (value == 0) return 0;
  std::string symbol =
      ids_symbol_of_number(ctx.common(), ctx.rules.ids, ctx.source(), "ALIGNMNT", value);
  // Not wrapped like converted_or: an exception thrown here leaves read_creature as well.
  std::string answer = ctx.convert_resource(symbol, "align");
  const IdsTable* table = ctx.rules.ids.find_ids(ctx.common(), ctx.target(), "ALIGN");
  // A missing ALIGN table and a symbol absent from it take the same path: one report, then
  // alignment 0.
  if (const IdsEntry* entry = table ? table->find_symbol(answer) : nullptr) return entry->number;
  ctx.out().report_error("IDS", "[%s.IDS] cannot find Source's [%s] in Target (from Source %ld)\n",
                         "ALIGN", symbol.c_str(), static_cast<long>(value));
  return 0;
}

void read_death_variable(ConvertContext& ctx, const std::string& source_name,
                         const BytePatcher& cre, CreatureRecord& record) {
  // Lowered before variable_of_cre gets it, so the rules are not handed the file's own spelling.
  record.death_variable = to_lower_latin1(cre.text(kDeathVariable, kDeathVariableUsed));
  variable_of_cre(ctx.rules, record.death_variable, source_name);
}

// One item per inventory slot whose index selects an existing entry.
void read_items(ConvertContext& ctx, BytePatcher& cre, CreatureRecord& record) {
  uint32_t slot_table = cre.u32(kSlotTableOffset);
  // Both tables are checked before the loop, which then reads slots and entries without further
  // tests of the file's size.
  cre.check_section("item slots", slot_table, 1, kSlotTableSize);
  uint32_t item_offset = cre.u32(kItemsOffset);
  uint32_t item_count = cre.u32(kItemsCount);
  cre.check_section("items", item_offset, item_count, kItemSize);
  for (int slot = 0; slot < kInventorySlots; ++slot) {
    uint16_t index = cre.u16(slot_table + 2 * static_cast<size_t>(slot));
    // Either condition means an empty slot. With seven items, index 6 is the last one accepted,
    // and 7 or 0xFFFF is skipped. Two slots with the same index give two items.
    if (index > kLastItemIndex || index >= item_count) continue;
    BytePatcher entry = cre.sub(item_offset + size_t{index} * kItemSize, kItemSize);
    CreatureItem item;
    // Slot and name are converted before anything is stored, so a failure in either drops the item
    // whole and the loop goes on with the next slot.
    try {
      item.slot = translate_ids_value(ctx.rules, slot, "SRCSLOT", "TARGSLOT", IdsReport::Off);
      item.name = ctx.convert_resource(entry.resref_at(0), "ITM");
    } catch (const std::exception&) {
      pass_on_unexpected_exception();
      continue;
    }
    item.charges1 = entry.u16(0x0A);
    item.charges2 = entry.u16(0x0C);
    item.charges3 = entry.u16(0x0E);
    item.flags = entry.u32(0x10);
    record.items.push_back(std::move(item));
  }
}

void read_memorized(ConvertContext& ctx, BytePatcher& cre, CreatureRecord& record) {
  cre.for_each("memorized spells", kMemorizedOffset, kMemorizedCount, kMemorizedSize,
               [&](BytePatcher& entry, size_t) {
                 // A spell that cannot be converted stays in the list as "None", where a failed
                 // item is dropped, so the list is as long as the file's table.
                 record.memorized.push_back(
                     {1, converted_or(ctx, entry.resref_at(0), "SPL", "None")});
               });
}

void read_identifiers(ConvertContext& ctx, const BytePatcher& cre, CreatureRecord& record) {
  // Alignment goes through its own function; the other identifiers share the general translation,
  // with reporting on.
  record.alignment = translated_alignment(ctx, cre.u8(kAlignment));
  record.gender = translated(ctx, cre.u8(kGender), "GENDER", "GENDER");
  record.specific = translated(ctx, cre.u8(kSpecific), "SPECIFIC", "SPECIFIC");
  record.race = translated(ctx, cre.u8(kRace), "RACE", "RACE");
  record.general = translated(ctx, cre.u8(kGeneral), "GENERAL", "GENERAL");
  record.ea = translated(ctx, cre.u8(kEa), "EA", "EA");
}

// Read from the override script on, each put in front, so the list ends up
// default first.
void read_scripts(ConvertContext& ctx, const BytePatcher& cre, CreatureRecord& record) {
  std::vector<std::string> scripts;
  for (size_t i = 0; i < kScriptCount; ++i)
    scripts.push_back(converted_or(ctx, cre.resref_at(kScripts + 8 * i), "BCS", "None"));
  // A script that fails to convert leaves "None" in its place, so the list always has five entries
  // and a position keeps its meaning: default, general, race, class, override.
  record.scripts.assign(scripts.rbegin(), scripts.rend());
}

void read_abilities(const BytePatcher& cre, CreatureRecord& record) {
  // Read apart from the rest because the byte after it, 0x239, is not the next ability. The loop
  // then fills indexes 1 to 5 from 0x23A on.
  record.abilities[kStrength] = cre.u8(kStrengthField);
  for (size_t i = 0; i < 5; ++i) record.abilities[1 + i] = cre.u8(kIntelligence + i);
}

void read_sounds(ResourcePatcher& cre, CreatureRecord& record) {
  for (size_t i = 0; i < kCreatureSoundSlots; ++i) record.sounds[i] = cre.strref(kSounds + 4 * i);
}

// A large portrait is named like the small one with "L" last: ABCS becomes
// ABCL before it is converted.
std::string large_portrait_name(std::string name) {
  // The last character is replaced, not added to. An empty name and "NONE" in any case are left
  // alone, since changing their last letter would turn "no portrait" into the name of a resource.
  if (!name.empty() && to_upper_latin1(name) != "NONE") name.back() = 'L';
  return name;
}

}  // namespace

std::string source_class_symbol(ConvertContext& ctx, int32_t class_byte) {
  const IdsTable* table = ctx.rules.ids.find_ids(ctx.common(), ctx.source(), "CLASS");
  const IdsEntry* entry = table ? table->find_number(class_byte) : nullptr;
  // A missing table, an unknown number and an empty symbol all give FIGHTER, so callers always
  // have a usable class name.
  return entry && !entry->symbol.empty() ? entry->symbol : "FIGHTER";
}

// Adds up as many level bytes as the class symbol has classes; the rest are ignored. With levels
// 7, 8 and 1, a two-class symbol gives 15 and a single class gives 7.
int creature_total_level(const std::string& class_symbol, const std::array<int, 3>& levels,
                         uint32_t animation) {
  // The upper bound keeps the loop inside the three stored levels, and the lower one makes it
  // count at least the first.
  int count = std::clamp(source_class_count(class_symbol), 1, 3);
  int total = 0;
  for (int i = 0; i < count; ++i) total += levels[static_cast<size_t>(i)];
  // Stored levels of zero become 1, and a sum such as 20 + 15 is cut to 30.
  total = std::clamp(total, 1, 30);
  // Dragons and the great demons fight far above their stored levels.
  if (animation == 0x7F0D || animation == 0x7F0E || animation == 0xE050)
    total = std::max(total, 20);
  return total;
}

// The steps depend on each other in places: the class byte must be read before its symbol is
// looked up, and the source levels before the total is computed. Failed scripts, spells, dialogue
// and portraits become placeholders, while a table that does not fit the file makes the read fail.
CreatureRecord read_creature(ConvertContext& ctx, const std::string& source_name, Bytes& bytes) {
  ResourcePatcher cre(ctx, bytes, source_name + ".CRE");
  CreatureRecord record;
  read_death_variable(ctx, source_name, cre, record);
  read_items(ctx, cre, record);
  read_memorized(ctx, cre, record);
  // The untranslated byte is kept beside class_number because the Source's class table is looked
  // up with the Source's number.
  record.source_class = cre.u8(kClass);
  std::string class_symbol = source_class_symbol(ctx, record.source_class);
  record.class_number = translated(ctx, record.source_class, "CLASS", "CLASS");
  record.dialogue = converted_or(ctx, cre.resref_at(kDialogue), "DLG", "None");
  read_identifiers(ctx, cre, record);
  read_scripts(ctx, cre, record);
  record.kit = cre.u32(kKit);
  read_abilities(cre, record);
  read_sounds(cre, record);
  for (size_t i = 0; i < 3; ++i) record.source_levels[i] = cre.u8(kLevels + i);
  // The whole total is entered as fighter levels, whatever the class: a two-class creature of
  // levels 5 and 6 starts as a fighter of level 11. The animation is passed as the file has it,
  // because creature_total_level compares Source values; the translated one is stored further
  // down.
  record.classes = {{kFighter, creature_total_level(class_symbol, record.source_levels,
                                                    cre.u16(kAnimation))}};
  for (size_t i = 0; i < kResistanceCount; ++i) record.resistances[i] = cre.i8(kResistances + i);
  record.armour_class = cre.i16(kArmourClass);
  // Portraits fall back to an empty name, not to the "None" used for scripts, spells and dialogue.
  record.small_portrait = converted_or(ctx, cre.resref_at(kSmallPortrait), "BMP", "");
  record.large_portrait =
      converted_or(ctx, large_portrait_name(cre.resref_at(kLargePortrait)), "BMP", "");
  for (size_t i = 0; i < record.colours.size(); ++i) record.colours[i] = cre.u8(kColours + i);
  record.animation = translated(ctx, cre.u16(kAnimation), "ANIMATE", "ANIMATE");
  record.gold = cre.u32(kGold);
  record.current_hp = cre.i16(kCurrentHp);
  record.max_hp = cre.i16(kMaxHp);
  record.status = cre.u32(kStatus);
  // Only the low 16 bits are kept, so a value of 70000 becomes 4464.
  record.xp_value = cre.u32(kExperienceValue) & 0xFFFF;
  record.name_strref = cre.strref(kLongName);
  return record;
}

}  // namespace vexmoor
