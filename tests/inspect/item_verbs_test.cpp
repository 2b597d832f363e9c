/*
 * Checks the item and spell verbs by comparing their complete dumps of one item and one spell. The
 * fixture writes both into the override folder, together with two strings and the two IDS tables
 * that turn numbers into words. The verbs get nothing but the game directory and a resource name,
 * so what they print has passed through the files. Values that the setup leaves alone, such as
 * range 1 or probability 100-0, are defaults of the fixture types; changing those defaults changes
 * the expected text.
 */
#include <gtest/gtest.h>

#include "inspect/inspect_outcome.h"
#include "inspect/verbs.h"
#include "support/fixture_game.h"
#include "support/item_fixture.h"
#include "support/test_env.h"

namespace vexmoor {
namespace {

using testing::FixtureEffect;
using testing::FixtureGame;
using testing::FixtureItem;
using testing::FixtureSpell;
using testing::inspect;
using testing::Outcome;
using testing::TempDir;

class ItemVerbsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FixtureGame game;
    // The first string gets number 0 and the description number 1, and the dumps print these
    // numbers. Another string added before them would shift both.
    int32_t name = game.add_string("Long Sword");
    // Ends in a newline of its own. The verb adds one more after the description, which is why the
    // expected dump ends in two.
    int32_t text = game.add_string("A fine blade.\n\nLong_Sword properties:\nWeight: 4\n");
    // Names for opcodes 12 and 44, the two used below. The dump prints the number and then the
    // name, as in "effect 44 Strength_bonus".
    game.add_override("TARGOP.IDS", "IDS V1.0\n12 Damage\n44 Strength_bonus\n");
    game.add_override("TARGCAT.IDS", "IDS V1.0\n20 Long_sword\n");
    FixtureItem item;
    item.signature = "ITM V2.0";
    item.identified_name = name;
    item.identified_description = text;
    item.category = 20;
    item.weight = 4;
    item.icon = "ISW1H01";
    FixtureEffect strength;
    strength.opcode = 44;
    strength.parameter1 = 1;
    item.equipping_effects = {strength};
    // Creates one ability with default values. Just the dice are set after this, and they appear
    // as damage 1d8+0.
    item.abilities.resize(1);
    item.abilities[0].dice_count = 1;
    item.abilities[0].dice_sides = 8;
    FixtureEffect damage;
    damage.opcode = 12;
    // A short marker that shows up as resource [X], so the ability's effect can be told from the
    // equipping effect, whose brackets stay empty.
    damage.resource = "X";
    item.abilities[0].effects = {damage};
    game.add_override("SW1H01.ITM", item.bytes());
    FixtureSpell spell;
    // Sets the unidentified name here, while the item sets the identified one. Each dump thus has
    // one name with text and one that is -1, and a mix-up of the two fields would be seen.
    spell.unidentified_name = name;
    spell.casting_sound = "CAST";
    // Reuses the damage effect of the item, so both dumps must print the same effect line.
    spell.abilities = {{"ABICON", {damage}}};
    game.add_override("SPWI101.SPL", spell.bytes());
    game.write(dir.path());
  }
  TempDir dir;
};

TEST_F(ItemVerbsTest, ItemShowsFieldsAbilitiesEffectsAndDescription) {
  Outcome run = inspect({"item", dir.path(), "sw1h01.itm"});
  EXPECT_EQ(run.status, 0) << run.err;
  // Equipping effects belong to the item as a whole and come before the abilities; an ability's
  // own effects are indented below it. The text of the identified description closes the dump,
  // although its number was already shown among the fields.
  EXPECT_EQ(run.out,
            "signature                 ITM V2.0\n"
            "unidentified_name         -1 <Invalid Strref -1>\n"
            "identified_name           0 ~Long Sword~\n"
            "flags                     0x0000\n"
            "category                  20 Long_sword\n"
            "usability                 0x00000000\n"
            "appearance                \n"
            "kit_usability             0 0 0 0\n"
            "proficiency               0\n"
            "price                     0\n"
            "stack                     1\n"
            "icon                      ISW1H01\n"
            "ground_icon               \n"
            "lore                      0\n"
            "weight                    4\n"
            "unidentified_description  -1\n"
            "identified_description    1\n"
            "description_icon          \n"
            "enchantment               0\n"
            "equipping effects: 1\n"
            "  effect 44 Strength_bonus: target 2 power 0 p1 1 p2 0 timing 0 resistance 1 "
            "duration 0 probability 100-0 resource [] dice 0d0 save 0+0\n"
            "ability 0: type 1 (melee) use_icon [] range 1 speed 0 to_hit 0 damage 1d8+0 type 0 "
            "flags 0x0000 armor_marker 0, 1 effects\n"
            "  effect 12 Damage: target 2 power 0 p1 0 p2 0 timing 0 resistance 1 duration 0 "
            "probability 100-0 resource [X] dice 0d0 save 0+0\n"
            "identified description:\n"
            "A fine blade.\n\nLong_Sword properties:\nWeight: 4\n\n");
}

TEST_F(ItemVerbsTest, SpellShowsFieldsAbilitiesAndEffects) {
  // A name without an extension is accepted and looked up as SPL.
  Outcome run = inspect({"spell", dir.path(), "SPWI101"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "unidentified_name         0 ~Long Sword~\n"
            "identified_name           -1 <Invalid Strref -1>\n"
            "casting_sound             CAST\n"
            "icon                      \n"
            "description               -1 <Invalid Strref -1>\n"
            "casting effects: 0\n"
            "ability 0: use_icon [ABICON] first effect 0, 1 effects\n"
            "  effect 12 Damage: target 2 power 0 p1 0 p2 0 timing 0 resistance 1 duration 0 "
            "probability 100-0 resource [X] dice 0d0 save 0+0\n");
}

TEST_F(ItemVerbsTest, Errors) {
  EXPECT_EQ(inspect({"item", dir.path(), "SW1H01.SPL"}).err,
            "vexmoor-inspect: expected NAME.ITM, got [SW1H01.SPL]\n");
  EXPECT_EQ(inspect({"item", dir.path()}).err,
            "vexmoor-inspect: usage: vexmoor-inspect item GAMEDIR NAME.ITM\n");
  // The extension is right, but TARGOP exists only as an IDS file, so the lookup itself has to
  // fail.
  Outcome wrong = inspect({"spell", dir.path(), "TARGOP.SPL"});
  EXPECT_EQ(wrong.status, 1);
  // Added after the game was written, and still found by the next call. The file is 13 bytes long,
  // too short for an item header, and must be refused with a message.
  dir.write("override/BAD.ITM", "ITM V1  short");
  EXPECT_EQ(inspect({"item", dir.path(), "BAD.ITM"}).err, "vexmoor-inspect: ITM is too small\n");
}

}  // namespace
}  // namespace vexmoor
