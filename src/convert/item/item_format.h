// The layouts of item (ITM V1, ITM V2.0) and spell (SPL V1) resources, and
// the walk over their abilities and effects that the converters patching in
// place (BG1 items, spells) share.
//
// An item or spell header holds the offset and count of its abilities and
// the offset of one effect table; the equipping (or casting) effects are the
// first entries of that table, and each ability names its own range of it by
// a first index and a count. Every section is checked against the file
// before an entry is touched, so a damaged resource fails with a message that
// names it and the section, never a read or write outside the buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "convert/resource_patcher.h"

namespace vexmoor {

inline constexpr const char* kItemSignatureV1 = "ITM V1  ";
inline constexpr const char* kItemSignatureV2 = "ITM V2.0";
inline constexpr const char* kSpellSignature = "SPL V1  ";

// ITM V1 header (also the first 0x72 bytes of ITM V2.0).
inline constexpr size_t kItemUnidentifiedName = 0x08;
inline constexpr size_t kItemIdentifiedName = 0x0C;
inline constexpr size_t kItemFlags = 0x18;
inline constexpr size_t kItemCategory = 0x1C;
inline constexpr size_t kItemUsability = 0x1E;
inline constexpr size_t kItemUsabilityHighByte = 0x21;
inline constexpr size_t kItemAppearance = 0x22;
inline constexpr size_t kItemKitUsability1 = 0x29;
inline constexpr size_t kItemKitUsability2 = 0x2B;
inline constexpr size_t kItemKitUsability3 = 0x2D;
inline constexpr size_t kItemKitUsability4 = 0x2F;
inline constexpr size_t kItemProficiency = 0x31;
inline constexpr size_t kItemPrice = 0x34;
inline constexpr size_t kItemStack = 0x38;
inline constexpr size_t kItemIcon = 0x3A;
inline constexpr size_t kItemLore = 0x42;
inline constexpr size_t kItemGroundIcon = 0x44;
inline constexpr size_t kItemWeight = 0x4C;
inline constexpr size_t kItemUnidentifiedDescription = 0x50;
inline constexpr size_t kItemIdentifiedDescription = 0x54;
inline constexpr size_t kItemDescriptionIcon = 0x58;
inline constexpr size_t kItemEnchantment = 0x60;
inline constexpr size_t kItemAbilityOffset = 0x64;
inline constexpr size_t kItemAbilityCount = 0x68;  // 2 bytes
inline constexpr size_t kItemEffectOffset = 0x6A;
inline constexpr size_t kItemFirstEquippingEffect = 0x6E;  // 2 bytes
inline constexpr size_t kItemEquippingEffectCount = 0x70;  // 2 bytes
inline constexpr size_t kItemHeaderSizeV1 = 0x72;
inline constexpr size_t kItemHeaderSizeV2 = 0x82;  // V1 header + 16 Target-only bytes
inline constexpr size_t kItemAbilitySize = 56;

// Item ability (56 bytes); spell abilities share the fields up to 0x22.
inline constexpr size_t kAbilityType = 0x00;
inline constexpr size_t kAbilityUseIcon = 0x04;
inline constexpr size_t kAbilityRange = 0x0E;
inline constexpr size_t kAbilitySpeed = 0x12;
inline constexpr size_t kAbilityToHit = 0x14;
inline constexpr size_t kAbilityDiceSides = 0x16;
inline constexpr size_t kAbilityDiceCount = 0x18;
inline constexpr size_t kAbilityDamageBonus = 0x1A;
inline constexpr size_t kAbilityDamageType = 0x1C;
inline constexpr size_t kAbilityEffectCount = 0x1E;  // 2 bytes
inline constexpr size_t kAbilityFirstEffect = 0x20;  // 2 bytes
inline constexpr size_t kAbilityFlags = 0x26;        // 2 bytes; bit 0: strength bonus
inline constexpr size_t kAbilityArmorMarker = 0x28;  // 2 bytes: 1 bypasses armour, 2 keen

// SPL V1 header.
inline constexpr size_t kSpellUnidentifiedName = 0x08;
inline constexpr size_t kSpellIdentifiedName = 0x0C;
inline constexpr size_t kSpellCastingSound = 0x10;
inline constexpr size_t kSpellIcon = 0x3A;
inline constexpr size_t kSpellDescription = 0x50;
inline constexpr size_t kSpellAbilityOffset = 0x64;
inline constexpr size_t kSpellAbilityCount = 0x68;  // 2 bytes
inline constexpr size_t kSpellEffectOffset = 0x6A;
inline constexpr size_t kSpellFirstCastingEffect = 0x6E;  // 2 bytes
inline constexpr size_t kSpellCastingEffectCount = 0x70;  // 2 bytes
inline constexpr size_t kSpellHeaderSize = 0x72;
inline constexpr size_t kSpellAbilitySize = 40;

// Effect (48 bytes) fields that carry references.
inline constexpr size_t kEffectSize = 48;
inline constexpr size_t kEffectOpcode = 0x00;
inline constexpr size_t kEffectParameter1 = 0x04;
inline constexpr size_t kEffectResource = 0x14;

// The layout of one kind of container, for the shared walk.
struct EffectContainerLayout {
  const char* type;  // "ITM", "SPL"
  size_t ability_offset;
  size_t ability_count;
  size_t ability_size;
  size_t effect_offset;
  size_t first_own_effect;  // index of the first equipping or casting effect
  size_t own_effect_count;  // equipping or casting effects
  size_t header_size;       // no ability or effect lies in it
};

inline constexpr EffectContainerLayout kItemLayout{
    "ITM",             kItemAbilityOffset,        kItemAbilityCount,         kItemAbilitySize,
    kItemEffectOffset, kItemFirstEquippingEffect, kItemEquippingEffectCount, kItemHeaderSizeV1};
inline constexpr EffectContainerLayout kSpellLayout{
    "SPL",              kSpellAbilityOffset,      kSpellAbilityCount,       kSpellAbilitySize,
    kSpellEffectOffset, kSpellFirstCastingEffect, kSpellCastingEffectCount, kSpellHeaderSize};

// Converts the reference an effect's opcode names, by the opcode numbers
// BG1 and BG2 share (the effect keeps its opcode); other opcodes are left as
// they are.
void convert_effect_in_place(ResourcePatcher& effect);

// The abilities and effects of container `name` (upper case, no extension)
// held in `data`: for each ability its use icon as BAM, then the effects of
// its range of the effect table; then the container's own effects (the
// first N entries of the table). Sections that do not fit fail naming the
// container.
//
// When the pair of games translates effect opcodes (translates_effect_opcodes)
// each effect goes through convert_effect, once however many ranges name
// it, and keeps its place; if any is left out, the effect table is written
// anew: the own effects first, then each ability's in ability order, every
// first index and count set to match, so `data` may shrink (a section after
// the table moves with it). Otherwise each effect converts the reference
// its opcode names (convert_effect_in_place). No patcher over `data` may be
// in use across this call.
void convert_abilities_and_effects(ConvertContext& ctx, Bytes& data, const std::string& name,
                                   const EffectContainerLayout& layout);

}  // namespace vexmoor
