// Triggers, actions, objects and variable names converted one at a time:
// each case is written as Source script text and checked as Target script
// text, with the lines it adds to the error files.
#include "convert/script/script_conversion.h"

#include <gtest/gtest.h>

#include <cstring>

#include "common/error.h"
#include "common/parse_context.h"
#include "convert/script/script_text.h"
#include "scripts/baf_parser.h"
#include "scripts/game_scripts.h"
#include "support/failure_text.h"
#include "support/script_fixture.h"

namespace vexmoor {
namespace {

using testing::failure_text;

// Takes a case through the Source's parser, the converter and the Target's printer. The first two
// helpers give parsed records for tests that alter a field or check the compiled form; the other
// two go from text to text.
class ScriptConversionTest : public testing::ScriptRunTest {
 protected:
  void SetUp() override { load_games(); }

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
    ConvertContext run = convert_context();
    std::vector<Trigger> out;
    // One trigger may give none at all, as Clicked does below, so the results are gathered in a
    // flat list; a dropped trigger then prints as an empty text.
    for (const Trigger& t : source_triggers(text))
      for (const Trigger& c : convert_trigger(run, t, "TEST.BCS")) out.push_back(c);
    return print_triggers_as_text(run, out);
  }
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
  // The first six letters name the scope or area and the rest the variable. SPRITE_IS_DEAD becomes
  // _DEAD after GLOBAL in upper or lower case, with the scope's own spelling kept, but stays after
  // LOCALS and KAPUTZ. An area such as ar0100 becomes FW0100 and leaves the name behind it alone;
  // ARX, which has no number, is not changed.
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
  // The zeros between the identifiers are squeezed out: 7 becomes 17 and 9 becomes 19, they move
  // to the front in the same order, and zeros fill the other three places.
  o.identifiers = {0, 7, 0, 9, 0};
  o.name = "Imoen";
  o.rect = {1, 2, 3, 4};
  ObjectSpec expected = o;
  expected.ea = 201;
  expected.identifiers = {17, 19, 0, 0, 0};
  expected.name = "imoen";
  EXPECT_EQ(convert_object(run, o), expected);
  EXPECT_EQ(o.identifiers[1], 7);  // the object given is left as it was
  EXPECT_EQ(convert_object(run, ObjectSpec{}), ObjectSpec{});
}

TEST_F(ScriptConversionTest, Triggers) {
  struct Case {
    const char* source;
    const char* target;
    const char* trigger_reports;
  };
  // An empty target means the trigger was dropped. SIDE-EFFECTS and CLOSE differ in this: Kit is
  // reported but converted all the same, while Clicked is reported and gives nothing.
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
      // A string in the Target where the Source has an object: dropped.
      {"Clicked(Myself)", "", "CLOSE Clicked (TEST.BCS)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(converted_triggers(c.source), c.target);
    // new_reports hands over the lines added since it was last called, so it has to be read once
    // per case: otherwise Kit's line would turn up under Clicked.
    EXPECT_EQ(new_reports("TRIGGER"), c.trigger_reports);
  }
}

TEST_F(ScriptConversionTest, TriggerTheTargetLacksBecomesFalseWithItsParametersAndNegation) {
  ConvertContext run = convert_context();
  Trigger acquired = source_triggers("!Acquired(\"SWORD\")").at(0);
  // The text gives Acquired a string but no integer; setting int1 shows that a field the trigger
  // does not use is carried over too.
  acquired.int1 = 3;
  std::vector<Trigger> converted = convert_trigger(run, acquired, "TEST.BCS");
  Trigger expected = acquired;
  // The id is the one field that changes. SWORD does not become _SWORD here, since the parameters
  // are copied unconverted, and the kept negation turns !Acquired into a negated False, which
  // holds.
  expected.id = 0x4100;
  EXPECT_EQ(converted, std::vector<Trigger>{expected});
  EXPECT_EQ(new_reports("TRIGGER"), "MUST SIMULATE Acquired (TEST.BCS)\n");
}

TEST_F(ScriptConversionTest, FailingTriggersAreReportedAndPassedOn) {
  ConvertContext run = convert_context();
  Trigger unknown;
  // A number with no entry in the Source's trigger table, so there is no name to convert by. The
  // failure is written to the BCS reports and still reaches the caller.
  unknown.id = 0x4999;
  EXPECT_EQ(failure_text([&] { convert_trigger(run, unknown, "T.BCS"); }),
            "Cannot resolve trigger 0x4999");
  EXPECT_EQ(new_reports("BCS"),
            "[T.BCS.BCS] BEST BG2 TRIGGER 4999: Cannot resolve trigger 0x4999\n");

  // A parameter rule that fails names the trigger as read.
  Trigger bad_item = source_triggers("HasItem(\"BAD\",[ENEMY])").at(0);
  EXPECT_EQ(failure_text([&] { convert_trigger(run, bad_item, "T.BCS"); }),
            "BAD cannot be converted");
  EXPECT_EQ(new_reports("TRIGGER"), "FAILED: HasItem(\"BAD\", ENEMY ): BAD cannot be converted\n");
  EXPECT_EQ(new_reports("BCS"), "[T.BCS.BCS] BEST BG2 TRIGGER 4043: BAD cannot be converted\n");
}

TEST_F(ScriptConversionTest, Actions) {
  struct Case {
    const char* source;
    const char* target;
    const char* action_reports;
  };
  // Names and numbers can both change: DisplayString(Myself,1) becomes
  // DisplayStringHead(Myself,2), since text 1 of the Source is entry 2 of the Target. Spell 2999
  // prints under a name, while 2998 stays a number. In ActionOverride, Myself is rewritten when
  // the actor is given by script name but kept when it is Player2.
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
  // The first two have no usable Target action and are reported in ACTION. In the last two it is a
  // parameter that fails; ACTION then stays empty and the reason goes into the shown text.
  const Case cases[] = {
      {"Dance()", "MUST SIMULATE Dance (TEST.BCS)\n", "TEST.BCS Dance() : MUST SIMULATE"},
      {"Shout(1)", "CLOSE Shout (TEST.BCS)\n", "TEST.BCS Shout(1) : CLOSE"},
      {"RemoveSpell(WIZARD_ONLY_BG1)", "", "TEST.BCS RemoveSpell(WIZARD_ONLY_BG1) : not found"},
      {"CreateCreature(\"BAD\",[10.20],0)", "",
       "TEST.BCS CreateCreature(\"BAD\", 10.20 ,0) : BAD cannot be converted"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    ConvertContext run = convert_context();
    std::vector<Action> converted = convert_action(run, source_actions(c.source).at(0), "TEST.BCS");
    ASSERT_EQ(converted.size(), 1u);
    // The string number is taken from the converted action and not written out, because each case
    // queues a text of its own and so gets another number.
    EXPECT_EQ(print_actions_as_text(run, converted),
              "DisplayString(Player1," + std::to_string(converted[0].int1) + ")\n");
    EXPECT_EQ(new_string_text(converted[0].int1),
              std::string("Quarn: ") + c.shown +
                  " (do not report this unless something actually goes wrong)");
    EXPECT_EQ(new_reports("ACTION"), c.action_reports);
  }
}

TEST_F(ScriptConversionTest, FailingActionsAreReportedAndPassedOn) {
  ConvertContext run = convert_context();
  Action unknown;
  // 999 is 3e7 in hexadecimal, the form both messages use. An unknown action is reported in
  // ACTION, where an unknown trigger goes to BCS.
  unknown.id = 999;
  EXPECT_EQ(failure_text([&] { convert_action(run, unknown, "T.BCS"); }),
            "Cannot resolve action 0x3e7");
  EXPECT_EQ(new_reports("ACTION"),
            "[T.BCS.BCS] BEST BG2 ACTION 3e7: Cannot resolve action 0x3e7\n");

  // No dispatcher category answers subraces of a game without them.
  Action attack = source_actions("Attack(Myself)").at(0);
  attack.target.subrace = 3;
  // An object that fails is passed on as a failure, where a failing resource or spell gave a
  // DisplayString. The message itself is taken from the exception, so the test fixes just the text
  // that the report puts in front.
  std::string failure = failure_text([&] { convert_action(run, attack, "T.BCS"); });
  EXPECT_EQ(new_reports("ACTION"), "CONVERT OBJ OF ACTION 3: " + failure + "\n");
}

// BG2 calls into IWD2, with lines of the two games' real TRIGGER and ACTION
// files: an entry of the same name takes the call when its parameters have
// the same kinds (whatever their names and identifier files), add
// parameters after the Source's, or take an object for a script name.
class Bg2VocabularyTest : public ScriptConversionTest {
 protected:
  // The base SetUp is not called: it would load the games before these IDS files are in the
  // override folders.
  void SetUp() override {
    describe_games(kIwd2);
    source.add_override("TRIGGER.IDS",
                        "IDS V1.0\n0x401C See(O:Object*)\n0x4023 True()\n"
                        "0x002F Heard(O:Object*,I:ID*SHOUTIDS)\n0x4030 False()\n"
                        "0x4051 Dead(S:Name*)\n0x4089 OR(I:OrCount*)\n"
                        "0x40BB Kit(O:Object*,I:Kit*KIT)\n0x40C9 ModalState(I:State*MODAL)\n"
                        "0x40D0 Difficulty(I:Amount*DIFFLEV)\n");
    // Dead takes a script name in the Source and an object here, See gains an integer, and
    // ModalState puts an object before its integer. The first two can be matched, the third
    // cannot.
    target.add_override("TRIGGER.IDS",
                        "IDS V1.0\n0x401C See(O:Object*,I:SeeDead*)\n0x4023 True()\n"
                        "0x002F Heard(O:Object*,I:ID*)\n0x4030 False()\n0x4051 Dead(O:Object*)\n"
                        "0x4089 OR(I:OrCount*)\n0x40AB Difficulty(I:Level*DiffLevl,I:Mode*diffmode)\n"
                        "0x40B1 ModalState(O:Object*,I:ModalState*Modal)\n"
                        "0x40CE Kit(O:Object*,I:Kit*Kit)\n");
    source.add_override("ACTION.IDS",
                        "IDS V1.0\n7 CreateCreature(S:NewObject*,P:Location*,I:Face*)\n"
                        "106 Shout(I:ID*SHOUTIDS)\n151 DisplayString(O:Object*,I:StrRef*)\n"
                        "173 AddJournalEntry(I:Entry*,I:Type*JOURTYPE)\n"
                        "187 StartMusic(I:Slot*,I:Flags*MFLAGS)\n190 SaveGame(I:Slot*)\n"
                        "254 ScreenShake(P:Point*,I:Duration*)\n");
    // 190 is SaveGame in the Source but FinalSave here, and the Target's SaveGame is 275, so going
    // by number would call the wrong action. CreateCreature loses its third parameter and
    // ScreenShake starts with an integer instead of a point, which rules both out.
    target.add_override("ACTION.IDS",
                        "IDS V1.0\n7 CreateCreature(S:NewObject*,P:Location*)\n106 Shout(I:ID*)\n"
                        "151 DisplayString(O:Object*,I:StrRef*)\n"
                        "173 AddJournalEntry(I:Entry*,I:Type*JOURTYPE)\n"
                        "187 StartMusic(I:Slot*MUSICS,I:Flags*MFLAGS)\n190 FinalSave()\n"
                        "275 SaveGame(I:STRREF*)\n297 ScreenShake(I:Duration*,I:MagX*,I:MagY*)\n");
    load_games(kIwd2);
  }
};

TEST_F(Bg2VocabularyTest, TriggersOfTheSameNameKeepTheirParameters) {
  struct Case {
    const char* source;
    const char* target;
    const char* trigger_reports;
  };
  // A parameter the Target adds prints as 0, as in See([ENEMY],0) and Difficulty(3,0). Heard keeps
  // its 5 although the Target names no identifier file for it.
  const Case cases[] = {
      {"See([ENEMY])", "See([ENEMY],0)\n", ""},
      {"!See(NearestEnemyOf(Myself))", "!See(NearestEnemyOf(Myself),0)\n", ""},
      {"Dead(\"Imoen\")", "Dead(\"imoen\")\n", ""},
      {"Heard([ENEMY],5)", "Heard([ENEMY],5)\n", ""},
      {"Kit(Myself,BERSERKER)", "Kit(Myself,BERSERKER)\n", "SIDE-EFFECTS Kit\n"},
      {"Difficulty(3)", "Difficulty(3,0)\n", "SIDE-EFFECTS Difficulty\n"},
      // An integer where the Target takes an object first: dropped.
      {"ModalState(1)", "", "CLOSE ModalState (TEST.BCS)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(converted_triggers(c.source), c.target);
    EXPECT_EQ(new_reports("TRIGGER"), c.trigger_reports);
  }

  // In the compiled form: the Target's number, the script name as the
  // object, the added parameter empty whatever the Source's record held.
  ConvertContext run = convert_context();
  // The script name moves from string1 to the object's name and is put in lower case, so string1
  // has to end up empty.
  Trigger dead = convert_trigger(run, source_triggers("Dead(\"Imoen\")").at(0), "T.BCS").at(0);
  EXPECT_EQ(dead.id, 0x4051);
  EXPECT_EQ(dead.string1, "");
  EXPECT_EQ(dead.object.name, "imoen");
  Trigger kit_read = source_triggers("Kit(Myself,BERSERKER)").at(0);
  EXPECT_EQ(convert_trigger(run, kit_read, "T.BCS").at(0).id, 0x40CE);
  Trigger see_read = source_triggers("See([ENEMY])").at(0);
  // Set by hand because See([ENEMY]) has no integers in its text. A plain copy would leave 7 where
  // the Target reads SeeDead; the result has to hold 0 instead.
  see_read.int1 = 7;
  see_read.int2 = 8;
  Trigger see = convert_trigger(run, see_read, "T.BCS").at(0);
  EXPECT_EQ(see.int1, 0);
  EXPECT_EQ(see.int2, 0);
  EXPECT_EQ(see.object.ea, 255);
}

TEST_F(Bg2VocabularyTest, ActionsOfTheSameNameKeepTheirParameters) {
  struct Case {
    const char* source;
    const char* target;
    const char* action_reports;
  };
  // The two 2s in AddJournalEntry(2,2) come from different places: the first is text 1 under its
  // Target number, the second the kind carried over unchanged.
  const Case cases[] = {
      {"Shout(5)", "Shout(5)\n", ""},
      {"StartMusic(2,1)", "StartMusic(2,1)\n", ""},
      {"SaveGame(3)", "SaveGame(3)\n", "SIDE-EFFECTS SaveGame\n"},
      // The entry's text is converted and its kind kept.
      {"AddJournalEntry(1,2)", "AddJournalEntry(2,2)\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(converted_actions(c.source), c.target);
    EXPECT_EQ(new_reports("ACTION"), c.action_reports);
  }
  ConvertContext run = convert_context();
  EXPECT_EQ(convert_action(run, source_actions("SaveGame(3)").at(0), "T.BCS").at(0).id, 275);
  // Throws away the SIDE-EFFECTS line that the SaveGame conversion above has just added, which
  // would otherwise stand in front of the first CLOSE line expected below.
  new_reports("ACTION");

  // A parameter the Target lacks, or other kinds: the DisplayString stand-in.
  for (const char* dropped : {"CreateCreature(\"ogre\",[1.2],3)", "ScreenShake([1.2],3)"}) {
    SCOPED_TRACE(dropped);
    std::vector<Action> converted = convert_action(run, source_actions(dropped).at(0), "T.BCS");
    // 151 is DisplayString in both tables; the call is replaced and not dropped, so the list still
    // has an action.
    EXPECT_EQ(converted.at(0).id, 151);
    std::string symbol(dropped, std::strchr(dropped, '('));
    EXPECT_EQ(new_reports("ACTION"), "CLOSE " + symbol + " (T.BCS)\n");
  }
  // A dialogue line names the dialogue and its state.
  std::vector<Action> line =
      convert_action_line(run, "ScreenShake([1.2],3)", "M.DLG state 4", "M.DLG");
  EXPECT_EQ(line.at(0).id, 151);
  // The report names the place from the third argument, which holds the state, and not from the
  // fourth.
  EXPECT_EQ(new_reports("ACTION"), "CLOSE ScreenShake (M.DLG state 4)\n");
}

}  // namespace
}  // namespace vexmoor
