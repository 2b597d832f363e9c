// Item (ITM) and spell (SPL) resources built from a few fields, for the
// converter tests and the benchmark:
//
//   FixtureItem sword;
//   sword.category = 20;
//   sword.abilities.push_back({.type = 1, .dice_count = 1, .dice_sides = 8});
//   sword.abilities[0].effects.push_back({.opcode = 12, .parameter1 = 3});
//   Bytes bytes = sword.bytes();
//
// The layout is the usual one: header, abilities, then one effect table
// with the equipping (casting) effects first and each ability's effects
// after them in ability order, each ability's first index pointing at its
// own. Tests damage the bytes afterwards to reach the error paths.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/bytes.h"

namespace vexmoor::testing {

struct FixtureEffect {
  uint16_t opcode = 0;
  uint8_t target = 2;
  uint8_t power = 0;
  int32_t parameter1 = 0;
  int32_t parameter2 = 0;
  uint8_t timing_mode = 0;
  uint8_t resistance = 1;
  uint32_t duration = 0;
  uint8_t probability1 = 100;
  uint8_t probability2 = 0;
  std::string resource;
  uint32_t dice_count = 0;
  uint32_t dice_sides = 0;
  uint32_t saving_throw_type = 0;
  int32_t saving_throw_bonus = 0;
};

struct FixtureAbility {
  uint8_t type = 1;
  std::string use_icon;
  uint16_t range = 1;
  int16_t speed = 0;
  int16_t to_hit = 0;
  uint16_t dice_sides = 0;
  uint16_t dice_count = 0;
  int16_t damage_bonus = 0;
  uint16_t damage_type = 0;
  uint16_t flags = 0;
  uint16_t armor_marker = 0;
  std::vector<FixtureEffect> effects;
};

struct FixtureItem {
  std::string signature = "ITM V1  ";
  int32_t unidentified_name = -1;
  int32_t identified_name = -1;
  uint16_t flags = 0;
  uint16_t category = 0;
  uint32_t usability = 0;
  std::string appearance;
  uint8_t kit_usability1 = 0, kit_usability2 = 0, kit_usability3 = 0, kit_usability4 = 0;
  uint8_t proficiency = 0;
  uint32_t price = 0;
  uint16_t stack = 1;
  std::string icon, ground_icon, description_icon;
  uint16_t lore = 0;
  uint32_t weight = 0;
  int32_t unidentified_description = -1;
  int32_t identified_description = -1;
  int32_t enchantment = 0;
  std::vector<FixtureEffect> equipping_effects;
  std::vector<FixtureAbility> abilities;

  Bytes bytes() const;
};

struct FixtureSpellAbility {
  std::string use_icon;
  std::vector<FixtureEffect> effects;
  uint8_t type = 0;           // 0x00
  uint16_t location = 0;      // 0x02: 2 for a spell
  uint8_t target = 0;         // 0x0C: 1 for a creature
  uint16_t range = 0;         // 0x0E
  uint16_t minimum_level = 0; // 0x10
  uint16_t casting_time = 0;  // 0x12
};

struct FixtureSpell {
  std::string signature = "SPL V1  ";
  int32_t unidentified_name = -1;  // the spell's name
  int32_t identified_name = -1;
  std::string casting_sound;
  uint16_t type = 0;    // 0x1C: 1 wizard, 2 priest
  uint32_t level = 0;   // 0x34
  std::string icon;
  int32_t description = -1;
  std::vector<FixtureEffect> casting_effects;
  std::vector<FixtureSpellAbility> abilities;

  Bytes bytes() const;
};

// The 48 bytes of one effect.
Bytes fixture_effect_bytes(const FixtureEffect& effect);

}  // namespace vexmoor::testing
