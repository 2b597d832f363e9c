// The intermediate form of a BG2 creature on its way to IWD2, and the
// reader that fills it from a CRE V1.0 file.
//
// `read_creature` converts every reference as it reads it (strings, items,
// spells, scripts, dialogue, portraits, identifier values), in the order of
// the record's fields, so the conversions it starts come out in the same
// order every run. The record is then rewritten for IWD2's rules by
// `mutate_creature` (creature_mutation.h) and written into the Target's
// template creature by `write_creature_iwd2` (creature_iwd2_writer.h); the
// saved-game converter calls the same three for joinable characters.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "common/bytes.h"
#include "convert/convert_context.h"
#include "rules/game_tables.h"

namespace vexmoor {

// One carried item: Target item name, charges, flags and Target slot.
struct CreatureItem {
  std::string name;
  uint16_t charges1 = 0;
  uint16_t charges2 = 0;
  uint16_t charges3 = 0;
  uint32_t flags = 0;
  int slot = 0;
  bool operator==(const CreatureItem&) const = default;
};

// A memorised Target spell and how many copies of it are prepared.
struct MemorizedSpell {
  int count = 1;
  std::string name;
  bool operator==(const MemorizedSpell&) const = default;
};

inline constexpr size_t kCreatureSoundSlots = 74;  // Source slots 0 to 73
inline constexpr size_t kResistanceCount = 11;
inline constexpr size_t kAbilityCount = 6;
inline constexpr uint32_t kUndroppableFlag = 0x8;

// Ability positions: strength, intelligence, wisdom, dexterity,
// constitution, charisma.
enum CreatureAbility {
  kStrength = 0,
  kIntelligence,
  kWisdom,
  kDexterity,
  kConstitution,
  kCharisma
};

struct CreatureRecord {
  int32_t name_strref = -1;
  uint32_t xp_value = 0;
  uint32_t status = 0;
  int current_hp = 0;
  int max_hp = 0;
  uint32_t gold = 0;
  int32_t animation = 0;
  std::array<uint8_t, 7> colours{};
  std::string small_portrait;
  std::string large_portrait;
  int armour_class = 0;
  int save_fortitude = 0;
  int save_reflex = 0;
  int save_will = 0;
  // fire, cold, electricity, acid, magic, magic fire, magic cold, slashing,
  // crushing, piercing, missile
  std::array<int, kResistanceCount> resistances{};
  int extra_resistance = 0;
  std::array<int, 3> source_levels{};
  CreatureClassLevels classes;  // (Target class index, level)
  std::array<int32_t, kCreatureSoundSlots> sounds{};
  std::vector<std::pair<int, int>> skills;  // (skill index, rank)
  std::vector<std::pair<int, int>> feats;   // (feat number, rank)
  int weapon_rank = 1;
  int extra_flag = 0;
  std::array<int, kAbilityCount> abilities{};
  uint32_t kit = 0;
  std::vector<std::string> scripts;  // default, general, race, class, override
  int32_t ea = 0;
  int32_t general = 0;
  int32_t race = 0;
  int32_t source_class = 0;  // the Source class byte, unconverted
  int32_t class_number = 0;  // the class byte converted through CLASS
  int32_t specific = 0;
  int32_t gender = 0;
  int32_t alignment = 0;
  std::string death_variable;
  std::vector<CreatureItem> items;
  std::string dialogue;
  std::vector<MemorizedSpell> memorized;
};

// The record of the BG2 creature `source_name`. The long name and the sound
// strrefs are converted in place in `bytes` first. Fails with a message
// naming the creature and the section when a table does not fit the file;
// a failed item or slot conversion drops that item, a failed spell stays as
// "None", a failed script, dialogue or portrait reads as the dispatcher's
// placeholder.
CreatureRecord read_creature(ConvertContext& ctx, const std::string& source_name, Bytes& bytes);

// The Source class symbol of the class byte ("FIGHTER" when the Source's
// CLASS file does not name it).
std::string source_class_symbol(ConvertContext& ctx, int32_t class_byte);

// The total level of a creature of the Source class symbol with the three
// level bytes and the raw animation: the first one, two or three levels by
// the number of classes the symbol has, clamped to 1..30, at least 20 for
// the dragon and demon animations 0x7F0D, 0x7F0E and 0xE050.
int creature_total_level(const std::string& class_symbol, const std::array<int, 3>& levels,
                         uint32_t animation);

}  // namespace vexmoor
