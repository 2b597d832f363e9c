/*
 * Turns the figures of an effect record, a weapon kind or an armour kind into the words of a
 * description. Fixed tables hold the vocabulary, and names are looked up in them through an index
 * built on first use. For an effect, the row found decides the path: a text filled with the first
 * parameter, a fixed text, the effect's own name, no line, or a maker function that reads the
 * record and, where needed, the rules context. A name without a row, and a maker that returns
 * nullopt, end in the same fallback, which reports the name and prints the raw parameters.
 */
#include "convert/item/item_description_texts.h"

#include <optional>
#include <unordered_map>

#include "common/format.h"
#include "common/latin1.h"
#include "gamefiles/not_found.h"
#include "rules/game_tables.h"
#include "rules/translate_ids.h"
#include "scripts/ids_cache.h"

namespace vexmoor {

namespace {

// A table of rows keyed by name, indexed once so a look-up walks nothing.
template <class Row, size_t N>
const Row* find_row(const Row (&rows)[N], std::string_view name) {
  // The index is static per instantiation, that is per row type and table length, and is filled
  // from the table of the first call. A second table with the same row type and the same length
  // would be answered from the first one's index, so each table passed here needs a row type of
  // its own.
  static const std::unordered_map<std::string_view, const Row*> index = [&] {
    std::unordered_map<std::string_view, const Row*> built;
    // emplace keeps the first row when a name occurs twice, so a later duplicate has no effect.
    // The keys are views of the rows' names and the values point into the table, so the table has
    // to outlive the index; the constexpr arrays in this namespace do.
    for (const Row& row : rows) built.emplace(row.name, &row);
    return built;
  }();
  // The match is exact, case included: "Long_sword" is found, "long_sword" is not.
  auto found = index.find(name);
  return found == index.end() ? nullptr : found->second;
}

struct CreatureTypeRow {
  int32_t number;
  const char* name;
};
// Searched by number from the start, so the order of the rows carries no meaning and gaps in the
// numbering are fine; a number that is not listed gets the placeholder of creature_type_name.
constexpr CreatureTypeRow kCreatureTypes[] = {
    {0, "Any Target"}, {1, "Undead"},          {5, "Humanoids"},      {6, "Non-Humans"},
    {7, "Animals"},    {9, "Elementals"},      {15, "Elves"},         {27, "Golems"},
    {33, "Good Creatures"}, {37, "Evil Creatures"}, {64, "Orcs"},     {81, "Giants"},
    {83, "Trolls"},
};

struct FeatRow {
  std::string_view name;
  const char* feat;
};
// Ammunition has rows of its own beside the launchers, with the same feat: "Bolt" and "Crossbow"
// both give "Simple Weapon, Crossbow". A change to one feat's wording has to be made in each row
// that shares it.
constexpr FeatRow kFeats[] = {
    {"Arrow", "Martial Weapon, Bow"},
    {"Bow", "Martial Weapon, Bow"},
    {"Axe", "Martial Weapon, Axe"},
    {"Bastard_Sword", "Exotic Weapon, Bastard Sword"},
    {"Bolt", "Simple Weapon, Crossbow"},
    {"Crossbow", "Simple Weapon, Crossbow"},
    {"Bullet", "Simple Weapon, Missile"},
    {"Dart", "Simple Weapon, Missile"},
    {"Sling", "Simple Weapon, Missile"},
    {"Club", "Simple Weapon, Mace"},
    {"Mace", "Simple Weapon, Mace"},
    {"Morning_star", "Simple Weapon, Mace"},
    {"Dagger", "Simple Weapon, Small Blade"},
    {"Short_sword", "Simple Weapon, Small Blade"},
    {"Flail", "Martial Weapon, Flail"},
    {"Great_Sword", "Martial Weapon, Great Sword"},
    {"Halberd", "Martial Weapon, Polearm"},
    {"Spear", "Martial Weapon, Polearm"},
    {"Hammer", "Martial Weapon, Hammer"},
    {"Long_sword", "Martial Weapon, Large Sword"},
    {"Quarterstaff", "Simple Weapon, Quarterstaff"},
};

struct ArmourRow {
  std::string_view name;
  ArmourFigures figures;
};
// The three figures are positional, in the order of the fields of ArmourFigures: Chainmail has a
// maximum dexterity bonus of 2, a check penalty of -4 and 30 percent spell failure. The penalty is
// stored with its minus sign.
constexpr ArmourRow kArmour[] = {
    {"Buckler", {0, -1, 5}},        {"Chainmail", {2, -4, 30}},
    {"Full_plate", {1, -5, 35}},    {"Half_plate", {0, -7, 40}},
    {"Large_Shield", {0, -10, 50}}, {"Leather", {6, 0, 10}},
    {"Medium_Shield", {0, -2, 15}}, {"Small_Shield", {0, -1, 5}},
    {"Splint", {0, -7, 40}},        {"Studded_leather", {5, 0, 15}},
};

// --- Effect texts ---

struct TextArgs {
  // References only, to spare copies: the struct is built for a single maker call in effect_text
  // and must not be kept beyond it.
  RulesContext& ctx;
  const std::string& item_name;
  const std::string& name;
  const EffectRecord& e;
};

enum class Form {
  Parameter1,  // the text formatted with the first parameter
  Literal,     // the text as it stands
  OwnName,     // the effect name itself
  Nothing,     // no line
  Made,        // made by a function; nullopt: treated as a name without text
};

using TextMaker = std::optional<std::string> (*)(const TextArgs&);

// Which members a row needs follows from its form: Parameter1 and Literal read `text`, Made calls
// `make`, and neither is checked for null before use. OwnName and Nothing use neither, so their
// rows leave both out.
struct EffectTextRow {
  std::string_view name;
  Form form;
  const char* text = nullptr;
  TextMaker make = nullptr;
};

// Shared by poison and disease. Only the wording for kind 4 differs between them, so the caller
// supplies it.
const char* hit_point_rate(int32_t kind, const char* per_round) {
  switch (kind) {
    case 2: return "Hit Point(s) of Damage per Second";
    case 3: return "Second(s) per Hit Point of Damage";
    case 4: return per_round;
    default: return "Special";
  }
}

// The kind is checked against the array's bounds before it serves as an index; a value outside 0
// to 7 is shown as a number. Parameters 2 and 3 give "AC Bonus: +2 (Shield)", parameters 2 and 9
// give "AC Bonus: +2 (Special (9))".
std::optional<std::string> ac_bonus(const TextArgs& a) {
  static const char* const kKinds[] = {"Generic, cumulative",
                                       "Armor",
                                       "Deflection",
                                       "Shield",
                                       "vs. Bludgeoning, cumulative",
                                       "vs. Piercing, cumulative",
                                       "vs. Slashing, cumulative",
                                       "vs. Missiles, cumulative"};
  int32_t kind = a.e.parameter2;
  std::string what = kind >= 0 && kind < 8 ? kKinds[kind] : format("Special (%d)", kind);
  return format("AC Bonus: %+d (%s)", a.e.parameter1, what.c_str());
}

std::optional<std::string> cast_spell(const TextArgs& a) {
  return format("Cast Spell: %s", target_spell_name(a.ctx, a.e.resource).c_str());
}

std::optional<std::string> create_item(const TextArgs& a) {
  return format("Create Item: %s", target_item_name(a.ctx, a.e.resource).c_str());
}

// With a second parameter of 0x00100003 the mask leaves 0x00100000, and the rule looked up is the
// decimal text "1048576" under "DAMAGES". If there is no such rule the type is printed in
// hexadecimal, as "0x100000 Damage: ...".
std::optional<std::string> damage(const TextArgs& a) {
  // The low 16 bits of the second parameter are the mode, the high bits the type.
  uint32_t type = static_cast<uint32_t>(a.e.parameter2) & 0xFFFF0000u;
  const std::string* named = a.ctx.rule_table().peek_rule(std::to_string(type), "DAMAGES");
  std::string type_name = named != nullptr ? *named : format("0x%X", type);
  // The first parameter is the flat bonus added to the dice: 2 dice of 6 sides with a first
  // parameter of 1 read "2d6+1", and without dice only the signed bonus remains.
  return format("%s Damage: %s", type_name.c_str(),
                dice_text(a.e.dice_count, a.e.dice_sides, a.e.parameter1).c_str());
}

// Both numbers carry a sign: parameters 10 and 2 give "Damage Reduction: +10/+2".
std::optional<std::string> damage_reduction(const TextArgs& a) {
  return format("Damage Reduction: %+d/%+d", a.e.parameter1, a.e.parameter2);
}

std::optional<std::string> disease(const TextArgs& a) {
  static const char* const kKinds[] = {"Strength Bonus",     "Dexterity Bonus",
                                       "Constitution Bonus", "Intelligence Bonus",
                                       "Wisdom Bonus",       "Charisma Bonus"};
  int32_t kind = a.e.parameter2;
  // Kinds 4 to 9 are the six ability scores, so 5 takes entry 1, "Dexterity Bonus". They are
  // tested first because hit_point_rate has a meaning of its own for 4; from here it only ever
  // sees the other kinds, of which 2 and 3 have a wording and the rest become "Special".
  const char* what = kind >= 4 && kind <= 9 ? kKinds[kind - 4]
                                            : hit_point_rate(kind, "Special");
  return format("Disease: %+d %s", a.e.parameter1, what);
}

// The parameter is widened to 64 bits before the multiplication, so five times a large level count
// cannot overflow. Two levels give "-2 attack bonus, -2 to all saves, -10 hit points".
std::optional<std::string> energy_drain(const TextArgs& a) {
  // Each level drained costs one attack bonus, one on every save and 5 hit points.
  long long levels = a.e.parameter1;
  return format("Energy Drain: -%lld attack bonus, -%lld to all saves, -%lld hit points", levels,
                levels, levels * 5);
}

// A zero amount with a second parameter of 1 is the cure; other combinations print the signed
// amount, including zero, as "+0". The intoxication maker follows the same pattern.
std::optional<std::string> fatigue(const TextArgs& a) {
  if (a.e.parameter1 == 0 && a.e.parameter2 == 1) return std::string("Cure fatigue");
  return format("Fatigue bonus: %+d", a.e.parameter1);
}

std::optional<std::string> innate_ability(const TextArgs& a) {
  return format("Give Innate Ability: %s", target_spell_name(a.ctx, a.e.resource).c_str());
}

// Only 0 is the minor globe; other values read as "Major".
std::optional<std::string> globe(const TextArgs& a) {
  return format("Globe of Invulnerability: %s", a.e.parameter2 == 0 ? "Minor" : "Major");
}

std::optional<std::string> immunity(const TextArgs& a) {
  RulesContext& ctx = a.ctx;
  const IdsTable& ops = get_ids(ctx.common, ctx.ids, ctx.target(), "TARGOP");
  const IdsEntry* entry = ops.find_number(a.e.parameter2);
  // An opcode number without a symbol is reported here with the item's name. The empty string then
  // means "no line"; nullopt instead would send effect_text to its fallback, which would add a
  // second report and print a raw line.
  if (entry == nullptr) {
    ctx.common.out.report_error(
        "ITM",
        "[%s.ITM] description: immunity to opcode %d, which is not an IWD2 opcode: effect line "
        "left out\n",
        a.item_name.c_str(), a.e.parameter2);
    return std::string();
  }
  return format("Immunity: %s", entry->symbol.c_str());
}

std::optional<std::string> intoxication(const TextArgs& a) {
  if (a.e.parameter1 == 0 && a.e.parameter2 == 1) return std::string("Cure intoxication");
  return format("Intoxication bonus: %+d", a.e.parameter1);
}

// Only 1 is the improved form; other values, unknown ones among them, read as "Normal".
std::optional<std::string> invisibility(const TextArgs& a) {
  return format("Invisibility: %s", a.e.parameter2 == 1 ? "Improved" : "Normal");
}

std::optional<std::string> poison(const TextArgs& a) {
  return format("Poison: %+d %s", a.e.parameter1,
                hit_point_rate(a.e.parameter2, "Hit Point(s) of Damage per Round"));
}

std::optional<std::string> polymorph(const TextArgs& a) {
  return format("Polymorph: %s", target_creature_name(a.ctx, a.e.resource).c_str());
}

// Kinds 2, 3 and 4 count the same units as in hit_point_rate but describe healing, so the wording
// is kept apart; other kinds stay "Special".
std::optional<std::string> regeneration(const TextArgs& a) {
  const char* what = "Special";
  switch (a.e.parameter2) {
    case 2: what = "Hit Point(s) per Second"; break;
    case 3: what = "Second(s) per Hit Point"; break;
    case 4: what = "Hit Point(s) per Round"; break;
  }
  return format("Regeneration: %+d %s", a.e.parameter1, what);
}

std::optional<std::string> slay(const TextArgs& a) {
  // The creatures slain: the first parameter's symbol in the identifier file
  // that the second names.
  RulesContext& ctx = a.ctx;
  std::string file = ids_type_file(a.e.parameter2);
  const IdsEntry* entry = nullptr;
  // The three ways to fail, a type without a file name, a file that is not found and a number
  // without a symbol, all leave `entry` null and end in "Slay: Special" with no report from here.
  if (!file.empty())
    if (const IdsTable* table = ctx.ids.find_ids(ctx.common, ctx.target(), file))
      entry = table->find_number(a.e.parameter1);
  return format("Slay: %s", entry != nullptr ? entry->symbol.c_str() : "Special");
}

std::optional<std::string> sleep(const TextArgs& a) {
  return format("Sleep: %s",
                a.e.parameter2 == 0 ? "Awaken when damaged" : "Remain asleep when damaged");
}

// The second parameter picks the spell's name, and only 0 and 1 have one. For other values nullopt
// leads to the fallback, so 3 and 2 come out as "Stoneskin_effect 3 2" plus a line in the error
// file.
std::optional<std::string> stoneskin(const TextArgs& a) {
  if (a.e.parameter2 == 0) return format("Stoneskin: %d skin(s)", a.e.parameter1);
  if (a.e.parameter2 == 1) return format("Ironskin: %d skin(s)", a.e.parameter1);
  return std::nullopt;
}

std::optional<std::string> summon(const TextArgs& a) {
  return format("Summon: %s", target_creature_name(a.ctx, a.e.resource).c_str());
}

std::optional<std::string> effects_list(const TextArgs& a) {
  struct ListRow {
    std::string_view resource;
    const char* text;
  };
  // Resources are compared after conversion to upper case, so the names here must be in upper case
  // to match.
  static constexpr ListRow kLists[] = {
      {"EFFDD1", "Blindness to %s"},
      {"EFFDIS14", "Disruption: %s (Fortitude save at -4)"},
      {"EFFFEAR", "Panic to %s"},
      {"EFFUHC1", "Bane: +2d6 Magic Damage to %s"},
      {"__CHARM", "Dire Charm: %s (Will save at +0)"},
  };
  // Used for a list that has no row above, so an unknown resource still gets a line naming the
  // creatures it acts on.
  const char* text = "Magical Effect to %s";
  std::string resource = to_upper_latin1(a.e.resource);
  for (const ListRow& row : kLists)
    if (row.resource == resource) text = row.text;
  std::string filled = text;
  // Each text must contain "%s": without it find returns npos and replace throws
  // std::out_of_range. Resource "efffear" with a second parameter of 1 becomes "Panic to Undead".
  filled.replace(filled.find("%s"), 2, creature_type_name(a.e.parameter2));
  return filled;
}


// A row with Form::Nothing is not the same as no row: it silences an effect on purpose, while a
// missing name is reported and printed raw. Parameter1 texts are printf formats and write a
// percent sign as "%%" (Casting_failure); Literal texts are never formatted and write it once
// (Blur). Changing a row's form means adjusting its text to match.
constexpr EffectTextRow kEffectTexts[] = {
    {"Acid_resistance_bonus", Form::Parameter1, "Acid Resistance: %+d"},
    {"Attack_damage_bonus", Form::Parameter1, "Attack Damage Bonus: %+d"},
    {"Attacks_per_round_bonus", Form::Parameter1, "Attacks per Round Bonus: %+d"},
    {"Base_attack_bonus", Form::Parameter1, "Base Attack Bonus: %+d"},
    {"Blur", Form::Literal, "Blur: +20% Concealment bonus (bonus)"},
    {"Bonus_to_AC", Form::Made, nullptr, ac_bonus},
    {"Break_morale", Form::Parameter1, "Morale Bonus: %+d"},
    {"Cast_spell", Form::Made, nullptr, cast_spell},
    {"Casting_failure", Form::Parameter1, "Spell Failure: %+d%%"},
    {"Charisma_bonus", Form::Parameter1, "Charisma Bonus: %+d"},
    {"Constitution_bonus", Form::Parameter1, "Constitution Bonus: %+d"},
    {"Dexterity_bonus", Form::Parameter1, "Dexterity Bonus: %+d"},
    {"Intelligence_bonus", Form::Parameter1, "Intelligence Bonus: %+d"},
    {"Strength_bonus", Form::Parameter1, "Strength Bonus: %+d"},
    {"Wisdom_bonus", Form::Parameter1, "Wisdom Bonus: %+d"},
    {"Charm_creature", Form::Literal, "Charm"},
    {"Cold_resistance_bonus", Form::Parameter1, "Cold Resistance: %+d"},
    {"Electricity_resistance_bonus", Form::Parameter1, "Electricity Resistance: %+d"},
    {"Fire_resistance_bonus", Form::Parameter1, "Fire Resistance: %+d"},
    {"Control", Form::Literal, "Dominate"},
    {"Create_item", Form::Made, nullptr, create_item},
    {"Create_inventory_item", Form::Made, nullptr, create_item},
    {"Crushing_resistance_bonus", Form::Parameter1, "Bludgeoning Resistance Bonus: %+d (cumulative)"},
    {"Piercing_resistance_bonus", Form::Parameter1, "Piercing Resistance Bonus: %+d (cumulative)"},
    {"Slashing_resistance_bonus", Form::Parameter1, "Slashing Resistance Bonus: %+d (cumulative)"},
    {"Cure_disease", Form::Literal, "Cure disease"},
    {"Cure_feeblemindedness", Form::Literal, "Cure feeblemind"},
    {"Cure_poison", Form::Literal, "Cure poison"},
    {"Current_HP_bonus", Form::Parameter1, "Healing: %+d"},
    {"Damage", Form::Made, nullptr, damage},
    {"Damage_reduction", Form::Made, nullptr, damage_reduction},
    {"Death_magic", Form::Literal, "Magical Instant Death"},
    {"Detect_invisible", Form::Literal, "Detect invisibility"},
    {"Disease", Form::Made, nullptr, disease},
    {"Dispel_effects", Form::Literal, "Dispel magical effects"},
    {"Energy_drain", Form::Made, nullptr, energy_drain},
    {"Fatigue_bonus", Form::Made, nullptr, fatigue},
    {"Feeblemindedness", Form::Literal, "Feeblemind"},
    {"Find_traps_bonus", Form::Parameter1, "Search Bonus: %+d"},
    {"Free_action", Form::Literal, "Freedom of Movement "},
    {"Give_innate_ability", Form::Made, nullptr, innate_ability},
    {"Globe_of_invulnerability", Form::Made, nullptr, globe},
    {"Grease_effect", Form::Literal, "Grease"},
    {"Haste", Form::Literal, "Haste: +4 AC bonus (Generic), +1 Attack per round, double movement rate"},
    {"Hide_in_shadow_bonus", Form::Parameter1, "Hide Bonus: %+d"},
    {"Hold_creature", Form::Literal, "Hold"},
    {"Immunity_to_backstab", Form::Literal, "Immunity: Sneak Attacks"},
    {"Immunity_to_effect", Form::Made, nullptr, immunity},
    {"Intoxication_bonus", Form::Made, nullptr, intoxication},
    {"Invisibility", Form::Made, nullptr, invisibility},
    {"Invisible_detection_by_script", Form::Literal, "See Invisible Creatures"},
    {"Lockpicking_bonus", Form::Parameter1, "Lockpicking Bonus: %+d"},
    {"Lore_bonus", Form::Parameter1, "Lore Bonus: %+d"},
    {"Pick_pockets_bonus", Form::Parameter1, "Pick Pockets Bonus: %+d"},
    {"Magic_damage_resistance_bonus", Form::Parameter1, "Magic Damage Resistance: %+d"},
    {"Magic_resistance_bonus", Form::Parameter1, "Spell Resistance Bonus: %+d"},
    {"Max_HP_bonus", Form::Parameter1, "Maximum HP Bonus: %+d"},
    {"Minimum_HP", Form::Parameter1, "Minimum HP: %+d"},
    {"Mirror_image", Form::Parameter1, "Mirror Image: %+d images"},
    {"Missile_THAC0_bonus", Form::Parameter1, "Missile Attack Bonus: %+d"},
    {"Missile_resistance_bonus", Form::Parameter1, "Missile Resistance: %+d (cumulative)"},
    {"Movementrate_bonus", Form::Literal, "Movement rate bonus"},
    {"Movementrate_penalty", Form::Literal, "Movement rate penalty"},
    {"Non-detection", Form::Literal, "Non-detection"},
    {"Panic", Form::Literal, "Panic"},
    {"Petrification", Form::Literal, "Petrification"},
    {"Silence", Form::Literal, "Silence"},
    {"Poison", Form::Made, nullptr, poison},
    {"Polymorph", Form::Made, nullptr, polymorph},
    {"Protection_from_arrows", Form::Parameter1, "Protection from Arrows: Damage Reduction 10/+%d"},
    {"Protection_from_evil", Form::Literal, "Protection from Evil: +2 AC Bonus (Deflection), +2 Saving Throw Bonus"},
    {"Raise_dead", Form::Literal, "Raise Dead"},
    {"Reduced_damage_from_poison", Form::Parameter1, "Poison Resistance Bonus: %+d (cumulative)"},
    {"Regeneration", Form::Made, nullptr, regeneration},
    {"Remove_inventory_item", Form::Literal, "Remove Item: Special"},
    {"Remove_panic", Form::Literal, "Remove panic"},
    {"Save_vs_fortitude_bonus", Form::Parameter1, "Fortitude save Bonus: %+d"},
    {"Save_vs_reflex_bonus", Form::Parameter1, "Reflex save Bonus: %+d"},
    {"Save_vs_will_bonus", Form::Parameter1, "Will save Bonus: %+d"},
    {"Slay", Form::Made, nullptr, slay},
    {"Sleep", Form::Made, nullptr, sleep},
    {"Stealth_bonus", Form::Parameter1, "Move Silently Bonus: %+d"},
    {"Stoneskin_effect", Form::Made, nullptr, stoneskin},
    {"Summon_creature", Form::Made, nullptr, summon},
    {"Summon__as_ally", Form::Made, nullptr, summon},
    {"Web_effect", Form::Literal, "Web"},
    {"Add_effects_list", Form::Made, nullptr, effects_list},
    {"Berserk", Form::OwnName},
    {"Blindness", Form::OwnName},
    {"Confusion", Form::OwnName},
    {"Entangle", Form::OwnName},
    {"Infravision", Form::OwnName},
    {"Slow", Form::OwnName},
    {"Stun", Form::OwnName},
    {"Vocalize", Form::OwnName},
    {"Animation_change", Form::Nothing},
    {"Character_color_1", Form::Nothing},
    {"Character_color_2", Form::Nothing},
    {"Display_portrait_icon", Form::Nothing},
    {"Display_string", Form::Nothing},
    {"Play_sound", Form::Nothing},
    {"Protection_from_spell", Form::Nothing},
    {"Remove_hold", Form::Nothing},
    {"Remove_item", Form::Nothing},
    {"Remove_portrait_icon", Form::Nothing},
    {"Remove_spell", Form::Nothing},
    {"Set_colorglow_pulse", Form::Nothing},
    {"Set_colorglow_solid", Form::Nothing},
    {"Set_item_color", Form::Nothing},
    {"Set_state", Form::Nothing},
    {"Translucent", Form::Nothing},
    {"Unstun", Form::Nothing},
    {"Visual_effect", Form::Nothing},
    {"Visual_spell_hit", Form::Nothing},
};

// Keeps the effect visible instead of dropping it. The error line carries only the name, so the
// parameters can be seen only in the returned text.
std::string text_without_table_entry(RulesContext& ctx, const std::string& name,
                                     const EffectRecord& effect) {
  ctx.common.out.report_error("OPCODE", "DESCRIBE %s\n", name.c_str());
  return format("%s %d %d", name.c_str(), effect.parameter1, effect.parameter2);
}

}  // namespace

// The number of sides is ignored when there are no dice, so a zero count with a zero bonus still
// yields "+0" and never an empty text. The casts match the arguments to "%lld", since int64_t is
// plain long on some platforms.
std::string dice_text(int64_t count, int64_t sides, int64_t bonus) {
  if (count == 0) return format("%+lld", static_cast<long long>(bonus));
  if (bonus == 0)
    return format("%lldd%lld", static_cast<long long>(count), static_cast<long long>(sides));
  return format("%lldd%lld%+lld", static_cast<long long>(count), static_cast<long long>(sides),
                static_cast<long long>(bonus));
}

std::string creature_type_name(int32_t number) {
  for (const CreatureTypeRow& row : kCreatureTypes)
    if (row.number == number) return row.name;
  return format("??? %d ???", number);
}

// The result points to a string literal, so it stays valid and is not to be freed. A kind without
// a row gives nullptr, which the caller has to test before using it as text.
const char* weapon_feat(std::string_view kind) {
  const FeatRow* row = find_row(kFeats, kind);
  return row != nullptr ? row->feat : nullptr;
}

// An unknown kind cannot be told from armour whose figures are all zero, as the result has no flag
// for it.
ArmourFigures armour_figures(std::string_view kind) {
  const ArmourRow* row = find_row(kArmour, kind);
  return row != nullptr ? row->figures : ArmourFigures{};
}

std::string effect_text(RulesContext& ctx, const std::string& item_name, const std::string& name,
                        const EffectRecord& effect) {
  const EffectTextRow* row = find_row(kEffectTexts, name);
  if (row == nullptr) return text_without_table_entry(ctx, name, effect);
  switch (row->form) {
    case Form::Parameter1:
      // The texts are printf formats of one number.
      return format(row->text, effect.parameter1);
    case Form::Literal: return row->text;
    case Form::OwnName: return name;
    case Form::Nothing: return "";
    case Form::Made: {
      std::optional<std::string> text = row->make(TextArgs{ctx, item_name, name, effect});
      // nullopt and an empty text differ here: the first means the maker has no wording for these
      // parameters and takes the fallback, the second is a finished answer that gives the effect
      // no line.
      return text ? *text : text_without_table_entry(ctx, name, effect);
    }
  }
  // Reached only if `form` holds a value outside the enumeration, since each enumerator returns
  // above; the effect then gets no line.
  return "";
}

}  // namespace vexmoor
