// Dialogue lines of script text: quote repair, reading with the Source's
// files, conversion, and the reports of lines that give nothing.
#include "convert/script/script_text.h"

#include <gtest/gtest.h>

#include "support/script_fixture.h"

namespace vexmoor {
namespace {

// Takes lines of dialogue script through the steps that turn them into Target calls: single quotes
// become double, an odd count is evened out, the text is parsed and its resource names are
// converted. One test runs balance_quotes() alone; the others go through the line converters and
// compare the calls printed as text. SetUp() loads the games before a test makes its
// ConvertContext, and new_reports() gives the messages to compare.
class ScriptTextTest : public testing::ScriptRunTest {
 protected:
  void SetUp() override { load_games(); }
};

TEST_F(ScriptTextTest, BalanceQuotes) {
  struct Case {
    const char* text;
    const char* balanced;
    const char* report;
  };
  // Single quotes are replaced before the count, so the third case has one stray double quote and
  // two replaced ones, 3 in all, and its report shows GLOBAL already in double quotes. An even
  // count gives no report.
  const Case cases[] = {
      {"SetGlobal('Met','GLOBAL',1)", "SetGlobal(\"Met\",\"GLOBAL\",1)", ""},
      {"SetGlobal(\"Met\",\"GLOBAL,1)", "SetGlobal(\"Met\",\"GLOBAL\",1)",
       "[C] has 3 quotes in ~SetGlobal(\"Met\",\"GLOBAL,1)~: balancing.\n"},
      {"SetGlobal(Met\",'GLOBAL',1)", "SetGlobal(\"Met\",\"GLOBAL\",1)",
       "[C] has 3 quotes in ~SetGlobal(Met\",\"GLOBAL\",1)~: balancing.\n"},
      {"Dead(\"imoen)", "Dead(\"imoen\")", "[C] has 1 quotes in ~Dead(\"imoen)~: balancing.\n"},
      {"True()", "True()", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ConvertContext run = convert_context();
    EXPECT_EQ(balance_quotes(run, "C", c.text), c.balanced);
    EXPECT_EQ(new_reports("DLG"), c.report);
  }
}

TEST_F(ScriptTextTest, ActionLineIsRepairedReadWithTheSourceFilesAndConverted) {
  ConvertContext run = convert_context();
  // The quotes of the whole line are counted together: two around Met, one before GLOBAL and two
  // around Sword make 5.
  std::vector<Action> actions = convert_action_line(
      run, "SetGlobal(\"Met\",\"GLOBAL,1) CreateItem('Sword',1,0,0)", "X.DLG state 0", "X.DLG");
  EXPECT_EQ(print_actions_as_text(run, actions),
            "SetGlobal(\"Met\",\"GLOBAL\",1)\nCreateItem(\"_SWORD\",1,0,0)\n");
  EXPECT_EQ(new_reports("DLG"),
            "[X.DLG state 0] has 5 quotes in ~SetGlobal(\"Met\",\"GLOBAL,1) "
            "CreateItem(\"Sword\",1,0,0)~: balancing.\n");
}

TEST_F(ScriptTextTest, LineThatDoesNotReadGivesNothingAndNoConversionReport) {
  ConvertContext run = convert_context();
  EXPECT_TRUE(convert_action_line(run, "Dance(", "X.DLG state 1", "X.DLG").empty());
  EXPECT_TRUE(convert_trigger_line(run, "Unheard()", "X.DLG state 2", "X.DLG").empty());
  EXPECT_EQ(new_reports("DLG"),
            "[X.DLG state 1] PARSE ACTION ~Dance(~ : syntax error at line 1: expected an "
            "argument, found the end of the text\n"
            "[X.DLG state 2] PARSE TRIGGER ~Unheard()~ : [Unheard] not found in TRIGGER.IDS\n");
}

TEST_F(ScriptTextTest, LineWithACallThatFailsGivesNothingAtAll) {
  ConvertContext run = convert_context();
  // Only HasItem() fails, yet See(Myself) and True() are dropped with it, so the caller gets no
  // shortened condition.
  EXPECT_TRUE(convert_trigger_line(run, "See(Myself) HasItem(\"BAD\",Myself) True()",
                                   "X.DLG state 3", "X.DLG")
                  .empty());
  EXPECT_EQ(new_reports("DLG"),
            "[X.DLG state 3] CONVERT TRIGGER ~See(Myself) HasItem(\"BAD\",Myself) True()~ : BAD "
            "cannot be converted\n");
  EXPECT_EQ(new_reports("BCS"), "[X.DLG.BCS] BEST BG2 TRIGGER 4043: BAD cannot be converted\n");
}

TEST_F(ScriptTextTest, LinesOfOneTriggerTextShareTheirOrGroups) {
  ConvertContext run = convert_context();
  // One joiner serves all four calls, because OR(2) has to claim triggers from later lines. It
  // takes Clicked(Myself) and See([ENEMY]); the first cannot be kept, so False() stands in and the
  // group still has two members.
  TriggerListJoiner joiner(run);
  std::vector<Trigger> all;
  for (const char* line : {"OR(2)", "Clicked(Myself)", "See([ENEMY])", "Clicked(Myself)"}) {
    std::vector<Trigger> one = convert_trigger_line(run, line, "C", "X.DLG", &joiner);
    all.insert(all.end(), one.begin(), one.end());
  }
  // Outside the group the dropped trigger is simply gone.
  EXPECT_EQ(print_triggers_as_text(run, all), "OR(2)\nFalse()\nSee([ENEMY])\n");
}

}  // namespace
}  // namespace vexmoor
