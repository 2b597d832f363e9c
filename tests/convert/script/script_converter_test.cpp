// Whole compiled scripts converted through the dispatcher: the converted
// blocks in place, the generated blocks in front in their order, the
// Target's numbers and object layout, and the Target's own tools reading
// the result back.
#include "convert/script/script_converter.h"

#include <gtest/gtest.h>

#include "common/error.h"
#include "common/files.h"
#include "common/parse_context.h"
#include "inspect/inspect_outcome.h"
#include "scripts/baf_printer.h"
#include "scripts/bcs.h"
#include "scripts/game_scripts.h"
#include "support/failure_text.h"
#include "support/script_fixture.h"

namespace vexmoor {
namespace {

using testing::inspect;
using testing::Outcome;

// Four blocks of Source text: a timer with an object, a lone trigger the Target cannot take, the
// same timer again beside a negated one of an area, and an OR group with a trigger to drop. Clock
// occurs twice yet gets a single timer block; Bell gets its block although it is met negated.
constexpr const char* kGuard =
    "IF\n"
    "  GlobalTimerExpired(\"Clock\",\"GLOBAL\")\n"
    "  See([ENEMY])\n"
    "THEN\n"
    "  RESPONSE #100\n"
    "    Attack(NearestEnemyOf(Myself))\n"
    "END\n"
    "IF\n"
    "  Clicked(Myself)\n"
    "THEN\n"
    "  RESPONSE #50\n"
    "    CreateItem(\"Sword\",1,0,0)\n"
    "  RESPONSE #50\n"
    "END\n"
    "IF\n"
    "  GlobalTimerExpired(\"Clock\",\"GLOBAL\")\n"
    "  !GlobalTimerExpired(\"Bell\",\"ar0100\")\n"
    "  Allegiance(Myself,0)\n"
    "THEN\n"
    "  RESPONSE #100\n"
    "    SetGlobal(\"door\",\"ar0100\",1)\n"
    "END\n"
    "IF\n"
    "  OR(2)\n"
    "    Clicked(Myself)\n"
    "    See([ENEMY])\n"
    "  True()\n"
    "THEN\n"
    "  RESPONSE #100\n"
    "    Wait(1)\n"
    "END\n";

// Timer blocks in the order their timers were first met, then the blocks
// as converted.
constexpr const char* kConvertedGuard =
    "IF\n"
    "  Global(\"Clock\",\"GLOBAL\",0)\n"
    "THEN\n"
    "  RESPONSE #100\n"
    "    SetGlobal(\"Clock\",\"GLOBAL\",-1)\n"
    "    Continue()\n"
    "END\n\n"
    "IF\n"
    "  Global(\"Bell\",\"FW0100\",0)\n"
    "THEN\n"
    "  RESPONSE #100\n"
    "    SetGlobal(\"Bell\",\"FW0100\",-1)\n"
    "    Continue()\n"
    "END\n\n"
    "IF\n"
    "  GlobalTimerExpired(\"Clock\",\"GLOBAL\")\n"
    "  See([ENEMY])\n"
    "THEN\n"
    "  RESPONSE #100\n"
    "    Attack(NearestEnemyOf(Myself))\n"
    "END\n\n"
    "IF\n"
    "THEN\n"
    "  RESPONSE #50\n"
    "    CreateItem(\"_SWORD\",1,0,0)\n"
    "  RESPONSE #50\n"
    "END\n\n"
    "IF\n"
    "  GlobalTimerExpired(\"Clock\",\"GLOBAL\")\n"
    "  !GlobalTimerExpired(\"Bell\",\"FW0100\")\n"
    "  Allegiance(Myself,ANYONE)\n"
    "THEN\n"
    "  RESPONSE #100\n"
    "    SetGlobal(\"door\",\"FW0100\",1)\n"
    "END\n\n"
    // A trigger dropped inside an OR group keeps its place as False.
    "IF\n"
    "  OR(2)\n"
    "    False()\n"
    "    See([ENEMY])\n"
    "  True()\n"
    "THEN\n"
    "  RESPONSE #100\n"
    "    Wait(1)\n"
    "END\n\n";

// Looks at a saved script in two ways: printed here from its bytes, and through the inspect
// commands, which read the Target folder on their own.
class ScriptConverterTest : public testing::ScriptRunTest {
 protected:
  // The saved Target script printed with the Target's symbols.
  std::string decompiled(const std::string& target_name) {
    std::string bytes = target_override(target_name + ".BCS");
    Script script;
    {
      FileContextGuard context(ctx.common.parse, target_name + ".BCS");
      script = parse_bcs(ctx.common.parse, bytes);
    }
    // Printing needs the Target's tables: the saved numbers are the Target's, and the Source's
    // tables could give other names for them or none.
    GameScripts game(ctx.common, ctx.ids, ctx.games.target);
    std::string text;
    print_baf(game, text, script, false);
    return text;
  }

  // The Target's inspect tools decompile the script and compile it again.
  void expect_inspect_round_trip(const std::string& target_name, const std::string& expected) {
    std::string target_dir = dir / "bg2";
    Outcome decompile = inspect({"decompile", target_dir, target_name + ".BCS"});
    ASSERT_EQ(decompile.status, 0) << decompile.err;
    EXPECT_EQ(decompile.out, expected);
    dir.write("again.baf", decompile.out);
    Outcome compile = inspect({"compile", target_dir, dir / "again.baf", dir / "again.bcs"});
    ASSERT_EQ(compile.status, 0) << compile.err;
    // Comparing bytes catches what equal text would hide: the recompiled file has to match the
    // converter's own output exactly, object layout included.
    EXPECT_EQ(dir.read("again.bcs"), target_override(target_name + ".BCS"));
  }
};

TEST_F(ScriptConverterTest, Bg2TargetGetsTimerBlocksFirstAndNoGuard) {
  describe_games();
  source.add_override("GUARD.BCS", testing::compiled_source(kGuard));
  load_games();
  EXPECT_EQ(ctx.convert_resource("guard", "BCS"), "_GUARD");
  // Clicked is dropped in two places with different results. Alone in its block it leaves an empty
  // IF. Inside OR(2) it has to leave False(), since OR counts the triggers after it: without the
  // placeholder, True() would become the second member and the group would hold whatever See gave.
  EXPECT_EQ(decompiled("_GUARD"), kConvertedGuard);
  // The lines follow the order of the script: Clicked in the second block, then OR and its Clicked
  // in the fourth. The OR is reported but kept.
  EXPECT_EQ(new_reports("TRIGGER"), "CLOSE Clicked (_GUARD.BCS)\nSIDE-EFFECTS OR\nCLOSE Clicked (_GUARD.BCS)\n");
  EXPECT_EQ(new_reports("BCS"), "");
  EXPECT_NE(console.str().find("[" + (dir / "bg2/override/_GUARD.BCS") + "] saved\n"),
            std::string::npos);
  expect_inspect_round_trip("_GUARD", kConvertedGuard);
}

TEST_F(ScriptConverterTest, Iwd2JoinableCharacterGetsCharacterBlocksThenGuardThenTimers) {
  describe_games(kIwd2);
  source.add_override(
      "IMOEN.BCS",
      testing::compiled_source("IF\n  GlobalTimerExpired(\"Clock\",\"GLOBAL\")\nTHEN\n"
                               "  RESPONSE #100\n    Attack([EVILCUTOFF.0.0.FIGHTER])\nEND\n"));
  source.add_override("IMOENJ.DLG", "DLG V1.0");
  load_games(kIwd2);
  // The rule's value, with its own capitals, is what ends up in _DEADImoen, _resetImoen and the
  // reset line, while the resource name is written _IMOEN.
  ctx.rules.rule_table.replace_rule("IMOEN", "is_npc_script", "Imoen");
  ctx.rules.rule_table.replace_rule("IMOEN", "join_dialog", "imoenj");

  std::string target_name = ctx.convert_resource("Imoen", "BCS");
  ASSERT_EQ(target_name, "_IMOEN") << error_file("BCS") << error_file("CONVERT");
  // Converting the script also converts the join dialogue, and the answer is kept as a rule. With
  // value_or, a missing rule shows up as a mismatch.
  std::string joined = ctx.rules.rule_table.find_rule("IMOENJ", "DLG").value_or("?");
  EXPECT_EQ(joined, "_IMOENJ");
  // The only new string is the reset line.
  ASSERT_EQ(ctx.new_strings.queued_new_strings().size(), 1u);
  int32_t told = ctx.new_strings.queued_new_strings()[0].second;
  EXPECT_EQ(new_string_text(told), "Imoen: reset Imoen to _IMOENJ.DLG");
  // Order matters, because the game stops at the first block that matches unless its response has
  // Continue(). The guard's response is empty, so in a cutscene nothing after it runs, while the
  // character blocks before it still can. A timer block sets a timer that is 0 to -1 and goes on
  // to the next block; it does not match again while the timer stays at -1.
  std::string expected =
      "IF\n  InParty(Myself)\n  NumTimesTalkedTo(0)\nTHEN\n  RESPONSE #100\n"
      "    SetNumTimesTalkedTo(1)\nEND\n\n"
      "IF\n  GlobalGT(\"_DEADImoen\",\"GLOBAL\",1)\n  HPGT(Myself,0)\nTHEN\n  RESPONSE #100\n"
      "    SetGlobal(\"_DEADImoen\",\"GLOBAL\",0)\nEND\n\n"
      "IF\n  GlobalGT(\"_resetImoen\",\"GLOBAL\",0)\nTHEN\n  RESPONSE #100\n"
      "    SetDialog(\"_IMOENJ\")\n    SetGlobal(\"_resetImoen\",\"GLOBAL\",0)\n"
      "    DisplayString(Myself," +
      std::to_string(told) +
      ")\nEND\n\n"
      "IF\n  InCutsceneMode()\nTHEN\n  RESPONSE #100\nEND\n\n"
      "IF\n  Global(\"Clock\",\"GLOBAL\",0)\nTHEN\n  RESPONSE #100\n"
      "    SetGlobal(\"Clock\",\"GLOBAL\",-1)\n    Continue()\nEND\n\n"
      "IF\n  GlobalTimerExpired(\"Clock\",\"GLOBAL\")\nTHEN\n  RESPONSE #100\n"
      "    Attack([EVILCUTOFF.0.0.FIGHTER])\nEND\n\n";
  EXPECT_EQ(decompiled(target_name), expected);
  // The longer object layout of the Target, its class in fourth place.
  EXPECT_NE(target_override("_IMOEN.BCS")
                .find("OB\n201 0 0 2 0 0 0 0 0 0 0 0 0 [-1.-1.-1.-1] \"\" 0 0 OB\n"),
            std::string::npos);
  expect_inspect_round_trip(target_name, expected);
}

TEST_F(ScriptConverterTest, CutsceneScriptGetsNeitherGuardNorTimerBlocks) {
  describe_games(kIwd2);
  // Both absences are put to the test: the Target is of the kind that gets a guard, and the second
  // block has a timer that would otherwise get a block in front.
  source.add_override(
      "CUT01.BCS", testing::compiled_source("IF\n  True()\nTHEN\n  RESPONSE #100\n"
                                            "    CutSceneId(Player1)\n    Wait(1)\nEND\n"
                                            "IF\n  GlobalTimerExpired(\"Clock\",\"GLOBAL\")\nTHEN\n"
                                            "  RESPONSE #100\n    Wait(2)\nEND\n"));
  load_games(kIwd2);
  ASSERT_EQ(ctx.convert_resource("CUT01", "BCS"), "_CUT01");
  EXPECT_EQ(decompiled("_CUT01"),
            "IF\n  True()\nTHEN\n  RESPONSE #100\n    CutSceneId(Player1)\n    Wait(1)\nEND\n\n"
            "IF\n  GlobalTimerExpired(\"Clock\",\"GLOBAL\")\nTHEN\n  RESPONSE #100\n"
            "    Wait(2)\nEND\n\n");
}

TEST_F(ScriptConverterTest, FailuresAnswerNoneWithTheirReports) {
  describe_games(kIwd2);
  // Ends just after opening a trigger, so it is the parsing that fails and not the conversion.
  source.add_override("BROKEN.BCS", "SC\nCR\nCO\nTR\n");
  // A trigger number the Source's files do not know.
  source.add_override("UNKNOWN.BCS",
                      "SC\nCR\nCO\nTR\n99 0 0 0 0 \"\" \"\" OB\n0 0 0 0 0 0 0 0 0 0 0 0 \"\"OB\n"
                      "TR\nCO\nRS\nRS\nCR\nSC\n");
  // An empty script leaves no trigger or action to fail on; what stops it is the missing
  // join_dialog rule, which is asked for once is_npc_script is set.
  source.add_override("KHALID.BCS", testing::compiled_source(""));
  load_games(kIwd2);
  ctx.rules.rule_table.replace_rule("KHALID", "is_npc_script", "Khalid");

  EXPECT_EQ(ctx.convert_resource("MISSING", "BCS"), "None");
  EXPECT_EQ(new_reports("BCS"),
            " MISSING: resource not found in source: resource [MISSING.BCS] not found\n");

  EXPECT_EQ(ctx.convert_resource("BROKEN", "BCS"), "None");
  std::string broken = new_reports("BCS");
  // rfind from position 0 tests for a prefix, so the wording after it is left open.
  EXPECT_EQ(broken.rfind("FAILED: BROKEN: ", 0), 0u) << broken;

  // Trigger 99 is 0x63. The failure leaves two lines: one for the trigger that could not be
  // resolved and one for the script given up because of it.
  EXPECT_EQ(ctx.convert_resource("UNKNOWN", "BCS"), "None");
  EXPECT_EQ(new_reports("BCS"),
            "[_UNKNOWN.BCS.BCS] BEST BG2 TRIGGER 63: Cannot resolve trigger 0x63\n"
            "FAILED: UNKNOWN: Cannot resolve trigger 0x63\n");

  EXPECT_EQ(ctx.convert_resource("KHALID", "BCS"), "None");
  EXPECT_EQ(new_reports("BCS"),
            "FAILED: KHALID: cannot convert: unknown resource type: join_dialog\n");
  EXPECT_EQ(target_override("_KHALID.BCS"), "");
}

TEST_F(ScriptConverterTest, TargetWithoutASymbolTheConverterWritesEndsTheProgram) {
  describe_games(kIwd2);
  std::string triggers = testing::script_target_ids(true)["TRIGGER"];
  // Given a position alone, erase cuts to the end of the table, so entries listed after
  // InCutsceneMode go too. If the line were not found, npos would make erase throw
  // std::out_of_range.
  triggers.erase(triggers.find("0x4101 InCutsceneMode()\n"));
  target.add_override("TRIGGER.IDS", triggers);
  source.add_override("PLAIN.BCS", testing::compiled_source("IF\n  True()\nTHEN\nEND\n"));
  load_games(kIwd2);
  // PLAIN does not use InCutsceneMode itself, but the guard written for this Target does. Its
  // absence ends the program with status 1 instead of answering None like the failures in the test
  // above.
  EXPECT_EQ(testing::exit_status([&] { ctx.convert_resource("PLAIN", "BCS"); }), 1);
  EXPECT_NE(console.str().find("ERROR: PROGRAMMER: InCutsceneMode is not a Target trigger"),
            std::string::npos);
}

}  // namespace
}  // namespace vexmoor
