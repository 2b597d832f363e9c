// Rewriting creature records for IWD2: classes, statistics, abilities,
// races, feats, spells, weapons, undroppable items and script tweaks.
#include "convert/creature/creature_mutation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/error.h"
#include "support/failure_text.h"
#include "support/creature_run.h"

namespace vexmoor {
namespace {

// Source CLASS values of the fixture.
constexpr int kMage = 1, kFighterClass = 2, kThief = 4, kFighterMage = 7, kFighterThief = 9,
              kFighterMageCleric = 17, kWolfwere = 77;
constexpr uint32_t kBarbarianKit = 0x00204000;  // KIT.IDS 0x40000020, halves swapped

using Feats = std::vector<std::pair<int, int>>;

// Gives the tests a plain human record and a way to run the whole mutation on it. Since
// mutate_creature applies all its steps in one call, a test looks at the fields of its own step
// and has to allow for what the others do, such as the fighter split or the log lines about feats.
class CreatureMutationTest : public testing::CreatureRunTest {
 protected:
  // The class list holds the total level under kFighter, the form in which the reader delivers it.
  // The mutation shares that level out again by source_class, so a thief of level 9 also starts as
  // fighter 9 here.
  static CreatureRecord creature(int class_byte, int level) {
    CreatureRecord record;
    record.source_class = class_byte;
    record.classes = {{kFighter, level}};
    record.abilities = {10, 10, 10, 10, 10, 10};
    record.race = 1;  // HUMAN
    record.general = 1;
    record.animation = 0x6000;
    record.current_hp = record.max_hp = 50;
    return record;
  }

  // Takes the record by value, so the caller's copy stays unchanged and can be compared or mutated
  // again. With in_party left at true no weapons are handed out, which keeps the item lists
  // predictable. Log lines and script tweaks go by the second name, GUARD.
  CreatureRecord mutated(CreatureRecord record, bool in_party = true) {
    ConvertContext run = convert_context();
    mutate_creature(run, "_GUARD", "GUARD", record, in_party);
    return record;
  }
};

TEST_F(CreatureMutationTest, SourceClassKitAndHighFighterGiveTheClassList) {
  load_bg2_to_iwd2();
  struct Case {
    int class_byte;
    uint32_t kit;
    int level;
    CreatureClassLevels classes;
  };
  // A level is divided by the number of classes and rounded up, so fighter mage 15 gives 8 and 8.
  // A fighter share of 12 then passes three levels to rogue, leaving 9 and 3, while 11 stays
  // whole. The split is skipped when rogue levels exist, and a barbarian of 12 is not split
  // either.
  const std::vector<Case> cases = {
      {kThief, 0, 9, {{kRogue, 9}}},
      {kFighterClass, 0, 11, {{kFighter, 11}}},
      {kFighterClass, 0, 12, {{kFighter, 9}, {kRogue, 3}}},
      {kFighterThief, 0, 30, {{kRogue, 15}, {kFighter, 15}}},  // has rogue levels: no split
      {kFighterMage, 0, 15, {{kWizard, 8}, {kFighter, 8}}},
      {kFighterMageCleric, 0, 10, {{kCleric, 4}, {kWizard, 4}, {kFighter, 4}}},
      {kWolfwere, 0, 7, {{kFighter, 7}}},
      {99, 0, 5, {{kFighter, 5}}},  // not in the Source's CLASS file
      {kFighterClass, kBarbarianKit, 12, {{kBarbarian, 12}}},
      {kFighterClass, 0x40000020, 12, {{kBarbarian, 12}}},  // stored unswapped
      {kFighterMage, kBarbarianKit, 30, {{kWizard, 15}, {kBarbarian, 15}}},
      {kFighterClass, 0x00014000, 14, {{kFighter, 11}, {kRogue, 3}}},  // berserker: no change
  };
  for (const Case& c : cases) {
    CreatureRecord record = creature(c.class_byte, c.level);
    record.kit = c.kit;
    EXPECT_EQ(mutated(record).classes, c.classes) << c.class_byte << " " << c.level;
  }
}

TEST_F(CreatureMutationTest, ClassStatisticsGiveHitPointsSavesSkillsAndTheFloor) {
  load_bg2_to_iwd2();
  // The mage cases start without memorised spells, so the missing one is drawn from this list.
  ctx.rules.random_memorize[1] = {"SPWI112"};  // a wizard 1 memorises one spell
  // Fighter 12 becomes fighter 9 rogue 3: 90 + 18 hit points; Fortitude
  // 6 + 1, Reflex 3 + 3, Will 3 + 1; skills A max(4, 1), B max(4, 6).
  struct Case {
    int class_byte, level;
    int current_hp, max_hp;
    uint32_t xp;
    int current_after, max_after;
  };
  // A creature at 2 of 2 hit points keeps them, while one at 3 of 50 gets the class total in both
  // fields. The floor of 30 applies from 5000 experience on: 4999 leaves the mage at 4.
  const std::vector<Case> cases = {
      {kFighterClass, 12, 3, 50, 0, 108, 108},
      {kFighterClass, 12, 2, 2, 0, 2, 2},
      {kFighterClass, 12, 2, 2, 5000, 30, 30},
      {kMage, 1, 20, 20, 5000, 30, 30},  // 4 class hit points, raised to the floor
      {kMage, 1, 20, 20, 4999, 4, 4},
  };
  for (const Case& c : cases) {
    CreatureRecord record = creature(c.class_byte, c.level);
    record.current_hp = c.current_hp;
    record.max_hp = c.max_hp;
    record.xp_value = c.xp;
    CreatureRecord out = mutated(record);
    EXPECT_EQ(out.current_hp, c.current_after) << c.class_byte << " " << c.current_hp;
    EXPECT_EQ(out.max_hp, c.max_after) << c.class_byte << " " << c.max_hp;
  }
  CreatureRecord out = mutated(creature(kFighterClass, 12));
  EXPECT_EQ(out.armour_class, 10);
  EXPECT_EQ(out.save_fortitude, 7);
  EXPECT_EQ(out.save_reflex, 6);
  EXPECT_EQ(out.save_will, 4);
  // Hit points and saves are summed over the classes, but a skill takes the larger of the class
  // values, so 4 and 6 give 6 and not 10.
  EXPECT_EQ(out.skills, (Feats{{3, 4}, {6, 6}, {9, 6}, {13, 4}}));
}

TEST_F(CreatureMutationTest, ResistancesAreHalvedUpToOneHundred) {
  load_bg2_to_iwd2();
  CreatureRecord record = creature(kFighterClass, 1);
  record.resistances = {100, 150, 99, -10, 0, 1, 127, 50, 3, 200, -128};
  record.extra_resistance = 120;
  CreatureRecord out = mutated(record);
  // Values of 100 and more become exactly 100, so 150 does not end as 75. Lower ones are halved
  // with the fraction dropped: 99 gives 49, 1 gives 0 and -10 gives -5.
  EXPECT_EQ(out.resistances, (std::array<int, 11>{100, 100, 49, -5, 0, 0, 100, 25, 1, 100, -64}));
  EXPECT_EQ(out.extra_resistance, 100);
}

TEST_F(CreatureMutationTest, AbilitiesAreRebuiltWithTheFirstPhaseCappedAt18) {
  load_bg2_to_iwd2();
  struct Case {
    int class_byte, level;
    std::array<int, 6> before, after;
  };
  // The order is strength, intelligence, wisdom, dexterity, constitution, charisma. Each result
  // here adds up to 76 plus one point per three full levels: mage 30 has 76 + 10 = 86, fighter 4
  // and thief 3 have 77. The input decides where points go, not how many there are.
  const std::vector<Case> cases = {
      // Mage 30: intelligence 18 + 8 leads both phases; 10 level points go past 18.
      {kMage, 30, {10, 18, 10, 10, 10, 10}, {12, 28, 12, 12, 11, 11}},
      // Fighter 4: strength, dexterity and constitution +4 each; one level point.
      {kFighterClass, 4, {10, 10, 10, 10, 10, 10}, {18, 9, 9, 16, 16, 9}},
      // Thief 3: dexterity 11 stops at 18 in the first phase and gets the level point.
      {kThief, 3, {3, 3, 3, 3, 3, 3}, {12, 12, 12, 19, 11, 11}},
  };
  for (const Case& c : cases) {
    CreatureRecord record = creature(c.class_byte, c.level);
    record.abilities = c.before;
    EXPECT_EQ(mutated(record).abilities, c.after) << c.class_byte << " " << c.level;
  }
}

TEST_F(CreatureMutationTest, RaceTableChangesAbilitiesAndGivesItems) {
  load_bg2_to_iwd2();
  CreatureRecord dragon = creature(kFighterClass, 4);
  dragon.race = 101;
  dragon.items = {{"_HELM", 0, 0, 0, 0, 0}};
  CreatureRecord out = mutated(dragon);
  // The first number of each sum is what a fighter 4 gets without a race bonus, the second is what
  // the race adds.
  EXPECT_EQ(out.abilities, (std::array<int, 6>{18 + 16, 9 + 5, 9, 16, 16 + 20, 9 + 5}));
  // The helmet already fills slot 0, so the two items go to slots 1 and 3; both arrive with one
  // charge.
  EXPECT_EQ(out.items, (std::vector<CreatureItem>{{"_HELM", 0, 0, 0, 0, 0},
                                                  {"00CIBAR1", 1, 0, 0, 0, 1},
                                                  {"00CIDRG1", 1, 0, 0, 0, 3}}));

  CreatureRecord golem = creature(kFighterClass, 4);
  golem.race = 185;
  // With these nine slots taken the race's item finds no place. It is logged and left out, and the
  // creature keeps its nine items.
  for (int slot : {0, 1, 3, 4, 5, 6, 7, 8, 21}) golem.items.push_back({"_X", 0, 0, 0, 0, slot});
  EXPECT_EQ(mutated(golem).items.size(), 9u);
  EXPECT_EQ(error_file("CRE"), "[GUARD.CRE] cannot give [00CIDEAD.ITM]\n");

  CreatureRecord unknown = creature(kFighterClass, 4);
  unknown.race = 200;
  CreatureRecord human = creature(kFighterClass, 4);
  human.race = 77;  // no Target symbol: counts as HUMAN, unchanged and unreported
  // Both mutations run before the log is read, so the single line expected next also shows that
  // race 77 was not reported.
  EXPECT_EQ(mutated(unknown).abilities, mutated(human).abilities);
  EXPECT_EQ(error_file("RACE"), "MUTATE: RACE MYSTERY\n");
}

TEST_F(CreatureMutationTest, FeatsFollowTheRuleTable) {
  load_bg2_to_iwd2();
  // The rule is keyed by the converted name with its underscore. It is what makes the item in slot
  // 10 count as a melee weapon and brings feat 70.
  ctx.rules.rule_table.add_rule("_SW1H01", "is_melee_weapon", "yes");
  struct Case {
    int class_byte, level;
    std::vector<CreatureItem> items;
    Feats feats;
    int weapon_rank;
  };
  // Feat 4 at 20 comes on top of the feats a creature may spend. Fighter 4 has four: 49, 14 and
  // two weapon ranks, which lift weapon_rank from 1 to 3. Fighter 24 has 19: seven single feats,
  // five ranks of feat 69 and two weapon ranks make 14, so five are left.
  const std::vector<Case> cases = {
      // 2 + 2 feats: Toughness-free fighter, two weapon ranks, then feat 14.
      {kFighterClass, 4, {}, {{49, 1}, {14, 1}, {4, 20}}, 3},
      // 6 + 3 feats: the caster feats in order.
      {kMage, 15, {},
       {{49, 1}, {65, 1}, {0, 1}, {51, 1}, {2, 1}, {60, 1}, {61, 1}, {62, 1}, {63, 1}, {4, 20}}, 1},
      // A melee weapon in the off hand.
      {kFighterClass, 2, {{"_SW1H01", 0, 0, 0, 0, 10}}, {{49, 1}, {70, 1}, {4, 20}}, 1},
      // Fighter 21 rogue 3, 19 feats: feat 69 takes five, five are left over.
      {kFighterClass, 24,
       {},
       {{49, 1}, {30, 1}, {14, 1}, {34, 1}, {35, 1}, {26, 1}, {16, 1}, {69, 5}, {4, 20}}, 3},
  };
  for (const Case& c : cases) {
    CreatureRecord record = creature(c.class_byte, c.level);
    record.items = c.items;
    CreatureRecord out = mutated(record);
    EXPECT_EQ(out.feats, c.feats) << c.class_byte << " " << c.level;
    EXPECT_EQ(out.weapon_rank, c.weapon_rank) << c.class_byte << " " << c.level;
  }
  // The log gathers the lines of all four cases, so this also shows that the first three used up
  // their feats.
  EXPECT_EQ(error_file("INFO"), "CRE: FEATS: GUARD.CRE had 5 feats left\n");
}

class CreatureSpellTest : public CreatureMutationTest {
 protected:
  void load_with_spells() {
    load_bg2_to_iwd2();
    // Any of these names counts as an IWD2 spell because it has a listspll value. SPWI999 is left
    // out on purpose to be refused.
    for (const char* spell : {"SPWI101", "SPWI112", "SPWI201", "SPWI205", "SPWI301", "SPWI302"})
      ctx.rules.rule_table.add_rule(spell, "listspll", "1");
    ctx.rules.random_memorize[1] = {"SPWI112"};
    ctx.rules.random_memorize[2] = {"SPWI205"};
    // Two candidates at level 3 leave the draw open, so a test must accept either; levels 1 and 2
    // have one each and are certain.
    ctx.rules.random_memorize[3] = {"SPWI301", "SPWI302"};
  }
};

TEST_F(CreatureSpellTest, SpellsAreCheckedFilledUpToTheLimitAndMerged) {
  load_with_spells();
  CreatureRecord wizard = creature(kMage, 5);  // 4, 2 and 1 spells of levels 1 to 3
  // SPWI999 and None are dropped first, the latter without a log line. Two SPWI101 remain against
  // a limit of four, so two SPWI112 are added; SPWI201 leaves room for one SPWI205, and level 3 is
  // filled from nothing. Equal names are merged into one entry with a count.
  wizard.memorized = {{1, "SPWI101"}, {1, "SPWI999"}, {1, "None"}, {1, "SPWI201"}, {1, "SPWI101"}};
  CreatureRecord out = mutated(wizard);
  // The checks below index up to entry 4, so a shorter list has to stop the test here.
  ASSERT_EQ(out.memorized.size(), 5u);
  EXPECT_EQ(std::vector<MemorizedSpell>(out.memorized.begin(), out.memorized.begin() + 4),
            (std::vector<MemorizedSpell>{{2, "SPWI101"}, {2, "SPWI112"}, {1, "SPWI201"},
                                         {1, "SPWI205"}}));
  EXPECT_EQ(out.memorized[4].count, 1);
  EXPECT_TRUE(out.memorized[4].name == "SPWI301" || out.memorized[4].name == "SPWI302");
  EXPECT_EQ(error_file("CRE"),
            "MUTATE: MEMORIZE:    GUARD has spell  SPWI999 (not in IWD2 LISTSPLL.2DA)\n");
  EXPECT_EQ(
      error_file("INFO"),
      "CRE: MUTATE: MEMORIZE: GUARD needs 2 more lvl 1 spells based on XP level, adding them\n"
      "CRE: MUTATE: MEMORIZE: GUARD needs 1 more lvl 2 spells based on XP level, adding them\n"
      "CRE: MUTATE: MEMORIZE: GUARD needs 1 more lvl 3 spells based on XP level, adding them\n");
}

TEST_F(CreatureSpellTest, EmptyRandomListEndsTheProgram) {
  load_with_spells();
  // Levels 1 and 2 can still be filled, so the message must name level 3.
  ctx.rules.random_memorize[3].clear();
  ConvertContext run = convert_context();
  CreatureRecord wizard = creature(kMage, 5);
  EXPECT_EQ(testing::exit_status([&] { mutate_creature(run, "_GUARD", "GUARD", wizard, true); }),
            1);
  EXPECT_NE(console.str().find("ERROR: CRE: MUTATE: MEMORIZE: GUARD needs random lvl 3 spells\n"),
            std::string::npos);
}

TEST_F(CreatureSpellTest, MissingSpellLimitTableEndsTheProgram) {
  // Starts over with a fresh target game, which has no spell limit table, before the load reads
  // it. RACE.IDS is added back so that race 1 still has its symbol.
  target = testing::FixtureGame();
  target.add_override("RACE.IDS", "IDS V1.0\n1 HUMAN\n");
  load_bg2_to_iwd2();
  ConvertContext run = convert_context();
  CreatureRecord wizard = creature(kMage, 5);
  EXPECT_EQ(testing::exit_status([&] { mutate_creature(run, "_GUARD", "GUARD", wizard, true); }),
            1);
  EXPECT_NE(console.str().find("ERROR: MUTATE: MAX_SPELL: GUARD: "), std::string::npos);
}

// Each list holds one name that ends in its tier, so an item given to a creature shows both the
// kind and the tier it was drawn from. Names drawn from the lists reach the creature with an
// underscore in front.
class CreatureWeaponTest : public CreatureMutationTest {
 protected:
  void load_with_weapons() {
    load_bg2_to_iwd2();
    RuleState& rules = ctx.rules;
    for (size_t tier = 0; tier < 3; ++tier) {
      std::string t = std::to_string(tier);
      rules.random_bow[tier] = {"BOW" + t};
      rules.random_arrow[tier] = {"ARROW" + t};
      rules.random_sling[tier] = {"SLING" + t};
      rules.random_bullet[tier] = {"BULLET" + t};
      rules.random_xbow[tier] = {"XBOW" + t};
      rules.random_bolt[tier] = {"BOLT" + t};
      rules.random_melee[tier] = {"SWORD" + t};
    }
  }
};

TEST_F(CreatureWeaponTest, UnarmedWeaponUsersGetALauncherAmmunitionAndAMeleeWeapon) {
  load_with_weapons();
  CreatureRecord out = mutated(creature(kFighterClass, 25), false);  // tier 2
  ASSERT_EQ(out.items.size(), 3u);
  const CreatureItem& launcher = out.items[0];
  const CreatureItem& ammunition = out.items[1];
  EXPECT_EQ(launcher.slot, 11);
  EXPECT_EQ(launcher.charges1, 1);
  EXPECT_EQ(ammunition.slot, 17);
  // The quantity is drawn in steps of ten, from 60 to 110.
  EXPECT_TRUE(ammunition.charges1 >= 60 && ammunition.charges1 <= 110 &&
              ammunition.charges1 % 10 == 0)
      << ammunition.charges1;
  // The kind of launcher is random, but the ammunition has to fit it: _BOW2 with _BULLET2 would
  // fail.
  const std::vector<std::pair<std::string, std::string>> pairs = {
      {"_BOW2", "_ARROW2"}, {"_SLING2", "_BULLET2"}, {"_XBOW2", "_BOLT2"}};
  EXPECT_NE(std::find(pairs.begin(), pairs.end(), std::make_pair(launcher.name, ammunition.name)),
            pairs.end())
      << launcher.name << " " << ammunition.name;
  EXPECT_EQ(out.items[2], (CreatureItem{"_SWORD2", 1, 0, 0, 0, 9}));
  // The log shows the order of the steps: feats first, then the launcher, then the melee weapon.
  // The text is built from the drawn names because they change from run to run.
  EXPECT_EQ(error_file("INFO"),
            "CRE: FEATS: GUARD.CRE had 6 feats left\n"
            "CRE: UNARMED:    GUARD.CRE has no bow, adding " + launcher.name + " " +
                ammunition.name + "\nCRE: UNARMED:    GUARD.CRE has no weapon, adding _SWORD2\n");
}

TEST_F(CreatureWeaponTest, CreaturesThatCannotHoldWeaponsGetAnInnateOne) {
  load_with_weapons();
  struct Case {
    int level;
    int32_t animation, general;
    std::string fist;
  };
  // Each case meets one condition only: the first has a wolf's animation with general 1, the
  // second an ordinary animation with general 4. Either is enough to get an innate weapon in place
  // of the launcher and sword.
  const std::vector<Case> cases = {
      {5, 0x7A00, 1, "00MFIST2"},   // "Wolf"
      {30, 0x6000, 4, "00MFIST9"},  // general 4
  };
  for (const Case& c : cases) {
    CreatureRecord record = creature(99, c.level);
    record.animation = c.animation;
    record.general = c.general;
    EXPECT_EQ(mutated(record, false).items, (std::vector<CreatureItem>{{c.fist, 1, 0, 0, 0, 9}}))
        << c.fist;
  }
  // Party members and armed creatures get nothing.
  EXPECT_TRUE(mutated(creature(kFighterClass, 5), true).items.empty());
  CreatureRecord armed = creature(kFighterClass, 5);
  // Slots 9 and 11 are both filled, so neither a melee weapon nor a launcher is missing, and no
  // ammunition is added for the bow.
  armed.items = {{"_AXE", 1, 0, 0, 0, 9}, {"_BOW", 1, 0, 0, 0, 11}};
  EXPECT_EQ(mutated(armed, false).items, armed.items);
}

TEST_F(CreatureMutationTest, UndroppableItemsAndScriptTweaks) {
  load_bg2_to_iwd2();
  ctx.rules.rule_table.add_rule("_RING", "is_droppable", "no");
  // The tweak is found by the creature's Source name and matches the script in any case, as _old
  // is replaced. The new name is given without the underscore, which is added when it is put in.
  ctx.rules.creature_script_tweaks["GUARD"]["_OLD"] = "NEWSCR";
  CreatureRecord record = creature(kFighterClass, 3);
  record.items = {{"_AMULET", 0, 0, 0, 0x8 | 0x1, 6}, {"_RING", 0, 0, 0, 0x8, 4}};
  record.scripts = {"_DEF", "_old", "_OTHER", "", ""};
  CreatureRecord out = mutated(record);
  // Only bit 0x8 is cleared, so 0x9 becomes 0x1. The ring keeps the bit because its rule says it
  // must not drop, and it is not logged.
  EXPECT_EQ(out.items[0].flags, 0x1u);
  EXPECT_EQ(out.items[1].flags, 0x8u);
  EXPECT_EQ(error_file("INFO"), "CRE: NODROP:    GUARD.CRE had undroppable _AMULET\n");
  EXPECT_EQ(out.scripts, (std::vector<std::string>{"_DEF", "_NEWSCR", "_OTHER", "", ""}));
}

TEST_F(CreatureMutationTest, TargetSpellLevelFromTheNameElseFromTheSpell) {
  // Long enough to hold the level at 0x34 as a four-byte number.
  Bytes level_four(0x38, '\0');
  level_four[0x34] = 4;
  target.add_override("SPIN104.SPL", level_four);
  load_bg2_to_iwd2();
  ConvertContext run = convert_context();
  // SPWI and SPPR names carry the level in their first digit, in either case. SPIN104 has a digit
  // 1 but gets 4 from the spell itself. A spell that cannot be found, or a digit of 0, counts as
  // level 1 and logs nothing.
  const std::vector<std::pair<std::string, int>> cases = {
      {"SPWI304", 3}, {"sppr701", 7}, {"SPIN104", 4}, {"SPIN999", 1}, {"SPWI0XX", 1}};
  for (const auto& [spell, level] : cases)
    EXPECT_EQ(target_spell_level(run, spell), level) << spell;
  EXPECT_EQ(error_file("SPL"), "");
}

TEST(CreatureClassMapping, SharesRoundUp) {
  EXPECT_EQ(map_source_class("FIGHTER_MAGE", 15),
            (CreatureClassLevels{{kWizard, 8}, {kFighter, 8}}));
  // 10 / 3 rounds up to 4 for each class, so the shares add up to 12, more than the level that was
  // divided. The class list does not follow the order of the name.
  EXPECT_EQ(map_source_class("fighter_mage_thief", 10),
            (CreatureClassLevels{{kRogue, 4}, {kWizard, 4}, {kFighter, 4}}));
  EXPECT_EQ(source_class_count("CLERIC_RANGER"), 2);
  EXPECT_EQ(source_class_count("SHAMAN"), 1);
}

}  // namespace
}  // namespace vexmoor
