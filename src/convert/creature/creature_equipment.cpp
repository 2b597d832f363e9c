// The equipment steps of a mutated creature: memorised spells checked
// against LISTSPLL and filled up to the Target's limits, weapons for unarmed
// creatures, undroppable items made droppable, and script tweaks. Every
// random choice comes from the run's seeded generator.
#include <algorithm>
#include <exception>
#include <string_view>
#include <unordered_set>

#include "common/bytes.h"
#include "common/error.h"
#include "common/latin1.h"
#include "convert/creature/creature_mutation.h"
#include "convert/creature/creature_mutation_steps.h"
#include "gamefiles/game.h"

namespace vexmoor {

namespace mutation {

namespace {

// ---- spells ---------------------------------------------------------------

std::array<int64_t, 9> spell_maximum(ConvertContext& ctx, const std::string& source_name,
                                     const CreatureRecord& record) {
  // The limits come from the class levels in the record. When they cannot be worked out there is
  // nothing to fill the spells up to, so the failure is logged under the creature's name and
  // turned into an ExitRequest instead of being skipped.
  try {
    return max_spells_per_level(ctx.rules, record.classes);
  } catch (const std::exception& failure) {
    pass_on_unexpected_exception();
    ctx.out().log_and_print("ERROR: MUTATE: MAX_SPELL: %s: %s\n", source_name.c_str(),
                            failure.what());
    throw ExitRequest(1);
  }
}

// Rebuilds the memorized list from the spells that LISTSPLL knows. An empty answer to the
// "listspll" question means the spell is unknown, and only that case is reported. A failure of the
// question itself is not caught here and reaches the caller, with the spells kept so far already
// moved out of the record.
void drop_unknown_spells(ConvertContext& ctx, const std::string& source_name,
                         CreatureRecord& record) {
  std::vector<MemorizedSpell> kept;
  for (MemorizedSpell& spell : record.memorized) {
    // Tested before the lookup, so that a "NONE" entry vanishes without an error report.
    if (to_upper_latin1(spell.name) == "NONE") continue;
    if (ctx.convert_resource(spell.name, "listspll").empty()) {
      ctx.out().report_error("CRE",
                             "MUTATE: MEMORIZE: %8s has spell %8s (not in IWD2 LISTSPLL.2DA)\n",
                             source_name.c_str(), spell.name.c_str());
      continue;
    }
    kept.push_back(std::move(spell));
  }
  record.memorized = std::move(kept);
}

}  // namespace

// The order of the steps matters. Unknown spells are dropped before the counting, so the places
// they took are filled again, and the merge comes last because the random fill may draw one spell
// several times.
void memorize_spells(ConvertContext& ctx, const std::string& source_name, CreatureRecord& record) {
  std::array<int64_t, 9> maximum = spell_maximum(ctx, source_name, record);
  drop_unknown_spells(ctx, source_name, record);
  // Index 0 holds level 1, as in `maximum`.
  std::array<int64_t, 9> held{};
  for (const MemorizedSpell& spell : record.memorized) {
    int level = target_spell_level(ctx, spell.name);
    if (level >= 1 && level <= 9) held[static_cast<size_t>(level - 1)] += spell.count;
  }
  for (int level = 1; level <= 9; ++level) {
    // With a maximum of 3 and one spell of count 1 held, 2 are missing. A creature that holds more
    // than its maximum gives a negative number and keeps its surplus.
    int64_t missing =
        maximum[static_cast<size_t>(level - 1)] - held[static_cast<size_t>(level - 1)];
    if (missing <= 0) continue;
    ctx.out().report_error(
        "INFO",
        "CRE: MUTATE: MEMORIZE: %s needs %d more lvl %d spells based on XP level, "
        "adding them\n",
        source_name.c_str(), static_cast<int>(missing), level);
    // Unlike `maximum` and `held`, this table is indexed by the level itself, without subtracting
    // 1.
    const std::vector<std::string>& choices =
        ctx.rules.rules.random_memorize[static_cast<size_t>(level)];
    // There must be something to draw from before an index is chosen. An empty list matters only
    // for a level that still lacks spells, since full levels have been passed over above.
    if (choices.empty()) {
      ctx.out().log_and_print("ERROR: CRE: MUTATE: MEMORIZE: %s needs random lvl %d spells\n",
                              source_name.c_str(), level);
      throw ExitRequest(1);
    }
    // Each draw adds one spell with count 1, and repeats are allowed.
    for (int64_t i = 0; i < missing; ++i)
      record.memorized.push_back(
          {1, choices[static_cast<size_t>(ctx.random.below(static_cast<int>(choices.size())))]});
  }
  // The merge below compares a spell only with the last one merged, so equal names have to be
  // neighbours first. The comparison is by exact name: two spellings that differ in case stay
  // separate entries.
  std::stable_sort(
      record.memorized.begin(), record.memorized.end(),
      [](const MemorizedSpell& a, const MemorizedSpell& b) { return a.name < b.name; });
  std::vector<MemorizedSpell> merged;
  for (MemorizedSpell& spell : record.memorized) {
    // Two neighbouring entries of the same spell with count 1 become one entry with count 2.
    if (!merged.empty() && merged.back().name == spell.name)
      merged.back().count += spell.count;
    else
      merged.push_back(std::move(spell));
  }
  record.memorized = std::move(merged);
}

namespace {

// ---- weapons --------------------------------------------------------------

// Target animations that cannot hold a weapon.
bool weapon_less_animation(std::string_view symbol) {
  // The match is exact, including case, commas and spaces, so an entry has to be spelled just like
  // the symbol in the Target's ANIMATE table. The views point at string literals, which live as
  // long as the static set.
  static const std::unordered_set<std::string_view> kNames = {
      "Abishai, White", "BOY", "Bat, Inside", "Bear, Brown", "Bear, Black", "Bear, Cave",
      "Bear, Polar", "Beetle", "Beetle, Bombadier", "Beetle, Boring", "Beetle, Fire",
      "Beetle, Rhinocerous", "Beholder", "Boar, Arctic", "Carrion Crawler", "Cat",
      "Cat Great, Leopard", "Cat Great, Panther", "Chicken", "Chimera", "Cornugon", "Cow",
      "Creeping Doom", "Deer", "Djinni", "Djinni w/legs", "Dog, War", "Dog, Wild", "Doom Guard",
      "Dragon, Black (BG2)", "Dragon, White Young", "Drider, Female", "Drider, Male",
      "Drowned Dead", "Elemental, Air (BG2)", "Elemental, Air Small (BG2)", "Elemental, Earth",
      "Elemental, Fire", "Elemental, Fire (Small)(BG2)", "Elemental, Shambling Mound",
      "Elemental, Water", "Elemental, Water Small", "Ettercap", "FAT_MAN", "FAT_WOMAN", "GIRL",
      "Glabrezu", "Golem, Clay (BG2)", "Golem, Ice", "Golem, Iron", "HARLOT_WOMAN", "Harpy",
      "Hook Horror", "Imp", "Invisible - Giant", "Invisible - Huge", "Invisible - Medium",
      "Invisible - Small", "Invisible - Tiny", "Keg 1", "Keg 2", "Keg 3", "Mindflayer",
      "Myconid, Blue", "Myconid, Red", "NOBLE_MAN", "NOBLE_WOMAN", "Otyugh", "PEASANT_MAN",
      "PEASANT_WOMAN", "Rat", "Raver", "Remorhaz", "SLAVE", "SLEEPING_DWARF",
      "SLEEPING_MAN_HALFLING", "SLEEPING_MAN_HUMAN", "STATIC_BOY", "STATIC_GIRL",
      "STATIC_NOBLE_MAN_CHAIR", "Slayer", "Slime, Green", "Slime, Mustard", "Slime, Ochre",
      "Slime, Olive", "Snake", "Spider, Giant", "Spider, Huge", "Spider, Phase", "Spider, Small",
      "Spider, Sword", "Spider, Wraith", "Troll", "Troll, Ice", "Troll, Scrag", "Troll, Snow",
      "Umber Hulk", "Water Weird", "Werewolf", "Werewolf, Greater", "Will O' Wisp", "Wolf",
      "Wolf, Winter", "Worg", "Wyvern", "Wyvern, White (Big)", "Yuan Ti", "Yuan Ti, Elite",
      "Yuan Ti, Halfbreed", "Yuan Ti, Priest", "Zombie", "Zombie 2"};
  return kNames.count(symbol) > 0;
}

// Only a general value of 4 or a listed animation rules weapons out. When the ANIMATE table is not
// found, or has no entry for the animation number, the creature counts as a weapon user.
bool weapon_user(ConvertContext& ctx, const CreatureRecord& record) {
  if (record.general == 4) return false;
  const IdsTable* table = ctx.rules.ids.find_ids(ctx.common(), ctx.target(), "ANIMATE");
  const IdsEntry* entry = table ? table->find_number(record.animation) : nullptr;
  return !(entry && weapon_less_animation(entry->symbol));
}

// A random entry of the tier, converted; "" when the tier is empty or the
// conversion fails.
std::string draw_item(ConvertContext& ctx, const std::vector<std::string>& choices) {
  // An empty tier returns before the generator is asked, so it uses up no random number.
  if (choices.empty()) return "";
  const std::string& name =
      choices[static_cast<size_t>(ctx.random.below(static_cast<int>(choices.size())))];
  try {
    return ctx.convert_resource(name, "ITM");
  } catch (const std::exception&) {
    pass_on_unexpected_exception();
    return "";
  }
}

}  // namespace

// Ranged weapons come first, then slot 9, and each step leaves a slot alone that is already taken.
// Party members return before anything is drawn.
void arm_creature(ConvertContext& ctx, const std::string& source_name, CreatureRecord& record,
                  bool in_party, int total_level) {
  if (in_party) return;
  // Levels below 10 give tier 0, 10 to 19 give tier 1, and everything from 20 on stays at tier 2,
  // the last index used.
  size_t tier = static_cast<size_t>(std::min(total_level / 10, 2));
  RuleState& rules = ctx.rules.rules;
  bool user = weapon_user(ctx, record);
  if (user && !slot_taken(record, 11)) {
    const std::pair<const WeaponTiers*, const WeaponTiers*> kinds[] = {
        {&rules.random_bow, &rules.random_arrow},
        {&rules.random_sling, &rules.random_bullet},
        {&rules.random_xbow, &rules.random_bolt}};
    // One draw picks the pair, so the launcher and its ammunition belong together.
    const auto& kind = kinds[ctx.random.below(3)];
    std::string launcher = draw_item(ctx, (*kind.first)[tier]);
    std::string ammunition = draw_item(ctx, (*kind.second)[tier]);
    // Drawn before the results are tested, so a failed conversion does not change how many random
    // numbers this creature uses.
    int k = ctx.random.between(0, 5);
    // Both halves are needed: a launcher without ammunition, or the reverse, is not added.
    if (!launcher.empty() && !ammunition.empty()) {
      ctx.out().report_error("INFO", "CRE: UNARMED: %8s.CRE has no bow, adding %s %s\n",
                             source_name.c_str(), launcher.c_str(), ammunition.c_str());
      add_item(record, launcher, 11, 1);
      // The stack grows in steps of 10 from 60; k = 3 gives 90.
      add_item(record, ammunition, 17, static_cast<uint16_t>(60 + 10 * k));
    }
  }
  // Applies to creatures that cannot hold weapons too, as they get a fist item in this slot.
  if (slot_taken(record, 9)) return;
  if (user) {
    std::string weapon = draw_item(ctx, rules.random_melee[tier]);
    if (weapon.empty()) return;
    ctx.out().report_error("INFO", "CRE: UNARMED: %8s.CRE has no weapon, adding %s\n",
                           source_name.c_str(), weapon.c_str());
    add_item(record, weapon, 9, 1);
  } else {
    // The number rises by one every three levels and stops at 9: level 2 gives 00MFIST1, level 10
    // gives 00MFIST4, level 24 and above 00MFIST9. The name is used as it stands, without a
    // conversion.
    std::string fist = "00MFIST" + std::to_string(std::min(total_level / 3 + 1, 9));
    ctx.out().report_error("INFO", "CRE: INNATE: %8s.CRE has no weapon, adding %s\n",
                           source_name.c_str(), fist.c_str());
    add_item(record, fist, 9, 1);
  }
}

// ---- items and scripts ----------------------------------------------------

void allow_dropping(ConvertContext& ctx, const std::string& source_name, CreatureRecord& record) {
  // The flag is tested first, so the droppable question is asked only for items that carry it. Any
  // answer but "yes" leaves the item undroppable.
  for (CreatureItem& item : record.items) {
    if (!(item.flags & kUndroppableFlag)) continue;
    if (ctx.convert_resource(item.name, "is_droppable") != "yes") continue;
    ctx.out().report_error("INFO", "CRE: NODROP: %8s.CRE had undroppable %s\n",
                           source_name.c_str(), item.name.c_str());
    item.flags &= ~kUndroppableFlag;
  }
}

void tweak_scripts(ConvertContext& ctx, const std::string& source_name, CreatureRecord& record) {
  const auto& tweaks = ctx.rules.rules.creature_script_tweaks;
  // The name is tried as the caller wrote it, then in upper case, so a lower-case source name
  // still finds an upper-case key.
  auto found = tweaks.find(source_name);
  if (found == tweaks.end()) found = tweaks.find(to_upper_latin1(source_name));
  if (found == tweaks.end()) return;
  for (std::string& script : record.scripts) {
    // The first tweak that names the script wins. Leaving the loop there also keeps the new script
    // name from being matched against the remaining tweaks.
    for (const auto& [name, replacement] : found->second) {
      if (to_upper_latin1(name) != to_upper_latin1(script)) continue;
      script = ctx.convert_resource(replacement, "BCS");
      break;
    }
  }
}
}  // namespace mutation

// Gives a level from 1 to 9 on every path, which memorize_spells relies on for its index. Wizard
// and priest names carry the level as their fifth character, so SPWI305 is level 3 and no file is
// read. Other names, and those with a 0 in that place, are looked up in the Target's spell file.
int target_spell_level(ConvertContext& ctx, const std::string& spell) {
  std::string upper = to_upper_latin1(spell);
  if (upper.size() >= 5 && (upper.compare(0, 4, "SPWI") == 0 || upper.compare(0, 4, "SPPR") == 0) &&
      upper[4] >= '1' && upper[4] <= '9')
    return upper[4] - '0';
  try {
    // Quietly: a spell the Target lacks is reported where it is converted.
    Bytes bytes = load_resource(ctx.common(), ctx.target(), spell, "SPL", Lookup::Quiet).contents;
    uint32_t level = read_u32(bytes, 0x34);
    // A level outside 1 to 9 in the file falls through to the default of 1.
    if (level >= 1 && level <= 9) return static_cast<int>(level);
  } catch (const std::exception&) {
    pass_on_unexpected_exception();
    // A spell the Target cannot show counts as level 1.
  }
  return 1;
}

}  // namespace vexmoor
