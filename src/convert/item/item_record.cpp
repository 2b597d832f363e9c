/*
 * Turns the bytes of an item into an ItemRecord and lays a record out again as ITM V2.0. Reading
 * takes the header fields, then goes through the effect table with a running index that hands the
 * equipping effects and then each ability their share. Writing keeps that order and derives the
 * offsets, counts and first indices from the sizes of the vectors, so effects can be added to or
 * removed from a record in between without mending an index. Ability bytes that have no field
 * travel along in the raw copy.
 */
#include "convert/item/item_record.h"

#include "common/byte_patcher.h"
#include "common/error.h"
#include "convert/item/item_format.h"

namespace vexmoor {

namespace {

// Leaves effects empty: where they begin depends on the counts of the abilities before this one,
// which only read_item knows.
ItemAbility read_ability(const BytePatcher& in) {
  ItemAbility ability;
  ability.type = in.u8(kAbilityType);
  ability.use_icon = in.resref_at(kAbilityUseIcon);
  ability.range = in.u16(kAbilityRange);
  ability.speed = in.i16(kAbilitySpeed);
  ability.to_hit = in.i16(kAbilityToHit);
  ability.dice_sides = in.u16(kAbilityDiceSides);
  ability.dice_count = in.u16(kAbilityDiceCount);
  ability.damage_bonus = in.i16(kAbilityDamageBonus);
  ability.damage_type = in.u16(kAbilityDamageType);
  ability.flags = in.u16(kAbilityFlags);
  ability.armor_marker = in.u16(kAbilityArmorMarker);
  // Keeps the bytes that no field covers, so that ability_bytes can write them back unchanged.
  ability.raw = Bytes(in.view());
  return ability;
}

// `count` effects from entry `first` of the table at `table`.
std::vector<EffectRecord> read_effects(BytePatcher& item, const std::string& section,
                                       uint64_t table, uint64_t first, uint64_t count) {
  std::vector<EffectRecord> effects;
  // The start is worked out in 64 bits, so a large stored offset plus an index cannot wrap round
  // to a place inside the file.
  item.for_each_at(section, table + first * kEffectSize, count, kEffectSize,
                   [&](BytePatcher& effect, size_t) {
                     effects.push_back(read_effect_record(effect.view(), 0));
                   });
  return effects;
}

// Starts from the raw record and lays the fields over it, so changed fields win and the remaining
// bytes survive. The effect count and first index in raw belong to the table that was read, so
// they are replaced too.
Bytes ability_bytes(const ItemAbility& ability, size_t first_effect) {
  Bytes bytes = ability.raw;
  // An ability made in code may have an empty raw; this brings it to 56 bytes, zero-filled, before
  // the fields are set.
  bytes.resize(kItemAbilitySize, '\0');
  BytePatcher out(bytes, "ability");
  out.set_u8(kAbilityType, ability.type);
  out.set_resref(kAbilityUseIcon, ability.use_icon.substr(0, 8));
  out.set_u16(kAbilityRange, ability.range);
  out.set_i16(kAbilitySpeed, ability.speed);
  out.set_i16(kAbilityToHit, ability.to_hit);
  out.set_u16(kAbilityDiceSides, ability.dice_sides);
  out.set_u16(kAbilityDiceCount, ability.dice_count);
  out.set_i16(kAbilityDamageBonus, ability.damage_bonus);
  out.set_u16(kAbilityDamageType, ability.damage_type);
  out.set_u16(kAbilityEffectCount, ability.effects.size());
  out.set_u16(kAbilityFirstEffect, first_effect);
  out.set_u16(kAbilityFlags, ability.flags);
  out.set_u16(kAbilityArmorMarker, ability.armor_marker);
  return bytes;
}

}  // namespace

ItemRecord read_item(std::string_view data, const std::string& what) {
  // Must precede the header reads, the furthest of which ends at 0x72.
  if (data.size() < kItemHeaderSizeV1) throw Failure("ITM is too small");
  // The patcher works over a mutable buffer while data is read-only, so it gets a copy.
  Bytes copy(data);
  BytePatcher in(copy, what);
  ItemRecord item;
  item.unidentified_name = in.i32(kItemUnidentifiedName);
  item.identified_name = in.i32(kItemIdentifiedName);
  item.flags = in.u16(kItemFlags);
  item.category = in.u16(kItemCategory);
  item.usability = in.u32(kItemUsability);
  item.appearance = in.text(kItemAppearance, 2);
  item.kit_usability1 = in.u8(kItemKitUsability1);
  item.kit_usability2 = in.u8(kItemKitUsability2);
  item.kit_usability3 = in.u8(kItemKitUsability3);
  item.kit_usability4 = in.u8(kItemKitUsability4);
  item.proficiency = in.u8(kItemProficiency);
  item.price = in.u32(kItemPrice);
  item.stack = in.u16(kItemStack);
  item.icon = in.resref_at(kItemIcon);
  item.lore = in.u16(kItemLore);
  item.ground_icon = in.resref_at(kItemGroundIcon);
  item.weight = in.u32(kItemWeight);
  item.unidentified_description = in.i32(kItemUnidentifiedDescription);
  item.identified_description = in.i32(kItemIdentifiedDescription);
  item.description_icon = in.resref_at(kItemDescriptionIcon);
  item.enchantment = in.i32(kItemEnchantment);

  const uint64_t table = in.u32(kItemEffectOffset);
  // One number in two roles: the count of equipping effects is also the index where the first
  // ability's effects begin. With 2 equipping effects and abilities of 1 and 3 effects, the
  // abilities start at entries 2 and 3, and next ends at 6.
  uint64_t next = in.u16(kItemEquippingEffectCount);
  item.equipping_effects = read_effects(in, "equipping effects", table, 0, next);
  in.for_each(
      "abilities", kItemAbilityOffset, kItemAbilityCount, kItemAbilitySize,
      [&](BytePatcher& entry, size_t index) {
        ItemAbility ability = read_ability(entry);
        uint64_t count = entry.u16(kAbilityEffectCount);
        ability.effects =
            read_effects(in, "effects of ability " + std::to_string(index), table, next, count);
        // Advances only after this ability's effects are read; the next ability starts where they
        // end.
        next += count;
        item.abilities.push_back(std::move(ability));
      },
      2);
  return item;
}

Bytes write_item_v2(const ItemRecord& item) {
  size_t effect_count = item.equipping_effects.size();
  for (const ItemAbility& ability : item.abilities) effect_count += ability.effects.size();
  // With one ability and 3 effects in all, the effects start at 130 + 56 = 186 and the file is 186
  // + 3 * 48 = 330 bytes long.
  const size_t effects_at = kItemHeaderSizeV2 + item.abilities.size() * kItemAbilitySize;
  // Allocated at its final size, so the patcher can stay in use while effects are written; zero
  // filling also supplies the Target-only bytes.
  Bytes bytes(effects_at + effect_count * kEffectSize, '\0');
  BytePatcher out(bytes, "ITM V2.0");
  out.set_text(0, 8, kItemSignatureV2);
  out.set_i32(kItemUnidentifiedName, item.unidentified_name);
  out.set_i32(kItemIdentifiedName, item.identified_name);
  // The field is 4 bytes wide here, though the record holds 16 bits; the upper half is written as
  // zero.
  out.set_u32(kItemFlags, item.flags);
  out.set_u16(kItemCategory, item.category);
  out.set_u32(kItemUsability, item.usability);
  out.set_text(kItemAppearance, 2, item.appearance.substr(0, 2));
  out.set_u8(kItemKitUsability1, item.kit_usability1);
  out.set_u8(kItemKitUsability2, item.kit_usability2);
  out.set_u8(kItemKitUsability3, item.kit_usability3);
  out.set_u8(kItemKitUsability4, item.kit_usability4);
  out.set_u8(kItemProficiency, item.proficiency);
  out.set_u32(kItemPrice, item.price);
  out.set_u16(kItemStack, item.stack);
  out.set_resref(kItemIcon, item.icon.substr(0, 8));
  out.set_u16(kItemLore, item.lore);
  out.set_resref(kItemGroundIcon, item.ground_icon.substr(0, 8));
  out.set_u32(kItemWeight, item.weight);
  out.set_i32(kItemUnidentifiedDescription, item.unidentified_description);
  out.set_i32(kItemIdentifiedDescription, item.identified_description);
  out.set_resref(kItemDescriptionIcon, item.description_icon.substr(0, 8));
  out.set_i32(kItemEnchantment, item.enchantment);
  out.set_u32(kItemAbilityOffset, kItemHeaderSizeV2);
  out.set_u16(kItemAbilityCount, item.abilities.size());
  out.set_u32(kItemEffectOffset, effects_at);
  out.set_u16(kItemFirstEquippingEffect, 0);
  out.set_u16(kItemEquippingEffectCount, item.equipping_effects.size());

  // Index of the next free table entry, shared by the calls of put_effects. The equipping effects
  // must go first to match the first index of 0 set above.
  size_t next_effect = 0;
  auto put_effects = [&](const std::vector<EffectRecord>& effects) {
    for (const EffectRecord& effect : effects)
      write_effect_record(bytes, effects_at + kEffectSize * next_effect++, effect);
  };
  put_effects(item.equipping_effects);
  for (size_t i = 0; i < item.abilities.size(); ++i) {
    const ItemAbility& ability = item.abilities[i];
    // The ability must be written before its effects, while next_effect is still the index of its
    // first one. After 2 equipping effects, an ability with 3 stores 2 and leaves next_effect at
    // 5.
    out.set_bytes(kItemHeaderSizeV2 + i * kItemAbilitySize,
                  ability_bytes(ability, next_effect));
    put_effects(ability.effects);
  }
  return bytes;
}

}  // namespace vexmoor
