// Rewriting a BG2 creature record for IWD2's rules.
//
// This file holds the steps up to the hit-point floor and the order of all
// of them; feats are in creature_feats.cpp, spells, weapons, items and
// scripts in creature_equipment.cpp. The steps run in a fixed order because
// later ones read what earlier ones wrote: the class list decides hit
// points, saves, skills and the number of feats; abilities are
// redistributed after the class bonuses and before the race changes; feats
// look at abilities and items; spells look at classes.
#include "convert/creature/creature_mutation.h"

#include <algorithm>
#include <array>
#include <exception>
#include <string_view>
#include <unordered_set>

#include "common/error.h"
#include "common/latin1.h"
#include "common/bytes.h"
#include "convert/creature/creature_mutation_steps.h"

namespace vexmoor {

namespace mutation {

// Answers 0 for a class the creature does not have, so callers can test for a class and read its
// level in one step.
int level_of(const CreatureRecord& record, int target_class) {
  for (const auto& [c, level] : record.classes)
    if (c == target_class) return level;
  return 0;
}

bool slot_taken(const CreatureRecord& record, int slot) {
  return std::any_of(record.items.begin(), record.items.end(),
                     [&](const CreatureItem& item) { return item.slot == slot; });
}

// Appends without looking whether the slot is in use. The IWD2 writer keeps the first item of a
// slot and drops later ones, so check slot_taken first, as give_item does.
void add_item(CreatureRecord& record, const std::string& name, int slot, uint16_t charges) {
  CreatureItem item;
  item.name = name;
  item.charges1 = charges;
  item.slot = slot;
  record.items.push_back(std::move(item));
}

}  // namespace mutation

using namespace mutation;

namespace {

// ---- classes -------------------------------------------------------------

// How a class of a multi-class symbol shares the total level L.
enum class Share { All, Half, Third };  // L, L/2 rounded up, L/3 rounded up

// One class a symbol turns into, with the part of the total level it receives.
struct ClassShare {
  int target_class;
  Share share;
};

// Only the first `count` entries are meaningful. The rest are zero, which would read as class 0
// with the full level, so loops must stop at `count`.
struct ClassMapping {
  std::string_view symbol;
  std::array<ClassShare, 3> classes;
  int count;
};

// The order within a row becomes the order of the record's class list, and the writer falls back
// on the first casting class there. FIGHTER_MAGE_CLERIC therefore prefers the cleric for a spell
// of neither kind.
constexpr ClassMapping kClassMappings[] = {
    {"BARD", {{{kBard, Share::All}}}, 1},
    {"CLERIC", {{{kCleric, Share::All}}}, 1},
    {"CLERIC_MAGE", {{{kWizard, Share::Half}, {kCleric, Share::Half}}}, 2},
    {"CLERIC_RANGER", {{{kRanger, Share::Half}, {kCleric, Share::Half}}}, 2},
    {"CLERIC_THIEF", {{{kRogue, Share::Half}, {kCleric, Share::Half}}}, 2},
    {"DRUID", {{{kDruid, Share::All}}}, 1},
    {"FIGHTER_CLERIC", {{{kCleric, Share::Half}, {kFighter, Share::Half}}}, 2},
    {"FIGHTER_DRUID", {{{kDruid, Share::Half}, {kFighter, Share::Half}}}, 2},
    {"FIGHTER_MAGE", {{{kWizard, Share::Half}, {kFighter, Share::Half}}}, 2},
    {"FIGHTER_MAGE_CLERIC",
     {{{kCleric, Share::Third}, {kWizard, Share::Third}, {kFighter, Share::Third}}}, 3},
    {"FIGHTER_MAGE_THIEF",
     {{{kRogue, Share::Third}, {kWizard, Share::Third}, {kFighter, Share::Third}}}, 3},
    {"FIGHTER_THIEF", {{{kRogue, Share::Half}, {kFighter, Share::Half}}}, 2},
    {"MAGE", {{{kWizard, Share::All}}}, 1},
    {"MAGE_THIEF", {{{kRogue, Share::Half}, {kWizard, Share::Half}}}, 2},
    {"MONK", {{{kMonk, Share::All}}}, 1},
    {"PALADIN", {{{kPaladin, Share::All}}}, 1},
    {"RANGER", {{{kRanger, Share::All}}}, 1},
    {"SORCERER", {{{kSorcerer, Share::All}}}, 1},
    {"THIEF", {{{kRogue, Share::All}}}, 1},
};

// The comparison is exact and the table is in upper case, so callers convert the symbol first.
// Null means the symbol has no row.
const ClassMapping* find_class_mapping(std::string_view symbol) {
  for (const ClassMapping& mapping : kClassMappings)
    if (mapping.symbol == symbol) return &mapping;
  return nullptr;
}

// Rounding up lets the shares add up to more than the total: level 9 halved gives 5 and 5, and
// level 10 in thirds gives 4, 4 and 4.
int share_of(Share share, int total) {
  switch (share) {
    case Share::Half: return (total + 1) / 2;
    case Share::Third: return (total + 2) / 3;
    default: return total;
  }
}

// The kit field holds the KIT.IDS value with its 16-bit halves swapped; a
// file that stores it unswapped is still recognised.
std::string source_kit_symbol(ConvertContext& ctx, uint32_t kit) {
  // A missing KIT table and an unknown kit number both count as having no kit, so the conversion
  // carries on.
  const IdsTable* table = ctx.rules.ids.find_ids(ctx.common(), ctx.source(), "KIT");
  if (!table) return "TRUECLASS";
  // A stored 0x40000000 becomes 0x00004000. The swapped value is tried first, and the stored one
  // only when that finds no entry.
  uint32_t swapped = (kit >> 16) | (kit << 16);
  const IdsEntry* entry = table->find_number(static_cast<int32_t>(swapped));
  if (!entry) entry = table->find_number(static_cast<int32_t>(kit));
  return entry ? entry->symbol : "TRUECLASS";
}

// The barbarian is a kit of the fighter here, so the class is renamed and its level kept. This
// happens before split_high_fighter, which looks for kFighter and thus leaves a barbarian whole.
void map_classes(ConvertContext& ctx, CreatureRecord& record, int total_level) {
  record.classes = map_source_class(source_class_symbol(ctx, record.source_class), total_level);
  if (to_upper_latin1(source_kit_symbol(ctx, record.kit)) == "BARBARIAN") {
    for (auto& pair : record.classes)
      if (pair.first == kFighter) pair.first = kBarbarian;
  }
}

// IWD2 fighters gain little past level 9; a high fighter becomes a
// fighter-rogue with the same total level.
void split_high_fighter(CreatureRecord& record) {
  // A creature that already has rogue levels must not get a second rogue entry.
  if (level_of(record, kRogue) > 0) return;
  for (size_t i = 0; i < record.classes.size(); ++i) {
    // A copy, not a reference: the insertion below may move the list's elements.
    auto [c, level] = record.classes[i];
    // Takes effect from level 12, which becomes fighter 9 and rogue 3. Level 11 stays a plain
    // fighter.
    if (c != kFighter || level <= 11) continue;
    record.classes[i].second = level - 3;
    record.classes.insert(record.classes.begin() + static_cast<long>(i) + 1, {kRogue, 3});
    // Cancels the dexterity bonus of 8 that apply_class_statistics will add for the new rogue
    // entry, so the split does not change which abilities count as the highest.
    record.abilities[kDexterity] -= 8;
    return;
  }
}

// ---- per-class statistics -------------------------------------------------

enum Save { kGood, kPoor };
enum Skill { kHalf, kPlus3 };  // n/2, n+3

struct ClassStatistics {
  int hit_points_per_level;
  int (*bonus_feats)(int level);
  // Group a sets skills 3 and 13, group b skills 6 and 9.
  Skill group_a, group_b;
  Save fortitude, reflex, will;
  std::array<int, kAbilityCount> ability_bonus;
};

int no_feats(int) { return 0; }
int fighter_feats(int n) { return n / 2; }
// The first extra feat comes at level 13 and the next at 16. Below level 10 the difference is
// negative, and the lower limit keeps it from taking feats away.
int rogue_feats(int n) { return std::max(0, (n - 10) / 3); }
int wizard_feats(int n) { return n / 5; }

// By class index; ability bonuses in the order str, int, wis, dex, con, cha.
const ClassStatistics kClassStatistics[] = {
    {12, no_feats, kHalf, kHalf, kGood, kPoor, kPoor, {4, 0, 0, 0, 4, 0}},
    {6, no_feats, kPlus3, kHalf, kGood, kGood, kPoor, {0, 0, 0, 0, 0, 8}},
    {8, no_feats, kPlus3, kHalf, kGood, kPoor, kGood, {0, 0, 8, 0, 0, 0}},
    {8, no_feats, kPlus3, kHalf, kGood, kPoor, kGood, {0, 0, 8, 0, 0, 0}},
    {10, fighter_feats, kHalf, kHalf, kGood, kPoor, kPoor, {4, 0, 0, 4, 4, 0}},
    {8, no_feats, kHalf, kPlus3, kGood, kGood, kGood, {0, 0, 0, 0, 0, 0}},
    {10, no_feats, kPlus3, kHalf, kGood, kPoor, kGood, {0, 0, 0, 0, 0, 0}},
    {10, no_feats, kPlus3, kPlus3, kGood, kPoor, kGood, {0, 0, 0, 4, 0, 0}},
    {6, rogue_feats, kHalf, kPlus3, kPoor, kGood, kPoor, {0, 0, 0, 8, 0, 0}},
    {4, no_feats, kPlus3, kHalf, kPoor, kPoor, kGood, {0, 0, 0, 0, 0, 8}},
    {4, wizard_feats, kPlus3, kHalf, kPoor, kPoor, kGood, {0, 8, 0, 0, 0, 0}},
};

// At level 9 a good save is 9 / 2 + 2 = 6 and a poor one 9 / 3 = 3.
int save_value(Save save, int n) { return save == kGood ? n / 2 + 2 : n / 3; }
int skill_value(Skill skill, int n) { return skill == kPlus3 ? n + 3 : n / 2; }

// Returns the number of feats to give.
int apply_class_statistics(CreatureRecord& record, int total_level) {
  // The basic number of feats depends on the total level, not on the sum of the shares, which can
  // be higher. Level 12 gives 12 / 3 + 1 = 5.
  int hit_points = 0, feats = total_level / 3 + 1, group_a = 0, group_b = 0;
  int fortitude = 0, reflex = 0, will = 0;
  for (const auto& [c, n] : record.classes) {
    if (c < 0 || c > kWizard) continue;
    const ClassStatistics& stats = kClassStatistics[c];
    // Hit points, feats and saves add up over the classes, while each skill group takes the best
    // class. Fighter 9 and rogue 3 get 90 + 18 = 108 hit points, 5 + 4 + 0 = 9 feats, a fortitude
    // of 6 + 1 = 7, and 6 in group b from the rogue.
    hit_points += stats.hit_points_per_level * n;
    feats += stats.bonus_feats(n);
    group_a = std::max(group_a, skill_value(stats.group_a, n));
    group_b = std::max(group_b, skill_value(stats.group_b, n));
    fortitude += save_value(stats.fortitude, n);
    reflex += save_value(stats.reflex, n);
    will += save_value(stats.will, n);
    // Added once per class whatever its level. The scores are rebuilt later, so these bonuses only
    // shift which abilities are favoured then.
    for (size_t i = 0; i < kAbilityCount; ++i) record.abilities[i] += stats.ability_bonus[i];
  }
  record.skills = {{3, group_a}, {6, group_b}, {9, group_b}, {13, group_a}};
  record.save_fortitude = fortitude;
  record.save_reflex = reflex;
  record.save_will = will;
  // Values of 2 or less are kept, for current and maximum separately, so a creature placed with 1
  // current hit point stays at 1 here.
  if (record.current_hp > 2) record.current_hp = hit_points;
  if (record.max_hp > 2) record.max_hp = hit_points;
  return feats;
}

// IWD2 damage resistances are points, not percentages.
int halved_resistance(int value) { return value >= 100 ? 100 : value / 2; }

void halve_resistances(CreatureRecord& record) {
  // 99 becomes 49, while 100 and above become exactly 100, so full immunity is not halved.
  for (int& value : record.resistances) value = halved_resistance(value);
  record.extra_resistance = halved_resistance(record.extra_resistance);
}

// ---- abilities ------------------------------------------------------------

// Spends `points` one at a time on the abilities whose original value
// reaches each threshold in turn; `cap` limits the first phase to 18.
void spend_points(std::array<int, kAbilityCount>& abilities,
                  const std::array<int, kAbilityCount>& original, int points, int from, int to,
                  int step, bool capped) {
  // Each round walks through the thresholds, and at each one every ability whose original score
  // reaches it gets a point. High originals pass more thresholds and so gain more per round.
  // Eligibility depends on `original`, never on the scores being raised.
  while (points > 0) {
    int spent_this_round = 0;
    for (int t = from; points > 0 && (step > 0 ? t <= to : t >= to); t += step) {
      for (size_t a = 0; a < kAbilityCount && points > 0; ++a) {
        if ((capped && abilities[a] >= 18) || original[a] < t) continue;
        ++abilities[a];
        --points;
        ++spent_this_round;
      }
    }
    // Ends the work when a full round finds no ability to raise; without it, leftover points would
    // keep the loop running forever.
    if (spent_this_round == 0) return;
  }
}

// The scores are rebuilt from 7 each: 34 points go to the abilities that
// were highest before, none above 18; the level then adds L/3 more.
void redistribute_abilities(CreatureRecord& record, int total_level) {
  // Must be copied before the fill below, since both phases rank the abilities by their old
  // scores.
  std::array<int, kAbilityCount> original = record.abilities;
  int hi = std::max(0, *std::max_element(original.begin(), original.end()));
  int lo = *std::min_element(original.begin(), original.end());
  record.abilities.fill(7);
  // With 12 in strength and 10 elsewhere, strength passes three thresholds a round and reaches 18
  // in the fourth. The last points go round the others, giving 18, 12, 12, 12, 11, 11: a sum of 6
  // * 7 + 34 = 76.
  spend_points(record.abilities, original, 34, lo, hi, 1, true);
  // Runs from the highest threshold down and without the limit, so the best ability comes first.
  // In the same example, level 9 has 3 points and all go to strength, making 21.
  spend_points(record.abilities, original, total_level / 3, hi, lo, -1, false);
}

// ---- race -----------------------------------------------------------------

struct RaceChange {
  // Unused places are empty. Names are compared exactly with the Target's RACE symbols.
  std::array<std::string_view, 4> races;
  std::array<int, kAbilityCount> abilities;  // str, int, wis, dex, con, cha
  int armour_class;
  std::array<std::string_view, 2> gives;
};

// A race that changes nothing still needs a row, as HUMAN has, because apply_race reports a race
// it cannot find.
const RaceChange kRaceChanges[] = {
    {{"BEAR", "OGRE", "OTYUGH"}, {8, -6, 0, 0, 0, -6}, 0, {}},
    {{"BEHOLDER", "MINDFLAYER"}, {-2, 4, 0, 0, 0, 0}, 0, {}},
    {{"DOG", "ETTERCAP", "GIBBERLING", "KOBOLD"}, {-4, 0, 0, 2, 0, 0}, 1, {}},
    {{"DRAGON"}, {16, 5, 0, 0, 20, 5}, 0, {"00CIBAR1", "00CIDRG1"}},
    {{"DROW"}, {0, 2, 0, 2, -2, 2}, 0, {}},
    {{"DWARF"}, {0, 0, 0, 0, 2, -2}, 0, {}},
    {{"ELEMENTAL"}, {4, 0, 0, -4, 4, 0}, 0, {"00CIDED1"}},
    {{"ELF"}, {0, 0, 0, 2, -2, 0}, 0, {}},
    {{"FAIRY"}, {-4, 0, 0, 4, -4, 0}, 0, {}},
    {{"GIANT"}, {12, -4, 0, 0, 0, -4}, 0, {}},
    {{"GNOLL", "ORC"}, {4, -4, 0, 0, 0, -4}, 0, {}},
    {{"GNOME"}, {-2, 0, 0, 0, 2, 0}, 0, {}},
    {{"GOLEM"}, {4, -4, -4, -4, 8, -4}, 0, {"00CIDEAD"}},
    {{"HALFLING"}, {-2, 0, 0, 2, 0, 0}, 0, {}},
    {{"HALFORC"}, {2, -2, 0, 0, 0, -2}, 0, {}},
    {{"HALF_ELF", "HUMAN", "NO_RACE"}, {}, 0, {}},
    {{"MACE", "PLATE", "SLIME", "SWORD"}, {}, 0, {"00CIBAR1"}},
    {{"TANARI"}, {4, 0, 0, -4, 4, 0}, 0, {"00CIRNG1", "00CIDED1"}},
    {{"UNDEAD"}, {}, 0, {"00CIDEAD"}},
    {{"WOLF"}, {-2, 0, 0, 2, 0, 0}, 1, {}},
};


void give_item(ConvertContext& ctx, const std::string& source_name, CreatureRecord& record,
               const std::string& name) {
  static constexpr int kGiveSlots[] = {0, 1, 3, 4, 5, 6, 7, 8, 21};
  // The first free slot in this order is taken. With all nine in use the item is reported and left
  // out, and the creature is still converted.
  for (int slot : kGiveSlots) {
    if (slot_taken(record, slot)) continue;
    add_item(record, name, slot, 1);
    return;
  }
  ctx.out().report_error("CRE", "[%s.CRE] cannot give [%s.ITM]\n", source_name.c_str(),
                         name.c_str());
}

std::string target_race_symbol(ConvertContext& ctx, int32_t race) {
  // The number is looked up in the Target's table, so record.race must already be a Target race
  // number. An unknown one counts as HUMAN, whose row changes nothing.
  const IdsTable* table = ctx.rules.ids.find_ids(ctx.common(), ctx.target(), "RACE");
  const IdsEntry* entry = table ? table->find_number(race) : nullptr;
  return entry ? entry->symbol : "HUMAN";
}

void apply_race(ConvertContext& ctx, const std::string& source_name, CreatureRecord& record) {
  std::string race = target_race_symbol(ctx, record.race);
  for (const RaceChange& change : kRaceChanges) {
    if (std::find(change.races.begin(), change.races.end(), race) == change.races.end()) continue;
    // Comes after the redistribution, so the changes survive it and may carry a score past 18 or
    // below 7.
    for (size_t i = 0; i < kAbilityCount; ++i) record.abilities[i] += change.abilities[i];
    record.armour_class += change.armour_class;
    for (std::string_view item : change.gives)
      if (!item.empty()) give_item(ctx, source_name, record, std::string(item));
    // One row at most applies, so a race listed twice would only get its first row.
    return;
  }
  ctx.out().report_error("RACE", "MUTATE: RACE %s\n", race.c_str());
}

void apply_hit_point_floor(CreatureRecord& record) {
  // Raises current hit points too, even where a value of 2 or less was kept before. Bonuses for
  // feat 69 are added by the writer later, on top of the 30.
  if (record.xp_value >= 5000 && record.max_hp < 30) record.current_hp = record.max_hp = 30;
}

}  // namespace

CreatureClassLevels map_source_class(const std::string& class_symbol, int total_level) {
  const ClassMapping* mapping = find_class_mapping(to_upper_latin1(class_symbol));
  // An unknown class symbol becomes a fighter of the full level, so the class list is never empty.
  // source_class_count answers 1 to match.
  if (!mapping) return {{kFighter, total_level}};
  CreatureClassLevels classes;
  for (int i = 0; i < mapping->count; ++i) {
    const ClassShare& share = mapping->classes[static_cast<size_t>(i)];
    classes.emplace_back(share.target_class, share_of(share.share, total_level));
  }
  return classes;
}

int source_class_count(const std::string& class_symbol) {
  const ClassMapping* mapping = find_class_mapping(to_upper_latin1(class_symbol));
  return mapping ? mapping->count : 1;
}

void mutate_creature(ConvertContext& ctx, const std::string& target_name,
                     const std::string& source_name, CreatureRecord& record, bool in_party) {
  (void)target_name;
  // Must be read before map_classes replaces the list. Only the first entry's level counts, and a
  // record without classes is treated as level 1.
  int total_level = record.classes.empty() ? 1 : record.classes.front().second;
  map_classes(ctx, record, total_level);
  split_high_fighter(record);
  // The Source's armour class is discarded. It has to be reset before apply_race, which adds its
  // own change to it.
  record.armour_class = 10;
  int feats = apply_class_statistics(record, total_level);
  halve_resistances(record);
  redistribute_abilities(record, total_level);
  apply_race(ctx, source_name, record);
  apply_hit_point_floor(record);
  // The number was fixed by the class statistics above, but the feats are given only now, when
  // abilities and racial items are final.
  give_feats(ctx, source_name, record, feats);
  memorize_spells(ctx, source_name, record);
  arm_creature(ctx, source_name, record, in_party, total_level);
  allow_dropping(ctx, source_name, record);
  tweak_scripts(ctx, source_name, record);
}

}  // namespace vexmoor
