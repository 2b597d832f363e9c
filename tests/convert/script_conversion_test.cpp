// Triggers, actions, objects and variable names converted one at a time:
// each case is written as Source script text and checked as Target script
// text, with the lines it adds to the error files.
#include "convert/script_conversion.h"

#include <gtest/gtest.h>

#include "common/error.h"
#include "common/parse_context.h"
#include "convert/script_text.h"
#include "scripts/baf_parser.h"
#include "scripts/game_scripts.h"
#include "support/failure_text.h"
#include "support/script_fixture.h"

namespace vexmoor {
namespace {

using testing::failure_text;

// Converts single triggers, actions, objects and variable names and compares both the result and
// the error lines it leaves. Source text is parsed with the Source's symbols, each parsed item
// goes through the converter under the script name TEST.BCS, and the outcome is printed with the
// Target's symbols, so a wrong number shows up as a wrong name. Cases that text cannot express,
// such as unknown numbers, are built as structs. Reports are read after each conversion, before
// the next one adds to them.
class ScriptConversionTest : public testing::ScriptRunTest {
 protected:
  void SetUp() override { load_games(); }

  // The parser works on the Source's symbol files here, and the file context is held until parsing
  // is done.
  std::vector<Trigger> source_triggers(const std::string& text) {
    FileContextGuard context(ctx.common.parse, "TEST.BAF");
    GameScripts game(ctx.common, ctx.ids, ctx.games.source);
    return parse_baf_triggers(game, ctx.common.parse, text);
  }
  std::vector<Action> source_actions(const std::string& text) {
    FileContextGuard context(ctx.common.parse, "TEST.BAF");
    GameScripts game(ctx.common, ctx.ids, ctx.games.source);
    return parse_baf_actions(game, ctx.common.parse, text);
  }

  // Every trigger of the text converted for TEST.BCS, printed for the Target.
  std::string converted_triggers(const std::string& text) {
    // One trigger may convert to none, one or several, so the results are gathered in one list. A
    // dropped trigger therefore prints as empty text.
    ConvertContext run = convert_context();
    std::vector<Trigger> out;
    for (const Trigger& t : source_triggers(text))
      for (const Trigger& c : convert_trigger(run, t, "TEST.BCS")) out.push_back(c);
    return print_triggers_as_text(run, out);
  }
  // As for triggers, one action may yield several, and a text with several actions gives one
  // printed line for each result.
  std::string converted_actions(const std::string& text) {
    ConvertContext run = convert_context();
    std::vector<Action> out;
    for (const Action& a : source_actions(text))
      for (const Action& c : convert_action(run, a, "TEST.BCS")) out.push_back(c);
    return print_actions_as_text(run, out);
  }
};

TEST_F(ScriptConversionTest, ConvertVariable) {
  ConvertContext run = convert_context();
  // The scope stands at the front of the string. After GLOBAL, in any letter case, SPRITE_IS_DEAD
  // shrinks to _DEAD while scope and remainder keep their spelling: globalsprite_is_deadKhalid
  // gives global_DEADKhalid. After LOCALS or an unknown scope nothing changes. An area in front is
  // replaced through its rule, and ARX, too short to be one, stays.
  const std::pair<const char*, const char*> cases[] = {
      {"GLOBALSPRITE_IS_DEADfoo", "GLOBAL_DEADfoo"},
      {"globalsprite_is_deadKhalid", "global_DEADKhalid"},
      {"LOCALSSprite_Is_Dead", "LOCALSSprite_Is_Dead"},
      {"ar0100door", "FW0100door"},
      {"AR0100", "FW0100"},
      {"KAPUTZSprite_Is_Dead", "KAPUTZSprite_Is_Dead"},
      {"ARX", "ARX"},
      {"", ""},
  };
  for (const auto& [variable, expected] : cases)
    EXPECT_EQ(convert_variable(run, variable), expected) << variable;
}

TEST_F(ScriptConversionTest, ConvertObjectTranslatesSpecifiersClosesUpIdentifiersAndLowersTheName) {
  ConvertContext run = convert_context();
  ObjectSpec o;
  o.ea = 200;
  o.general = 1;
  o.specific = 77;  // copied: the Target's numbers for it are the same
  o.gender = 99;
  o.alignment = 0x33;
  // Empty places lie between the two identifiers on purpose. 7 becomes 17 and 9 becomes 19, and
  // both move to the front: {0, 7, 0, 9, 0} turns into {17, 19, 0, 0, 0}.
  o.identifiers = {0, 7, 0, 9, 0};
  o.name = "Imoen";
  o.rect = {1, 2, 3, 4};
  // Starting from a copy makes the comparison cover the fields that must not change, such as
  // gender and the rectangle.
  ObjectSpec expected = o;
  expected.ea = 201;
  expected.identifiers = {17, 19, 0, 0, 0};
  expected.name = "imoen";
  EXPECT_EQ(convert_object(run, o), expected);
  EXPECT_EQ(o.identifiers[1], 7);  // the object given is left as it was
  // An object with nothing set comes back unchanged.
  EXPECT_EQ(convert_object(run, ObjectSpec{}), ObjectSpec{});
}

TEST_F(ScriptConversionTest, Triggers) {
  struct Case {
    const char* source;
    const char* target;
    const char* trigger_reports;
  };
  // A trigger marked SIDE-EFFECTS is kept and reported, while one marked CLOSE is dropped and
  // reported. The other rows expect no report at all.
  const Case cases[] = {
      {"See(NearestEnemyOf(LastSeenBy(Myself)))", "See(NearestEnemyOf(LastSeenBy(Myself)))\n", ""},
      {"!See([EVILCUTOFF])", "!See([EVILCUTOFF])\n", ""},
      // Another number in the Target; the name in lower case.
      {"Dead(\"Imoen\")", "Dead(\"imoen\")\n", ""},
      {"Allegiance(\"Imoen\",EVILCUTOFF)", "Allegiance(\"imoen\",EVILCUTOFF)\n", ""},
      {"Allegiance(Myself,ANYONE)", "Allegiance(Myself,ANYONE)\n", ""},
      {"Global(\"SPRITE_IS_DEADKhalid\",\"GLOBAL\",1)", "Global(\"_DEADKhalid\",\"GLOBAL\",1)\n",
       ""},
      {"GlobalGT(\"door\",\"AR0100\",0)", "GlobalGT(\"door\",\"FW0100\",0)\n", ""},
      {"GlobalTimerExpired(\"Clock\",\"AR0100\")", "GlobalTimerExpired(\"Clock\",\"FW0100\")\n",
       ""},
      {"HasItem(\"Sword\",Myself)", "HasItem(\"_SWORD\",Myself)\n", ""},
      {"AttackedBy([ENEMY],RANGED)", "AttackedBy([ENEMY],RANGED)\n", ""},
      {"Kit(Myself,BERSERKER)", "Kit(Myself,BERSERKER)\n", "SIDE-EFFECTS Kit\n"},
      // Other parameters in the Target: dropped.
      {"Clicked(Myself)", "", "CLOSE Clicked\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(converted_triggers(c.source), c.target);
    // This must follow the conversion. It gives only what was added since the last reading, so the
    // Clicked row does not see the line for Kit.
    EXPECT_EQ(new_reports("TRIGGER"), c.trigger_reports);
  }
}

TEST_F(ScriptConversionTest, TriggerTheTargetLacksBecomesFalseWithItsParametersAndNegation) {
  ConvertContext run = convert_context();
  Trigger acquired = source_triggers("!Acquired(\"SWORD\")").at(0);
  // The text form sets only the item name. A number is added by hand to show that parameters the
  // text leaves out are carried over too.
  acquired.int1 = 3;
  std::vector<Trigger> converted = convert_trigger(run, acquired, "TEST.BCS");
  Trigger expected = acquired;
  // Only the number changes, to that of False. The negation stays, so a negated trigger the Target
  // lacks turns into one that holds.
  expected.id = 0x4100;
  EXPECT_EQ(converted, std::vector<Trigger>{expected});
  EXPECT_EQ(new_reports("TRIGGER"), "MUST SIMULATE Acquired (TEST.BCS)\n");
}

TEST_F(ScriptConversionTest, FailingTriggersAreReportedAndPassedOn) {
  ConvertContext run = convert_context();
  // Built by hand, because the parser could not produce a number the symbol files lack.
  Trigger unknown;
  unknown.id = 0x4999;
  EXPECT_EQ(failure_text([&] { convert_trigger(run, unknown, "T.BCS"); }),
            "Cannot resolve trigger 0x4999");
  // The error is both thrown on and logged. The log adds .BCS to the script name it is given,
  // which already ends in .BCS, and writes the number in hexadecimal without 0x.
  EXPECT_EQ(new_reports("BCS"),
            "[T.BCS.BCS] BEST BG2 TRIGGER 4999: Cannot resolve trigger 0x4999\n");

  // A parameter rule that fails names the trigger as read.
  Trigger bad_item = source_triggers("HasItem(\"BAD\",[ENEMY])").at(0);
  EXPECT_EQ(failure_text([&] { convert_trigger(run, bad_item, "T.BCS"); }),
            "BAD cannot be converted");
  // A failing parameter leaves two lines: one in TRIGGER with the trigger as text, one in BCS with
  // its number.
  EXPECT_EQ(new_reports("TRIGGER"), "FAILED: HasItem(\"BAD\", ENEMY ): BAD cannot be converted\n");
  EXPECT_EQ(new_reports("BCS"), "[T.BCS.BCS] BEST BG2 TRIGGER 4043: BAD cannot be converted\n");
}

TEST_F(ScriptConversionTest, Actions) {
  struct Case {
    const char* source;
    const char* target;
    const char* action_reports;
  };
  // Some rows change more than names. FinalSave(0) becomes SaveGame(2), AddJournalEntry gains a
  // second parameter, and string 1 becomes 2, the number of the same text in the Target. Spell
  // 2999 prints as a symbol, while 2998 has none in the Target and stays a number.
  const Case cases[] = {
      {"CreateItem(\"Sword\",1,0,0)", "CreateItem(\"_SWORD\",1,0,0)\n", ""},
      {"Attack(NearestEnemyOf(Myself))", "Attack(NearestEnemyOf(Myself))\n", ""},
      // An override with a name does to itself what it did to Myself.
      {"ActionOverride(\"Imoen\",Deactivate(Myself))",
       "ActionOverride(\"imoen\",Deactivate(\"imoen\"))\n", ""},
      {"ActionOverride(Player2,Deactivate(Myself))", "ActionOverride(Player2,Deactivate(Myself))\n",
       ""},
      {"SetGlobal(\"door\",\"ar0100\",1)", "SetGlobal(\"door\",\"FW0100\",1)\n", ""},
      {"SetGlobal(\"Sprite_is_deadImoen\",\"GLOBAL\",0)",
       "SetGlobal(\"_DEADImoen\",\"GLOBAL\",0)\n", ""},
      {"ChangeAlignment(Myself,CHAOTIC_EVIL)", "ChangeAlignment(Myself,CHAOTIC_EVIL)\n", ""},
      {"RemoveSpell(CLERIC_BLESS)", "RemoveSpell(CLERIC_BLESS)\n", ""},
      {"FinalSave(0)", "SaveGame(2)\n", ""},
      {"ForceSpell(Myself,2999) ForceSpell(Myself,2998)",
       "ForceSpell(Myself,WIZARD_SPELL_THRUST)\nForceSpell(Myself,2998)\n", ""},
      // "Hello" is in the Target's table already.
      {"DisplayString(Myself,1)", "DisplayStringHead(Myself,2)\n", ""},
      {"AddJournalEntry(1)", "AddJournalEntry(2,4)\n", ""},
      {"StartMovie(\"intro\")", "StartMovie(\"_INTRO\")\n", ""},
      {"SetMoraleAI(3)", "SetMoraleAI(3)\n", "SIDE-EFFECTS SetMoraleAI\n"},
      {"NoAction()", "NoAction()\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(converted_actions(c.source), c.target);
    EXPECT_EQ(new_reports("ACTION"), c.action_reports);
  }
}

TEST_F(ScriptConversionTest, ActionsTheTargetCannotTakeBecomeADisplayStringNamingThem) {
  struct Case {
    const char* source;
    const char* action_reports;
    const char* shown;
  };
  // Unlike a trigger, an action whose parameter fails does not throw here: the reason goes into
  // the displayed text and ACTION gets no line. Only the first two rows, refused because of the
  // action itself, are reported there.
  const Case cases[] = {
      {"Dance()", "MUST SIMULATE Dance (TEST.BCS)\n", "TEST.BCS Dance() : MUST SIMULATE"},
      {"Shout(1)", "CLOSE Shout\n", "TEST.BCS Shout(1) : CLOSE"},
      {"RemoveSpell(WIZARD_ONLY_BG1)", "", "TEST.BCS RemoveSpell(WIZARD_ONLY_BG1) : not found"},
      {"CreateCreature(\"BAD\",[10.20],0)", "",
       "TEST.BCS CreateCreature(\"BAD\", 10.20 ,0) : BAD cannot be converted"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    ConvertContext run = convert_context();
    std::vector<Action> converted = convert_action(run, source_actions(c.source).at(0), "TEST.BCS");
    ASSERT_EQ(converted.size(), 1u);
    // The string number is given out during the conversion, so it is taken from the result instead
    // of being written into the test.
    EXPECT_EQ(print_actions_as_text(run, converted),
              "DisplayString(Player1," + std::to_string(converted[0].int1) + ")\n");
    // Looks the number up among the new strings to prove that it leads to the message with script,
    // action and reason.
    EXPECT_EQ(new_string_text(converted[0].int1),
              std::string("Quarn: ") + c.shown +
                  " (do not report this unless something actually goes wrong)");
    EXPECT_EQ(new_reports("ACTION"), c.action_reports);
  }
}

TEST_F(ScriptConversionTest, FailingActionsAreReportedAndPassedOn) {
  ConvertContext run = convert_context();
  Action unknown;
  // 999 is 0x3e7. An unknown action number is thrown on, not turned into a displayed string, and
  // its report goes to ACTION, whereas an unknown trigger's goes to BCS.
  unknown.id = 999;
  EXPECT_EQ(failure_text([&] { convert_action(run, unknown, "T.BCS"); }),
            "Cannot resolve action 0x3e7");
  EXPECT_EQ(new_reports("ACTION"),
            "[T.BCS.BCS] BEST BG2 ACTION 3e7: Cannot resolve action 0x3e7\n");

  // No dispatcher category answers subraces of a game without them.
  Action attack = source_actions("Attack(Myself)").at(0);
  // Set on the parsed action, since the Source's object text has no place for it.
  attack.target.subrace = 3;
  std::string failure = failure_text([&] { convert_action(run, attack, "T.BCS"); });
  // The caught message is repeated in the report, so the test ties the two together without fixing
  // the wording.
  EXPECT_EQ(new_reports("ACTION"), "CONVERT OBJ OF ACTION 3: " + failure + "\n");
}

}  // namespace
}  // namespace vexmoor
