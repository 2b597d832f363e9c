#include <gtest/gtest.h>

#include "dialogue/dialogue.h"
#include "inspect/inspect_outcome.h"
#include "inspect/verbs.h"
#include "support/fixture_game.h"
#include "support/test_env.h"

namespace vexmoor {
namespace {

using testing::CapturedCommon;
using testing::FixtureGame;
using testing::inspect;
using testing::Outcome;
using testing::TempDir;

const char* kSource =
    "IF\n"
    "  OR(2)\n"
    "    See(NearestEnemyOf(Myself))\n"
    "    !Global(\"Met\",\"GLOBAL\",1)\n"
    "  True()\n"
    "THEN\n"
    "  RESPONSE #100\n"
    "    ActionOverride(\"Imoen\",Attack([ENEMY]))\n"
    "    SetGlobal(\"Met\",\"GLOBAL\",1)\n"
    "END\n\n";

const char* kEmptyObject = "OB\n0 0 0 0 0 0 0 0 0 0 0 0 \"\"OB\n";

// The compiled form of kSource. Trigger numbers are decimal here: 0x4089 for OR is 16521. In the
// line "16399 1 1 0 0" the first 1 is the value compared with and the second is the "!". Area and
// name are joined as "GLOBALMet". NearestEnemyOf(Myself) is stored from the inside out, as 1 and
// then 14. ActionOverride has no number of its own: "Imoen" fills the first object of action 3,
// and [ENEMY], 255, the second.
std::string compiled() {
  std::string e = kEmptyObject;
  return "SC\nCR\nCO\n"
         "TR\n16521 2 0 0 0 \"\" \"\" " + e + "TR\n"
         "TR\n16414 0 0 0 0 \"\" \"\" OB\n0 0 0 0 0 0 0 1 14 0 0 0 \"\"OB\nTR\n"
         "TR\n16399 1 1 0 0 \"GLOBALMet\" \"\" " + e + "TR\n"
         "TR\n16384 0 0 0 0 \"\" \"\" " + e + "TR\n"
         "CO\nRS\nRE\n100"
         "AC\n3OB\n0 0 0 0 0 0 0 0 0 0 0 0 \"Imoen\"OB\nOB\n255 0 0 0 0 0 0 0 0 0 0 0 \"\"OB\n" + e +
         "0 0 0 0 0\"\" \"\" AC\n"
         "AC\n30" + e + e + e + "1 0 0 0 0\"GLOBALMet\" \"\" AC\n"
         "RE\nRS\nCR\nSC\n";
}

class ScriptVerbs : public ::testing::Test {
 protected:
  void SetUp() override {
    FixtureGame g;
    g.add_biff_file("data\\ids.bif", "TRIGGER", "IDS",
                    "IDS V1.0\n0x4000 True()\n0x4089 OR(I:OrCount*)\n"
                    "0x400F Global(S:Name*,S:Area*,I:Value*)\n0x401E See(O:Object*)\n");
    g.add_biff_file("data\\ids.bif", "ACTION", "IDS",
                    "IDS V1.0\n3 Attack(O:Target*)\n30 SetGlobal(S:Name*,S:Area*,I:Value*)\n");
    g.add_biff_file("data\\ids.bif", "OBJECT", "IDS", "IDS\n1 Myself\n14 NearestEnemyOf\n");
    // Gives 255 the name ENEMY, which is needed to write and to read [ENEMY] in the script.
    g.add_override("EA.IDS", "IDS\n0 ANYONE\n255 ENEMY\n");
    g.add_override("TEST.BCS", compiled());
    int32_t hello = g.add_string("Hello", "GREET01");
    int32_t reply = g.add_string("Bye");
    CapturedCommon c;
    Dialogue d;
    d.name = "TALK";
    DialogueTransition t;
    t.text = StrRef{reply};
    t.trigger = "True()";
    // Two actions in one text, which the verb prints on two lines. ACTION.IDS above has no Wait,
    // and it is printed all the same.
    t.action = "SetGlobal(\"x\",\"GLOBAL\",1) Wait(1)";
    t.journal = std::make_pair(JournalKind::Solved, StringValue(StrRef{hello}));
    // Left as it is, with neither text nor a next state. It is printed as "(no text)" and "next:
    // end".
    DialogueTransition end;
    // The second state covers the gaps: string 99 does not exist and is shown as invalid, and
    // without a trigger the trigger line is left out.
    d.states = {{StrRef{hello}, "Global(\"x\",\"GLOBAL\",0)", 0, {t}},
                {StrRef{99}, "", std::nullopt, {end}}};
    // Set on the copy inside d.states. A change to t would no longer reach the dialogue at this
    // point.
    d.states[0].transitions[0].next = DialogueLink{"TALK", 1};
    g.add_override("TALK.DLG", marshal_dlg(c.common, d));
    g.write(dir.path());
    dir.write("in.baf", kSource);
  }
  TempDir dir;
};

TEST_F(ScriptVerbs, Ids) {
  Outcome run = inspect({"ids", dir.path(), "trigger"});
  EXPECT_EQ(run.status, 0) << run.err;
  // Entries keep the order of the table and are not sorted by number: 16521 comes before 16399.
  // Hexadecimal numbers are printed in decimal, and True loses its empty brackets.
  EXPECT_EQ(run.out,
            "16384\tTrue\n"
            "16521\tOR(I:OrCount*)\n"
            "16399\tGlobal(S:Name*,S:Area*,I:Value*)\n"
            "16414\tSee(O:Object*)\n");
  EXPECT_EQ(inspect({"ids", dir.path(), "EA.IDS"}).out, "0\tANYONE\n255\tENEMY\n");
  Outcome missing = inspect({"ids", dir.path(), "NOSUCH"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("vexmoor-inspect: resource [NOSUCH.IDS] not found\n"),
            std::string::npos);
}

TEST_F(ScriptVerbs, DecompileAndCompile) {
  Outcome decompiled = inspect({"decompile", dir.path(), "test.bcs"});
  EXPECT_EQ(decompiled.status, 0) << decompiled.err;
  EXPECT_EQ(decompiled.out, kSource);

  // Without an output file the compiled script goes to the output; with one, as below, the same
  // bytes go to the file.
  Outcome to_stdout = inspect({"compile", dir.path(), dir / "in.baf"});
  EXPECT_EQ(to_stdout.status, 0) << to_stdout.err;
  EXPECT_EQ(to_stdout.out, compiled());
  EXPECT_EQ(to_stdout.err, "");
  EXPECT_EQ(inspect({"compile", dir.path(), dir / "in.baf", dir / "out.bcs"}).status, 0);
  EXPECT_EQ(dir.read("out.bcs"), compiled());
}

TEST_F(ScriptVerbs, CompileErrorsShowTheReport) {
  dir.write("bad.baf", "IF\n  True()\n  Nope()\nTHEN END\n");
  Outcome run = inspect({"compile", dir.path(), dir / "bad.baf"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "\n[" + dir / "bad.baf" +
                         "] PARSE ERROR at line 3 column 3-6\nNear Text: Nope\n"
                         "\t[Nope] not found in TRIGGER.IDS\n"
                         "vexmoor-inspect: [Nope] not found in TRIGGER.IDS\n");
  EXPECT_EQ(inspect({"compile", dir.path()}).err,
            "vexmoor-inspect: usage: vexmoor-inspect compile GAMEDIR FILE.BAF [OUTFILE]\n");
  EXPECT_EQ(inspect({"decompile", dir.path(), "X.BAF"}).err,
            "vexmoor-inspect: expected NAME.BCS, got [X.BAF]\n");
  // OBJECT.IDS lacks 8, which source cannot write but by a symbol.
  dir.write("override/ODD.BCS", std::string("SC\nCR\nCO\nTR\n16414 0 0 0 0 \"\" \"\" ") +
                                    "OB\n0 0 0 0 0 0 0 8 0 0 0 0 \"\"OB\nTR\nCO\nRS\nRS\nCR\nSC\n");
  Outcome odd = inspect({"decompile", dir.path(), "odd.bcs"});
  EXPECT_EQ(odd.status, 1);
  EXPECT_EQ(odd.err, "vexmoor-inspect: ODD.BCS: block 1: object identifier 8 has no symbol in "
                     "OBJECT.IDS that reads back as it\n");
}

TEST_F(ScriptVerbs, Dialogue) {
  Outcome run = inspect({"dialogue", dir.path(), "talk.dlg"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "TALK: 2 states\n"
            "\nstate 0: ~Hello~ [GREET01]\n"
            "  trigger (#0): Global(\"x\",\"GLOBAL\",0)\n"
            "  reply 0: ~Bye~\n"
            "    trigger: True()\n"
            "    action: SetGlobal(\"x\",\"GLOBAL\",1)\n"
            "      Wait(1)\n"
            "    journal (solved): ~Hello~ [GREET01]\n"
            "    next: TALK state 1\n"
            "\nstate 1: <Invalid Strref 99>\n"
            "  reply 0: (no text)\n"
            "    next: end\n");
}

}  // namespace
}  // namespace vexmoor
