// Generated item descriptions: whole sections for weapons, launchers,
// ammunition, armour and magical items; one line per effect with its
// chance, bearer, resistance and save suffixes; the parts left out for
// figures the tables do not know; and the cut at "STATISTICS".

#include "convert/item/item_description.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/error.h"
#include "scripts/ids_cache.h"
#include "support/item_fixture.h"
#include "support/two_game_run.h"

namespace vexmoor::testing {
namespace {

// Checks the English text generated for an item, from single effect lines up to whole
// descriptions. The list of symbols here gives every opcode its number by position, and the
// fixture writes TARGOP.IDS from the same list, so helpers and tables agree without fixed numbers.
// Small builders make effects and abilities that print no optional parts, and a test changes the
// fields whose wording it wants to see. Figures missing from the tables are expected to cost their
// own line and leave a report in an error file. The last test covers joining the generated text to
// an existing description.
const std::vector<std::string> kOpcodes = {
    "Damage",          "Bonus_to_AC",          "Poison",           "Casting_failure",
    "Blur",            "Disease",              "Energy_drain",     "Fatigue_bonus",
    "Globe_of_invulnerability", "Immunity_to_effect", "Invisibility", "Regeneration",
    "Sleep",           "Stoneskin_effect",     "Slay",             "Add_effects_list",
    "Berserk",         "Display_string",       "Mystery_effect",   "Damage_reduction",
    "Cast_spell",      "Summon_creature",      "Haste",            "Strength_bonus",
    "Free_action",     "Protection_from_arrows", "Create_item",    "Intoxication_bonus",
};

// Returns the position plus one, so "Damage" is 1 and "Bonus_to_AC" is 2, the same numbers SetUp
// writes to TARGOP.IDS. Adding a symbol in the middle of the list shifts the later ones in both
// places alike.
uint16_t op(const std::string& symbol) {
  for (size_t i = 0; i < kOpcodes.size(); ++i)
    if (kOpcodes[i] == symbol) return static_cast<uint16_t>(i + 1);
  // ADD_FAILURE marks the test as failed but does not stop it, so a value still has to be
  // returned.
  ADD_FAILURE() << symbol;
  return 0;
}

// The defaults are the values that print no suffix: target 2 leaves out the bearer, resistance 1
// the remark on magic resistance, and probability 100 the chance.
EffectRecord effect(const std::string& symbol, int32_t p1 = 0, int32_t p2 = 0) {
  EffectRecord e;
  e.opcode = op(symbol);
  e.target = 2;
  e.resistance = 1;
  e.probability1 = 100;
  e.parameter1 = p1;
  e.parameter2 = p2;
  return e;
}

ItemAbility ability(uint8_t type) {
  ItemAbility a;
  a.type = type;
  // Range 1 prints no "Range:" line; the bow with 100 and the wand with 30 do.
  a.range = 1;
  return a;
}

class ItemDescriptionTest : public TwoGameRunTest {
 protected:
  void SetUp() override {
    std::string ops = "IDS V1.0\n";
    // Written from the same index as op() uses. If the two were numbered apart, effects would be
    // described under the wrong names.
    for (size_t i = 0; i < kOpcodes.size(); ++i) ops += std::to_string(i + 1) + " " + kOpcodes[i] + "\n";
    target.add_override("TARGOP.IDS", ops);
    // Category 98 has a kind here but no entry in TARGNAME, and 99 is in neither, so the two
    // lookups can be seen to fail separately.
    target.add_override("TARGCAT.IDS",
                        "IDS V1.0\n0 Misc\n5 Arrow\n15 Bow\n20 Long_sword\n35 Wand\n60 Leather\n"
                        "62 Chainmail\n98 Nameless\n");
    target.add_override("TARGNAME.IDS",
                        "IDS V1.0\n0 Miscellaneous\n5 Arrows\n15 Bow\n20 Long_Sword\n35 Wand\n"
                        "60 Leather_Armor\n62 Chain_Mail\n");
    target.add_override("RACE.IDS", "IDS V1.0\n4 ORC\n");
    // The spell needs the strref of its name, so the string is added first. A Cast_spell effect is
    // then described by that text, "Fireball", and not by the resource name.
    int32_t fireball = target.add_string("Fireball");
    FixtureSpell spell;
    spell.unidentified_name = fireball;
    target.add_override("SPWI304.SPL", spell.bytes());
    load();
    // 524288 is 8 * 65536: the damage type sits in the upper half of the effect's second
    // parameter, and the rule is found by that whole number as text.
    ctx.rules.rule_table.add_rule("524288", "DAMAGES", "Fire");
    // Read the identifier files now, so their log lines stay out of the tests.
    for (const char* file : {"TARGOP", "TARGCAT", "TARGNAME"}) get_ids(ctx.common, ctx.ids, ctx.games.target, file);
    // Drops what the setup logged, so that the later search for "ERROR" covers just the
    // descriptions.
    console.str("");
  }

  std::string line(const EffectRecord& e, int indent = 2) {
    RulesContext rc = ctx.rules_context();
    // The text starts with a bracket to show that describe_effect appends to what is there. An
    // effect that is not described, such as Display_string, leaves the bracket alone.
    std::string text = "[";
    describe_effect(rc, text, indent, "X", e);
    return text;
  }
};

TEST_F(ItemDescriptionTest, EffectLinesWithTheirSuffixes) {
  // Takes the effect by value and returns the changed copy, so that each row of the table can be
  // written as one expression.
  auto with = [](EffectRecord e, auto change) {
    change(e);
    return e;
  };
  struct Case {
    EffectRecord effect;
    std::string text;
  };
  // The chance is shown as probability1 plus one, so 49 reads "50%", while 99 and 100 print
  // nothing. Save bonuses change sign: 2 becomes "at -2" and -1 becomes "at +1". Energy drain 2
  // takes 2 * 5 = 10 hit points. For damage the upper half of the second parameter is the type, so
  // 0x20001 reads as 0x20000, shown in hex because no rule names it.
  const std::vector<Case> cases = {
      {effect("Strength_bonus", 2), "[  Strength Bonus: +2\n"},
      {with(effect("Strength_bonus", 2), [](EffectRecord& e) { e.probability1 = 99; }),
       "[  Strength Bonus: +2\n"},
      {with(effect("Strength_bonus", -1), [](EffectRecord& e) { e.probability1 = 49; }),
       "[  50% chance of Strength Bonus: -1\n"},
      {with(effect("Strength_bonus", 1), [](EffectRecord& e) { e.target = 1; e.resistance = 0; }),
       "[  Strength Bonus: +1 to the bearer\n"},
      {with(effect("Haste"), [](EffectRecord& e) { e.resistance = 3; }),
       "[  Haste: +4 AC bonus (Generic), +1 Attack per round, double movement rate "
       "(bypasses magic resistance)\n"},
      {with(effect("Blur"), [](EffectRecord& e) { e.saving_throw_type = 8; e.saving_throw_bonus = 2; }),
       "[  Blur: +20% Concealment bonus (bonus) (Reflex save at -2)\n"},
      {with(effect("Berserk"), [](EffectRecord& e) { e.saving_throw_type = 4; e.saving_throw_bonus = -1; }),
       "[  Berserk (Fortitude save at +1)\n"},
      {with(effect("Berserk"), [](EffectRecord& e) { e.saving_throw_type = 2; }),
       "[  Berserk (Will save at +0)\n"},
      {effect("Display_string", 5), "["},
      {effect("Bonus_to_AC", 2, 1), "[  AC Bonus: +2 (Armor)\n"},
      {effect("Bonus_to_AC", 1, 9), "[  AC Bonus: +1 (Special (9))\n"},
      {effect("Casting_failure", -5), "[  Spell Failure: -5%\n"},
      {effect("Poison", 1, 3), "[  Poison: +1 Second(s) per Hit Point of Damage\n"},
      {effect("Poison", 2, 4), "[  Poison: +2 Hit Point(s) of Damage per Round\n"},
      {effect("Disease", 1, 6), "[  Disease: +1 Constitution Bonus\n"},
      {effect("Disease", 1, 2), "[  Disease: +1 Hit Point(s) of Damage per Second\n"},
      {effect("Disease", 1, 11), "[  Disease: +1 Special\n"},
      {effect("Energy_drain", 2), "[  Energy Drain: -2 attack bonus, -2 to all saves, -10 hit points\n"},
      {effect("Fatigue_bonus", 0, 1), "[  Cure fatigue\n"},
      {effect("Fatigue_bonus", 3, 0), "[  Fatigue bonus: +3\n"},
      {effect("Intoxication_bonus", -2, 0), "[  Intoxication bonus: -2\n"},
      {effect("Globe_of_invulnerability", 0, 0), "[  Globe of Invulnerability: Minor\n"},
      {effect("Globe_of_invulnerability", 0, 1), "[  Globe of Invulnerability: Major\n"},
      {effect("Immunity_to_effect", 0, op("Haste")), "[  Immunity: Haste\n"},
      {effect("Invisibility", 0, 1), "[  Invisibility: Improved\n"},
      {effect("Invisibility", 0, 0), "[  Invisibility: Normal\n"},
      {effect("Regeneration", 1, 4), "[  Regeneration: +1 Hit Point(s) per Round\n"},
      {effect("Sleep", 0, 0), "[  Sleep: Awaken when damaged\n"},
      {effect("Sleep", 0, 1), "[  Sleep: Remain asleep when damaged\n"},
      {effect("Stoneskin_effect", 5, 0), "[  Stoneskin: 5 skin(s)\n"},
      {effect("Stoneskin_effect", 5, 1), "[  Ironskin: 5 skin(s)\n"},
      {effect("Slay", 4, 4), "[  Slay: ORC\n"},
      {effect("Slay", 4, 99), "[  Slay: Special\n"},
      {with(effect("Add_effects_list", 0, 64), [](EffectRecord& e) { e.resource = "EFFFEAR"; }),
       "[  Panic to Orcs\n"},
      {with(effect("Add_effects_list", 0, 3), [](EffectRecord& e) { e.resource = "OTHER"; }),
       "[  Magical Effect to ??? 3 ???\n"},
      {with(effect("Damage", 2, 524288), [](EffectRecord& e) { e.dice_count = 1; e.dice_sides = 6; }),
       "[  Fire Damage: 1d6+2\n"},
      {effect("Damage", 3, 0x20001), "[  0x20000 Damage: +3\n"},
      {effect("Damage_reduction", 5, 1), "[  Damage Reduction: +5/+1\n"},
      {effect("Protection_from_arrows", 2), "[  Protection from Arrows: Damage Reduction 10/+2\n"},
      {with(effect("Cast_spell"), [](EffectRecord& e) { e.resource = "SPWI304"; }),
       "[  Cast Spell: Fireball\n"},
      {with(effect("Summon_creature"), [](EffectRecord& e) { e.resource = "NOBODY"; }),
       "[  Summon: Special\n"},
      {effect("Free_action"), "[  Freedom of Movement \n"},
  };
  // Turns the opcode back into its symbol for the message, the reverse of op().
  for (const Case& c : cases) EXPECT_EQ(line(c.effect), c.text) << kOpcodes[c.effect.opcode - 1];
  EXPECT_EQ(error_file("OPCODE"), "");

  // A name without a text is listed and shown by its parameters.
  EXPECT_EQ(line(effect("Mystery_effect", 1, 2)), "[  Mystery_effect 1 2\n");
  // Stoneskin has texts for second parameters 0 and 1; 2 has none, so the line falls back to the
  // symbol and both figures. The indent of 4 shows that the width comes from the caller.
  EXPECT_EQ(line(effect("Stoneskin_effect", 5, 2), 4), "[    Stoneskin_effect 5 2\n");
  // The symbol is listed even when just one of its parameter values has no text.
  EXPECT_EQ(error_file("OPCODE"), "DESCRIBE Mystery_effect\nDESCRIBE Stoneskin_effect\n");
}

TEST_F(ItemDescriptionTest, WholeSections) {
  RulesContext rc = ctx.rules_context();
  struct Case {
    std::string name;
    ItemRecord item;
    std::string text;
  };
  std::vector<Case> cases;

  ItemRecord sword;
  // Weight is printed even when it is 0, as the arrow shows, while lore and price have a line only
  // when set.
  sword.category = 20;
  sword.weight = 4;
  sword.lore = 10;
  sword.price = 15;
  sword.enchantment = 1;
  ItemAbility slash = ability(1);
  slash.speed = 5;
  slash.to_hit = 1;
  slash.dice_count = 1;
  slash.dice_sides = 8;
  slash.damage_bonus = 1;
  slash.damage_type = 3;
  // Flag 1 turns the strength line from "None" to "Yes". The bow's launcher has the same flag and
  // gets "Yes (1.5x)".
  slash.flags = 1;
  // Marker 2 prints the Keen line; the bow uses 1, which prints the line about bypassing armour.
  slash.armor_marker = 2;
  EffectRecord burn = effect("Damage", 2, 524288);
  burn.dice_count = 1;
  burn.dice_sides = 6;
  slash.effects = {burn};
  sword.abilities = {slash};
  cases.push_back({"sword", sword,
                   "Long_Sword properties:\nWeight: 4\nLore to identify: 10\nPrice: 15\n"
                   "Enchantment: +1\nFeat Required: Martial Weapon, Large Sword\n"
                   "\nMelee weapon ability:\n  Weapon Speed: 5\n  Attack Bonus: +1\n"
                   "  Base Damage: 1d8+1\n  Damage Type: Slashing\n  Strength Damage Bonus: Yes\n"
                   "  Keen: increases critical hit range\n  Striking effects:\n"
                   "    Fire Damage: 1d6+2\n"});

  ItemRecord bow;
  bow.category = 15;
  // This item flag produces the "Hands required: Two" line.
  bow.flags = 2;
  bow.weight = 3;
  // No dice or damage bonus is set on the launcher, so the base damage reads "None" and the damage
  // type line is left out.
  ItemAbility shoot = ability(4);
  shoot.range = 100;
  shoot.speed = 8;
  shoot.flags = 1;
  shoot.armor_marker = 1;
  bow.abilities = {shoot};
  cases.push_back({"bow", bow,
                   "Bow properties:\nWeight: 3\nHands required: Two\nEnchantment: +0\n"
                   "Feat Required: Martial Weapon, Bow\n"
                   "\nMissile Launcher ability:\n  Range: 100\n  Weapon Speed: 8\n"
                   "  Attack Bonus: +0\n  Base Damage: None\n  Strength Damage Bonus: Yes (1.5x)\n"
                   "  Bypasses Armor: ignores armor AC bonuses\n"});

  ItemRecord arrow;
  arrow.category = 5;
  ItemAbility fly = ability(2);
  // No dice but a bonus: the damage must read "+2", without an empty dice part such as 0d0 in
  // front.
  fly.dice_count = 0;
  fly.damage_bonus = 2;
  fly.damage_type = 4;
  EffectRecord venom = effect("Poison", 1, 3);
  // Combines a chance and a save on one effect, to fix their places: the chance goes before the
  // effect's name and the save at the end of the line.
  venom.probability1 = 49;
  venom.saving_throw_type = 4;
  venom.saving_throw_bonus = 2;
  fly.effects = {venom};
  arrow.abilities = {fly};
  cases.push_back({"arrow", arrow,
                   "Arrows properties:\nWeight: 0\nEnchantment: +0\n"
                   "Feat Required: Martial Weapon, Bow\n"
                   "\nRanged weapon ability:\n  Weapon Speed: 0\n  Attack Bonus: +0\n"
                   "  Base Damage: +2\n  Damage Type: Missile (piercing)\n"
                   "  Strength Damage Bonus: None\n  Striking effects:\n"
                   "    50% chance of Poison: +1 Second(s) per Hit Point of Damage "
                   "(Fortitude save at -2)\n"});

  // Without abilities there is no weapon part, so neither enchantment nor feat is printed. The
  // dexterity and spell failure lines follow from the armour kind. Leather has no check penalty
  // line, while chain has one of -4.
  ItemRecord leather;
  leather.category = 60;
  leather.weight = 15;
  EffectRecord armour = effect("Bonus_to_AC", 2, 1);
  armour.target = 1;
  leather.equipping_effects = {armour};
  cases.push_back({"leather", leather,
                   "Leather_Armor properties:\nWeight: 15\nMax Dex Bonus: +6\n"
                   "Arcane Spell Failure: +10%\n\nEquipped effects:\n"
                   "  AC Bonus: +2 (Armor) to the bearer\n"});

  ItemRecord chain;
  chain.category = 62;
  chain.weight = 40;
  cases.push_back({"chain", chain,
                   "Chain_Mail properties:\nWeight: 40\nMax Dex Bonus: +2\n"
                   "Armor Check Penalty: -4\nArcane Spell Failure: +30%\n"});

  ItemRecord wand;
  wand.category = 35;
  wand.weight = 1;
  wand.price = 500;
  // Two abilities of type 3 must give two separate sections. The first has a range and an effect
  // but no damage; the second has damage without a type, which is printed as "None".
  ItemAbility zap = ability(3);
  zap.range = 30;
  ItemAbility blast = ability(3);
  blast.dice_count = 3;
  blast.dice_sides = 6;
  EffectRecord cast = effect("Cast_spell");
  cast.resource = "SPWI304";
  zap.effects = {cast};
  wand.abilities = {zap, blast};
  cases.push_back({"wand", wand,
                   "Wand properties:\nWeight: 1\nPrice: 500\n"
                   "\nMagical ability:\n  Range: 30\n  Magical effects:\n    Cast Spell: Fireball\n"
                   "\nMagical ability:\n  Base Damage: 3d6\n  Damage Type: None\n"});

  // One rules context serves all the cases in turn, so describing one item must not alter the text
  // of the next.
  for (const Case& c : cases) EXPECT_EQ(describe_item(rc, "X", c.item), c.text) << c.name;
}

// Each figure the tables do not know leaves its own part out, with one line
// naming the item and the part; the rest of the description stands.
TEST_F(ItemDescriptionTest, FiguresTheTablesDoNotKnowLeaveTheirPartOut) {
  RulesContext rc = ctx.rules_context();
  // Leaves the other fields at their defaults, so each text below holds little beyond what the
  // category and the abilities bring.
  auto item_with = [](uint16_t category, std::vector<ItemAbility> abilities) {
    ItemRecord item;
    item.category = category;
    item.abilities = std::move(abilities);
    return item;
  };
  ItemAbility bad_damage = ability(1);
  bad_damage.dice_count = 1;
  bad_damage.dice_sides = 6;
  // The dice are good and just the damage type is unknown, so "Base Damage: 1d6" must stay when
  // the type line goes.
  bad_damage.damage_type = 8;
  ItemAbility unknown_opcode = ability(3);
  EffectRecord strange = effect("Berserk");
  // Set directly, because op() would mark the test as failed for a symbol outside the list.
  strange.opcode = 999;
  // A good effect follows the unknown one, to show that the rest of the list is still described.
  unknown_opcode.effects = {strange, effect("Berserk")};
  ItemAbility unknown_immunity = ability(3);
  // Here the effect's own opcode is known and the one it protects from is not. The "Magical
  // effects:" heading stays although its single line is dropped.
  unknown_immunity.effects = {effect("Immunity_to_effect", 0, 999)};
  const std::string melee_none =
      "\nMelee weapon ability:\n  Weapon Speed: 0\n  Attack Bonus: +0\n  Base Damage: None\n"
      "  Strength Damage Bonus: None\n";
  struct Case {
    ItemRecord item;
    std::string text, reported;
  };
  // What the ability does decides which lines are tried. Category 99 with a magical ability looks
  // for armour figures and reports those, but with a melee ability it looks for a feat. For the
  // same reason the long sword with a magical ability prints no enchantment or feat. Abilities are
  // counted from 1 in the reports, so the one of type 0 is "ability 1", and the good one after it
  // is still described.
  const std::vector<Case> cases = {
      {item_with(99, {ability(3)}), "Weight: 0\n\nMagical ability:\n",
       "[SW1H01.ITM] description: category 99 has no display name in TARGNAME: properties line "
       "left out\n"
       "[SW1H01.ITM] description: category 99 has no kind in TARGCAT: armour lines left out\n"},
      {item_with(99, {ability(1)}), "Weight: 0\nEnchantment: +0\n" + melee_none,
       "[SW1H01.ITM] description: category 99 has no display name in TARGNAME: properties line "
       "left out\n"
       "[SW1H01.ITM] description: category 99 has no kind in TARGCAT: feat line left out\n"},
      {item_with(98, {ability(3)}), "Weight: 0\n\nMagical ability:\n",
       "[SW1H01.ITM] description: category 98 has no display name in TARGNAME: properties line "
       "left out\n"},
      // A creature weapon of kind Misc.
      {item_with(0, {ability(1)}), "Miscellaneous properties:\nWeight: 0\nEnchantment: +0\n" + melee_none,
       "[SW1H01.ITM] description: weapon kind Misc has no feat: feat line left out\n"},
      {item_with(20, {ability(0), ability(1)}),
       "Long_Sword properties:\nWeight: 0\nEnchantment: +0\n"
       "Feat Required: Martial Weapon, Large Sword\n" + melee_none,
       "[SW1H01.ITM] description: ability 1 has type 0, not 1 to 4: ability left out\n"},
      {item_with(20, {bad_damage}),
       "Long_Sword properties:\nWeight: 0\nEnchantment: +0\n"
       "Feat Required: Martial Weapon, Large Sword\n"
       "\nMelee weapon ability:\n  Weapon Speed: 0\n  Attack Bonus: +0\n  Base Damage: 1d6\n"
       "  Strength Damage Bonus: None\n",
       "[SW1H01.ITM] description: ability 1 has damage type 8: damage type line left out\n"},
      {item_with(20, {unknown_opcode}),
       "Long_Sword properties:\nWeight: 0\n\nMagical ability:\n  Magical effects:\n    Berserk\n",
       "[SW1H01.ITM] description: opcode 999 has no name in TARGOP: effect line left out\n"},
      {item_with(20, {unknown_immunity}),
       "Long_Sword properties:\nWeight: 0\n\nMagical ability:\n  Magical effects:\n",
       "[SW1H01.ITM] description: immunity to opcode 999, which is not an IWD2 opcode: effect line "
       "left out\n"},
  };
  for (const Case& c : cases) {
    // The error file keeps growing from case to case, so its size is noted first and just the part
    // added by this item is compared.
    size_t before = error_file("ITM").size();
    EXPECT_EQ(describe_item(rc, "SW1H01", c.item), c.text) << c.reported;
    EXPECT_EQ(error_file("ITM").substr(before), c.reported);
  }
  // A part that is left out goes to the error file alone; it must not show up on the console as an
  // ERROR.
  EXPECT_EQ(console.str().find("ERROR"), std::string::npos) << console.str();
}

TEST(DescriptionWithStatistics, CutsAtTheFirstStatisticsAndKeepsOtherTextsWhole) {
  // The cut falls right before the marker, so the blank line ahead of it is kept and separates the
  // two parts.
  EXPECT_EQ(description_with_statistics("A fine blade.\n\nSTATISTICS:\n\nTHAC0 +1", "NEW"),
            "A fine blade.\n\nNEW");
  // Without the marker nothing is cut and a blank line is added. An empty text gets the same
  // separator, so the result then begins with two line breaks.
  EXPECT_EQ(description_with_statistics("A plain ring.", "NEW"), "A plain ring.\n\nNEW");
  EXPECT_EQ(description_with_statistics("", "NEW"), "\n\nNEW");
}

}  // namespace
}  // namespace vexmoor::testing
