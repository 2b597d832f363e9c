/*
 * Writes an item record out as readable statistics and joins them to an older description.
 * describe_item appends line after line to one string, which its helpers receive by reference:
 * general figures, then weapon or armour lines, equipped effects and each ability. Categories and
 * opcodes are looked up in the Target's tables, so the record must already hold Target numbers. A
 * number without an entry drops only the part that depends on it and is reported through left_out.
 */
#include "convert/item/item_description.h"

#include <cstdarg>

#include "common/format.h"
#include "convert/item/item_description_texts.h"
#include "scripts/ids_cache.h"

namespace vexmoor {

namespace {

constexpr uint8_t kMagicalAbility = 3;

// Null for a type outside 1 to 4 tells describe_ability to skip the whole ability.
const char* ability_kind(uint8_t type) {
  switch (type) {
    case 1: return "Melee weapon";
    case 2: return "Ranged weapon";
    case 3: return "Magical";
    case 4: return "Missile Launcher";
    default: return nullptr;
  }
}

const char* damage_type_name(uint16_t type) {
  static const char* const kNames[] = {"None",    "Piercing",           "Bludgeoning",
                                       "Slashing", "Missile (piercing)", "Non-lethal"};
  // The bound must match the length of kNames; types from 6 up give null, and the caller then
  // leaves out only the damage type line.
  return type < 6 ? kNames[type] : nullptr;
}

// A figure the tables do not know leaves its part out of the description,
// with one line in the "ITM" error file naming the item and what was left
// out.
void left_out(RulesContext& ctx, const std::string& item_name, const char* what, ...)
    __attribute__((format(printf, 3, 4)));
// The part is formatted first and passed on as an argument, so a percent sign in it is not read as
// a format again. Callers end their text with the newline, as none is added here.
void left_out(RulesContext& ctx, const std::string& item_name, const char* what, ...) {
  va_list args;
  va_start(args, what);
  std::string part = vformat(what, args);
  va_end(args);
  ctx.common.out.report_error("ITM", "[%s.ITM] description: %s", item_name.c_str(), part.c_str());
}

const IdsEntry* target_entry(RulesContext& ctx, const char* file, int32_t number) {
  return get_ids(ctx.common, ctx.ids, ctx.target(), file).find_number(number);
}

// A count or bonus of 0 or above 1000 counts as none, and both must be missing. No dice with a
// bonus of 3 still gives a damage line.
bool damage_absent(const ItemAbility& ability) {
  bool no_dice = ability.dice_count == 0 || ability.dice_count > 1000;
  bool no_bonus = ability.damage_bonus == 0 || ability.damage_bonus > 1000;
  return no_dice && no_bonus;
}

// One ability that is not magical makes the item a weapon. An item with only magical abilities, or
// with none, goes to the armour figures instead.
void describe_weapon_or_armour(RulesContext& ctx, std::string& text, const std::string& item_name,
                               const ItemRecord& item, const IdsEntry* kind_entry) {
  bool weapon = false;
  for (const ItemAbility& ability : item.abilities)
    if (ability.type != kMagicalAbility) weapon = true;
  if (kind_entry == nullptr) {
    left_out(ctx, item_name, "category %d has no kind in TARGCAT: %s left out\n",
             item.category, weapon ? "feat line" : "armour lines");
    // The enchantment does not depend on the kind, so a weapon keeps this line even when its
    // category is unknown.
    if (weapon) text += format("Enchantment: +%d\n", item.enchantment);
    return;
  }
  const std::string& kind = kind_entry->symbol;
  if (weapon) {
    text += format("Enchantment: +%d\n", item.enchantment);
    // Creature weapons (kinds Misc, Hand-to-hand_weapon) need no feat.
    const char* feat = weapon_feat(kind);
    if (feat == nullptr)
      left_out(ctx, item_name, "weapon kind %s has no feat: feat line left out\n", kind.c_str());
    else
      text += format("Feat Required: %s\n", feat);
    return;
  }
  ArmourFigures figures = armour_figures(kind);
  // A figure of 0 writes no line. The format always shows the sign, so 2 appears as +2 and -1 as
  // -1.
  if (figures.max_dex_bonus != 0) text += format("Max Dex Bonus: %+d\n", figures.max_dex_bonus);
  if (figures.check_penalty != 0)
    text += format("Armor Check Penalty: %+d\n", figures.check_penalty);
  if (figures.spell_failure != 0)
    text += format("Arcane Spell Failure: %+d%%\n", figures.spell_failure);
}

void describe_ability(RulesContext& ctx, std::string& text, const std::string& item_name,
                      const ItemRecord& item, size_t index, const ItemAbility& ability) {
  const char* kind = ability_kind(ability.type);
  if (kind == nullptr) {
    // Messages count abilities from 1, while index counts from 0.
    left_out(ctx, item_name, "ability %d has type %d, not 1 to 4: ability left out\n",
             static_cast<int>(index + 1), ability.type);
    return;
  }
  const bool magical = ability.type == kMagicalAbility;
  text += format("\n%s ability:\n", kind);
  if (ability.range != 1) text += format("  Range: %d\n", ability.range);
  if (!magical) {
    text += format("  Weapon Speed: %d\n", ability.speed);
    text += format("  Attack Bonus: +%d\n", ability.to_hit);
  }
  // Without damage a weapon ability says None, but a magical one gets no damage line at all.
  if (damage_absent(ability)) {
    if (!magical) text += "  Base Damage: None\n";
  } else {
    text += format("  Base Damage: %s\n",
                   dice_text(ability.dice_count, ability.dice_sides, ability.damage_bonus).c_str());
    if (const char* type = damage_type_name(ability.damage_type))
      text += format("  Damage Type: %s\n", type);
    else
      left_out(ctx, item_name, "ability %d has damage type %d: damage type line left out\n",
               static_cast<int>(index + 1), ability.damage_type);
  }
  if (!magical) {
    // Being two-handed is a property of the item, not of the ability, so it affects every ability
    // with a strength bonus alike.
    const char* bonus = !ability.strength_bonus() ? "None"
                        : item.two_handed()       ? "Yes (1.5x)"
                                                  : "Yes";
    text += format("  Strength Damage Bonus: %s\n", bonus);
  }
  if (ability.armor_marker == 1) text += "  Bypasses Armor: ignores armor AC bonuses\n";
  if (ability.armor_marker == 2) text += "  Keen: increases critical hit range\n";
  if (!ability.effects.empty()) {
    // Effects are indented by 4 here, below the ability's own lines at 2; equipped effects in
    // describe_item use 2.
    text += magical ? "  Magical effects:\n" : "  Striking effects:\n";
    for (const EffectRecord& effect : ability.effects)
      describe_effect(ctx, text, 4, item_name, effect);
  }
}

}  // namespace

std::string describe_item(RulesContext& ctx, const std::string& item_name,
                          const ItemRecord& item) {
  // The same category number is looked up twice: TARGCAT gives the symbol that selects feat or
  // armour figures, TARGNAME the name shown to the reader. Either may be missing without affecting
  // the other.
  const IdsEntry* kind = target_entry(ctx, "TARGCAT", item.category);
  const IdsEntry* display = target_entry(ctx, "TARGNAME", item.category);
  std::string text;
  if (display != nullptr)
    text = format("%s properties:\n", display->symbol.c_str());
  else
    left_out(ctx, item_name,
             "category %d has no display name in TARGNAME: properties line left out\n",
             item.category);
  text += format("Weight: %u\n", item.weight);
  // Lore and price are left out at 0, whereas the weight is written even then.
  if (item.lore != 0) text += format("Lore to identify: %d\n", item.lore);
  if (item.price != 0) text += format("Price: %u\n", item.price);
  if (item.two_handed()) text += "Hands required: Two\n";
  describe_weapon_or_armour(ctx, text, item_name, item, kind);
  if (!item.equipping_effects.empty()) {
    text += "\nEquipped effects:\n";
    for (const EffectRecord& effect : item.equipping_effects)
      describe_effect(ctx, text, 2, item_name, effect);
  }
  for (size_t i = 0; i < item.abilities.size(); ++i)
    describe_ability(ctx, text, item_name, item, i, item.abilities[i]);
  return text;
}

void describe_effect(RulesContext& ctx, std::string& text, int indent,
                     const std::string& item_name, const EffectRecord& effect) {
  const IdsEntry* op = target_entry(ctx, "TARGOP", effect.opcode);
  if (op == nullptr) {
    left_out(ctx, item_name, "opcode %d has no name in TARGOP: effect line left out\n",
             effect.opcode);
    return;
  }
  std::string line = effect_text(ctx, item_name, op->symbol, effect);
  // Leaving before anything is appended keeps an effect without text from adding a blank, indented
  // line.
  if (line.empty()) return;
  text.append(static_cast<size_t>(indent), ' ');
  // The effect applies on a roll from the second probability up to the
  // first (0 to 99): a range of 100 or more is certain.
  int chance = effect.probability1 - effect.probability2 + 1;
  // Probabilities 49 and 0 give 49 - 0 + 1 = 50, written as "50% chance of"; 99 and 0 give 100 and
  // no prefix.
  if (chance < 100) text += format("%d%% chance of ", chance);
  text += line;
  if (effect.target == 1) text += " to the bearer";
  // Resistance 0 or 3 is mentioned only when the target is not the bearer.
  if ((effect.resistance == 0 || effect.resistance == 3) && effect.target != 1)
    text += " (bypasses magic resistance)";
  if (effect.saving_throw_type != 0) {
    const char* save = effect.saving_throw_type == 8   ? "Reflex"
                       : effect.saving_throw_type == 4 ? "Fortitude"
                                                       : "Will";
    // The sign is turned round for display: a stored bonus of 2 reads "save at -2". Widening
    // before the negation leaves room for even the lowest 32-bit value.
    text += format(" (%s save at %+lld)", save, -static_cast<long long>(effect.saving_throw_bonus));
  }
  text += '\n';
}

std::string description_with_statistics(std::string_view old_text, std::string_view section) {
  std::string text(old_text);
  // Appending the marker guarantees that the search below finds one; without it, old text lacking
  // the word would make find return npos and resize throw.
  text += "\n\nSTATISTICS:";
  // Cuts at the first STATISTICS, dropping the word and all that follows. Both "A sword." and "A
  // sword.", two newlines and an old STATISTICS block end up as "A sword.", two newlines and the
  // new section.
  text.resize(text.find("STATISTICS"));
  text += section;
  return text;
}

}  // namespace vexmoor
