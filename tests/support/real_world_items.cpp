#include "support/real_world_items.h"

#include "support/creature_fixture.h"
#include "support/item_fixture.h"
#include "support/test_env.h"

namespace vexmoor::testing {

namespace {

// BG2's proficiency opcode, which IWD2 has no counterpart for.
constexpr uint16_t kProficiencyOpcode = 233;
// An opcode that not even BG2's table names (a mod's).
constexpr uint16_t kUnnamedOpcode = 318;

constexpr uint16_t kMiscCategory = 0;
constexpr uint16_t kHandToHandCategory = 28;
constexpr uint16_t kLongSwordCategory = 20;

FixtureEffect effect(uint16_t opcode, int32_t parameter1 = 0, int32_t parameter2 = 0) {
  FixtureEffect e;
  e.opcode = opcode;
  e.parameter1 = parameter1;
  e.parameter2 = parameter2;
  return e;
}

FixtureAbility melee(uint16_t damage_type = 3) {
  FixtureAbility a;
  a.type = 1;
  a.dice_count = 1;
  a.dice_sides = 6;
  a.damage_type = damage_type;
  return a;
}

void add_override(const std::string& game, const std::string& file, const std::string& bytes) {
  write_file_with_parents(game + "/override/" + file, bytes);
}

// Appends identifier lines to a file the sample wrote into an override.
void extend_ids(const std::string& path, const std::string& lines) {
  write_file_with_parents(path, read_file(path) + lines);
}

}  // namespace

RealWorldItems add_real_world_items(const SampleInstallation& sample) {
  RealWorldItems added;
  auto add_item = [&](const std::string& name, const FixtureItem& item) {
    add_override(sample.source, name + ".ITM", item.bytes());
    added.items.push_back(name);
  };

  // Creature weapons: a wolf's bite (Misc) and a fist (hand-to-hand), each
  // with a melee ability; the bite also drains proficiency.
  FixtureItem bite;
  bite.category = kMiscCategory;
  bite.abilities = {melee()};
  bite.abilities[0].effects = {effect(kProficiencyOpcode, 1, 89), effect(12, 2)};
  add_item("RWBITE", bite);
  FixtureItem fist;
  fist.category = kHandToHandCategory;
  fist.abilities = {melee(2)};
  add_item("RWFIST", fist);

  // A blade whose equipping effects IWD2 cannot carry, with a default
  // ability (type 0) before its melee one.
  FixtureItem blade;
  blade.category = kLongSwordCategory;
  blade.equipping_effects = {effect(kUnnamedOpcode), effect(0, 1), effect(kProficiencyOpcode)};
  FixtureAbility default_ability;
  default_ability.type = 0;
  blade.abilities = {default_ability, melee()};
  add_item("RWBLADE", blade);

  // A flail dealing two kinds of damage (type 8), and a ring granting
  // immunity to an opcode IWD2 lacks.
  FixtureItem flail;
  flail.category = kLongSwordCategory;
  flail.abilities = {melee(8)};
  add_item("RWFLAIL", flail);
  FixtureItem ring;
  ring.category = kMiscCategory;
  ring.equipping_effects = {effect(101, 0, kProficiencyOpcode)};
  add_item("RWRING", ring);

  BgCreature wolf;
  wolf.set_u16(0x28, 0x6000);
  wolf.set_u8(0x234, 2);
  wolf.set_u8(0x270, 255);
  wolf.set_u8(0x271, 1).set_u8(0x272, 1).set_u8(0x273, 2).set_u8(0x275, 1);
  wolf.item("RWBITE", 9).item("RWFIST", 10);
  added.creature = "RWWOLF";
  add_override(sample.source, "RWWOLF.CRE", wolf.bytes());

  // Both games know Immunity_to_effect; only BG2 knows the proficiencies.
  extend_ids(sample.source + "/override/SRCOP.IDS",
             "101 Immunity_to_effect\n233 Modify_proficiencies\n");
  extend_ids(sample.target + "/override/TARGOP.IDS", "101 Immunity_to_effect\n");
  extend_ids(sample.target + "/override/TARGCAT.IDS", "0 Misc\n28 Hand-to-hand_weapon\n");
  extend_ids(sample.target + "/override/TARGNAME.IDS", "0 Miscellaneous\n28 Hand_to_hand\n");

  std::string rules = "// Items of kinds real installations hold.\n~RWWOLF.CRE~ { ~RWWOLF.CRE~ }\n";
  for (const char* name : {"RWBLADE", "RWFLAIL", "RWRING"})
    rules += std::string("~") + name + ".ITM~ { ~" + name + ".ITM~ }\n";
  write_file_with_parents(sample.target + "/vexmoor/rules/real_world.rules", rules);
  return added;
}

}  // namespace vexmoor::testing
