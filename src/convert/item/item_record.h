// An item read into fields (`ItemRecord`), and the Target's item format
// written from one.
//
// `read_item` reads ITM V1 (and the V1 part of ITM V2.0): the header fields,
// the equipping effects, then the abilities, each with its own effects. The
// effect table is taken in order, equipping effects first and then each
// ability's in ability order; the first-effect indices stored in the
// abilities are not used. `write_item_v2` writes ITM V2.0: the V1 header
// fields at their offsets, 16 Target-only bytes (zero) up to 0x82, the
// abilities, then the effects in the same order, so each ability's stored
// index is where its effects begin.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/bytes.h"
#include "rules/translate_effects.h"

namespace vexmoor {

// One 56-byte ability: the fields the conversion reads or changes, the
// other bytes as they were, and its effects.
struct ItemAbility {
  uint8_t type = 0;  // 1 melee, 2 ranged, 3 magical, 4 launcher
  std::string use_icon;
  uint16_t range = 0;
  int16_t speed = 0;
  int16_t to_hit = 0;
  uint16_t dice_sides = 0;
  uint16_t dice_count = 0;
  int16_t damage_bonus = 0;
  uint16_t damage_type = 0;
  uint16_t flags = 0;         // bit 0: strength bonus to damage
  uint16_t armor_marker = 0;  // 1 bypasses armour, 2 keen
  Bytes raw;                  // the whole record as read (56 bytes)
  std::vector<EffectRecord> effects;

  bool strength_bonus() const { return (flags & 1) != 0; }
};

struct ItemRecord {
  int32_t unidentified_name = -1;
  int32_t identified_name = -1;
  uint16_t flags = 0;  // bit 1: two-handed; bit 2: droppable
  uint16_t category = 0;
  uint32_t usability = 0;  // a set bit bars a kind of user
  std::string appearance;  // two characters
  uint8_t kit_usability1 = 0, kit_usability2 = 0, kit_usability3 = 0, kit_usability4 = 0;
  uint8_t proficiency = 0;
  uint32_t price = 0;
  uint16_t stack = 0;
  std::string icon;
  std::string ground_icon;
  uint16_t lore = 0;
  uint32_t weight = 0;
  int32_t unidentified_description = -1;
  int32_t identified_description = -1;
  std::string description_icon;
  int32_t enchantment = 0;
  std::vector<EffectRecord> equipping_effects;
  std::vector<ItemAbility> abilities;

  bool two_handed() const { return (flags & 2) != 0; }
  bool droppable() const { return (flags & 4) != 0; }
};

// The item in `data`, named `what` in errors. Fails with "ITM is too small"
// for a header shorter than 0x72 bytes, and with a message naming the
// section when the abilities or the effects they count do not fit.
ItemRecord read_item(std::string_view data, const std::string& what);

// The item as ITM V2.0.
Bytes write_item_v2(const ItemRecord& item);

}  // namespace vexmoor
