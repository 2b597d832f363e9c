// The creature verb: both formats read back field by field.
#include <gtest/gtest.h>

#include <string>

#include "convert/creature/creature_converters.h"
#include "inspect/inspect_outcome.h"
#include "support/creature_fixture.h"
#include "support/creature_run.h"
#include "support/fixture_game.h"
#include "support/test_env.h"

namespace vexmoor {
namespace {

using testing::BgCreature;
using testing::FixtureGame;
using testing::inspect;
using testing::Outcome;
using testing::TempDir;

// Sets raw fields at their offsets and expects the full text of the dump, so a change in the
// wording or order of its lines shows here. IDS tables are added only for animations and races,
// which is why those two values carry a name and the class is a bare number.
TEST(CreatureVerb, DumpsABgCreature) {
  FixtureGame g;
  // Takes string number 0, so that Hello becomes number 1 and its references differ from fields
  // left at zero.
  g.add_string("<none>");
  int32_t hello = g.add_string("Hello", "GREET01");
  g.add_override("ANIMATE.IDS", "IDS V1.0\n0x6000 FIGHTER_MALE_HUMAN\n");
  g.add_override("RACE.IDS", "IDS V1.0\n1 HUMAN\n");
  BgCreature cre;
  // Sign matters when fields are printed: 0xFFFFFFFF at 0x0C gives -1, and 0xF6 at 0x59 gives fire
  // resistance -10 (246 - 256). The sword is added first, but the dump goes by slot and lists slot
  // 0 before slot 9.
  cre.set_u32(0x08, static_cast<uint32_t>(hello)).set_u32(0x0C, 0xFFFFFFFF)
      .set_u32(0x14, 41).set_u32(0x1C, 7).set_u16(0x24, 12).set_u16(0x26, 20).set_u16(0x46, 5)
      .set_u16(0x28, 0x6000).set_text(0x34, "GUARDS").set_text(0x3C, "GUARDL")
      .set_u8(0x234, 5).set_u8(0x238, 17).set_u8(0x23A, 9).set_u8(0x59, 0xF6).set_u8(0x272, 1)
      .set_u8(0x27B, 0x11).set_text(0x248, "GOVER").set_text(0x268, "GDEF")
      .set_text(0x280, "KILLED_GUARD").set_text(0x2CC, "GUARDD")
      .set_u32(0xA4 + 4 * 9, static_cast<uint32_t>(hello))
      .item("SW1H01", 9, 0x8, 3).item("HELM", 0).memorize("SPWI101");
  // A sound slot left at 0 would name string 0, so the other 99 are set to -1, which the dump
  // leaves out.
  for (size_t slot = 0; slot < 100; ++slot)
    if (slot != 9) cre.set_u32(0xA4 + 4 * slot, 0xFFFFFFFF);
  g.add_override("GUARD.CRE", cre.bytes());
  TempDir dir;
  g.write(dir.path());

  Outcome o = inspect({"creature", dir.path(), "guard.cre"});
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.out,
            "CRE V1.0 (856 bytes)\n"
            "name: 1 ~Hello~ [GREET01]\n"
            "short name: -1\n"
            "experience value: 41  experience: 0  gold: 7  status: 0x00000000\n"
            "hit points: 12 / 20  armour class: 5\n"
            "animation: 0x6000 (FIGHTER_MALE_HUMAN)\n"
            "colours: 0 0 0 0 0 0 0\n"
            "portraits: small [GUARDS] large [GUARDL]\n"
            "levels: 5 0 0\n"
            "abilities: STR 17 INT 9 WIS 0 DEX 0 CON 0 CHA 0\n"
            "resistances: fire -10 cold 0 electricity 0 acid 0 magic 0 magic fire 0 magic cold 0 "
            "slashing 0 crushing 0 piercing 0 missile 0\n"
            "kit: 0x00000000\n"
            "ea 0  general 0  race 1 (HUMAN)  class 0\n"
            "specific 0  gender 0  alignment 17\n"
            "scripts: override [GOVER] class [] race [] general [] default [GDEF]\n"
            "death variable: [KILLED_GUARD]\n"
            "dialogue: [GUARDD]\n"
            "memorised spells: SPWI101\n"
            "items: 2\n"
            "  slot 0: [HELM] charges 0/0/0 flags 0x0\n"
            "  slot 9: [SW1H01] charges 3/0/0 flags 0x8\n"
            "selected weapon: 1000  ability: 0\n"
            "sounds:\n"
            "  slot 9: 1 ~Hello~ [GREET01]\n");

  EXPECT_EQ(inspect({"creature", dir.path(), "GUARD.ITM"}).err,
            "vexmoor-inspect: expected NAME.CRE, got [GUARD.ITM]\n");
  EXPECT_EQ(inspect({"creature", dir.path()}).status, 1);
}

// Adds nothing to its base; it gives the test below a suite name of its own.
class CreatureVerbIwd2 : public testing::CreatureRunTest {};

// The verb reads a file written by the converter here, not by a fixture. The 12 levels at 0x234
// return as fighter 9 and rogue 3, and the class mask 0x0110 has one bit for each of the two.
TEST_F(CreatureVerbIwd2, ReadsBackAConvertedCreature) {
  BgCreature cre;
  cre.set_u8(0x273, 2).set_u8(0x234, 12).set_u8(0x272, 1).set_u16(0x28, 0x6000)
      .set_u16(0x24, 30).set_u16(0x26, 30).set_text(0x280, "KILLED_GUARD")
      .set_text(0x2CC, "GUARDD").set_text(0x268, "GDEF").item("HELM01", 0);
  source.add_override("GUARD.CRE", cre.bytes());
  load_bg2_to_iwd2();
  // The creature carries one item, yet two are expected: the conversion adds a weapon from this
  // list, which must be filled before convert_resource runs. With a single name the pick is
  // certain, _SWORD1 in slot 9.
  ctx.rules.random_melee[1] = {"SWORD1"};
  ASSERT_EQ(ctx.convert_resource("GUARD", "CRE"), "_GUARD");

  Outcome o = inspect({"creature", dir / "bg2", "_GUARD.CRE"});
  EXPECT_EQ(o.err, "");
  ASSERT_EQ(o.status, 0);
  // Searching for fragments leaves the byte count and the effects offset open. The one that joins
  // the spell page heading to the item count also proves that no spell row stands between them.
  for (const char* expected :
       {"CRE V2.2 (", "levels: total 12, fighter 9, rogue 3\n",
        "class mask: 0x0110 fighter rogue\n", "hit points: 108 / 108  armour class: 10\n",
        "saves: fortitude 9 reflex 8 will 6\n", "feats: 4 14 16 26 30 34 35 49\n",
        "skills: 3=4 6=6 9=6 13=4\n", "ea 0  general 0  race 1 (HUMAN)  class 5 (FIGHTER)\n",
        "scripts: override [] special 1 [] team [] special 2 [] default [_GDEF]\n",
        "death variable: [killed_guard]\n", "dialogue: [_GUARDD]\n",
        "spell pages (LISTSPLL row xprepared/castable):\nitems: 2\n",
        "  slot 0: [_HELM01] charges 0/0/0 flags 0x0\n",
        "  slot 9: [_SWORD1] charges 1/0/0 flags 0x0\n", "selected weapon: 0  ability: 0\n",
        "effects: 0 at 0x"}) {
    EXPECT_NE(o.out.find(expected), std::string::npos) << expected << "\n--- in ---\n" << o.out;
  }
}

}  // namespace
}  // namespace vexmoor
