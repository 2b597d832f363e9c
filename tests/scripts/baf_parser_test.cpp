/*
 * Parses script source against a fake game's identifier tables and compares the resulting triggers
 * and actions, flattened to short strings, with expected rows. Further tests send scripts in a
 * circle, from source to compiled text to source and back to compiled text, and require the
 * compiled text to come out unchanged. Bad input is judged by two channels, the thrown failure and
 * the captured console, since a mistake may reach one or both. Reports need a current file
 * context, so one is pushed before any parsing starts.
 */
#include "scripts/baf_parser.h"

#include <gtest/gtest.h>

#include "common/error.h"
#include "common/format.h"
#include "gamefiles/not_found.h"
#include "scripts/baf_lexer.h"
#include "scripts/baf_printer.h"
#include "scripts/bcs.h"
#include "scripts/fake_script_game.h"
#include "support/failure_text.h"
#include "support/test_env.h"

namespace vexmoor {
namespace {

using testing::CapturedCommon;
using testing::failure_text;
using testing::FakeScriptGame;

// Only what differs from the defaults: "ea=2 id=1,2 name=X".
std::string dump(const ObjectSpec& o) {
  // Each part ends in a space, so one pop_back at the end trims the whole text. The check for an
  // empty text has to come before it, as pop_back on an empty string is undefined.
  std::string t;
  // Zero counts as unset and is left out, so a row can't tell an explicit 0 from a missing value:
  // [ANYONE.0] and [] both give "-".
  auto field = [&](const char* n, int32_t v) {
    if (v) t += format("%s=%d ", n, v);
  };
  field("ea", o.ea);
  field("general", o.general);
  field("race", o.race);
  field("subrace", o.subrace);
  field("class", o.class_);
  field("specific", o.specific);
  field("gender", o.gender);
  field("align", o.alignment);
  // Printed in full as soon as one slot is set, because the slot a number sits in matters:
  // id=1,2,0,0,0 is not id=2,0,0,0,0.
  if (o.identifiers != std::array<int32_t, 5>{})
    t += format("id=%d,%d,%d,%d,%d ", o.identifiers[0], o.identifiers[1], o.identifiers[2],
                o.identifiers[3], o.identifiers[4]);
  if (!o.name.empty()) t += "name=" + o.name + " ";
  if (t.empty()) return "-";
  t.pop_back();
  return "{" + t + "}";
}

// The bar parts the two strings, so a text that lands in the wrong one shows: "s=GLOBALMet|"
// against "s=|GLOBALMet". !See([ENEMY]) becomes "!16414 i=0,0 s=| o={ea=255}".
std::string dump(const Trigger& t) {
  return format("%s%d i=%d,%d s=%s|%s o=%s", t.negated ? "!" : "", t.id, t.int1, t.int2,
                t.string1.c_str(), t.string2.c_str(), dump(t.object).c_str());
}

// The actor appears only when it is set, which tells an overridden action from a plain one. The
// targets are shown even when empty, as "-".
std::string dump(const Action& a) {
  std::string actor = object_is_set(a.actor) ? "actor=" + dump(a.actor) + " " : "";
  return format("%s%d t=%s t2=%s i=%d,%d,%d p=%d.%d s=%s|%s", actor.c_str(), a.id,
                dump(a.target).c_str(), dump(a.target2).c_str(), a.int1, a.int2, a.int3,
                a.point.x, a.point.y, a.string1.c_str(), a.string2.c_str());
}

// Holds everything one parse needs. Tests that check the console for each row make a new one per
// row, so that a report can't leak into the next.
struct Parser {
  explicit Parser(bool has_subrace = false) : game(c.common.out, c.common.parse, has_subrace) {
    c.common.parse.push_file_context("TEST.BAF");
  }
  // Every trigger ends its own line, so the compared text also fixes how many were read and in
  // what order.
  std::string triggers(std::string_view text) {
    std::string out;
    for (const Trigger& t : parse_baf_triggers(game, c.common.parse, text)) out += dump(t) + "\n";
    return out;
  }
  std::string actions(std::string_view text) {
    std::string out;
    for (const Action& a : parse_baf_actions(game, c.common.parse, text)) out += dump(a) + "\n";
    return out;
  }
  // Must stay declared before game: members are built in declaration order, and game's constructor
  // is handed c's output and parse stack.
  CapturedCommon c;
  FakeScriptGame game;
};

// Each row is valid text, so besides the parsed value the console has to stay empty.
TEST(BafParser, Triggers) {
  struct Row {
    const char* text;
    const char* expected;
  };
  // Nested object functions are stored innermost first: NearestEnemyOf(LastAttackerOf(Player1))
  // gives 21,2,14. Empty parentheses stand for Myself, so LastAttackerOf() gives 1,2. A quoted
  // name goes to the name field and takes no slot, leaving the 2 of LastAttackerOf("Imoen") in the
  // first one. Global joins its scope in front of the variable, giving GLOBALMet. An integer
  // argument takes its symbol bare, quoted or in brackets.
  const Row rows[] = {
      {"True()", "16384 i=0,0 s=| o=-\n"},
      {"!See([ENEMY])", "!16414 i=0,0 s=| o={ea=255}\n"},
      {"See(LastAttackerOf())", "16414 i=0,0 s=| o={id=1,2,0,0,0}\n"},
      {"See(LastAttackerOf(Myself))", "16414 i=0,0 s=| o={id=1,2,0,0,0}\n"},
      {"See(NearestEnemyOf(LastAttackerOf(Player1)))", "16414 i=0,0 s=| o={id=21,2,14,0,0}\n"},
      {"See(LastAttackerOf(\"Imoen\"))", "16414 i=0,0 s=| o={id=2,0,0,0,0 name=Imoen}\n"},
      {"See(\"Imoen\") see([]) SEE([ANYONE.0])", "16414 i=0,0 s=| o={name=Imoen}\n"
                                              "16414 i=0,0 s=| o=-\n16414 i=0,0 s=| o=-\n"},
      {"See([PC.0.0.FIGHTER])", "16414 i=0,0 s=| o={ea=2 class=2}\n"},
      {"See([2.0.0.5])", "16414 i=0,0 s=| o={ea=2 class=5}\n"},
      {"See([100.200])", "16414 i=0,0 s=| o={ea=100 general=200}\n"},
      {"Global(\"Met\",\"GLOBAL\",1)", "16399 i=1,0 s=GLOBALMet| o=-\n"},
      {"OR(2) True() True()", "16521 i=2,0 s=| o=-\n16384 i=0,0 s=| o=-\n16384 i=0,0 s=| o=-\n"},
      {"AttackedBy(Myself,RANGED)", "2 i=2,0 s=| o={id=1,0,0,0,0}\n"},
      {"AttackedBy(Myself,\"melee\")", "2 i=1,0 s=| o={id=1,0,0,0,0}\n"},
      {"AttackedBy(Myself,[RANGED])", "2 i=2,0 s=| o={id=1,0,0,0,0}\n"},
      // ANYONE, the printed form of EA 0, is a symbol of EA outside brackets too.
      {"Allegiance(Myself,ANYONE) Allegiance(Myself,anyone) Allegiance(Myself,ENEMY)",
       "16433 i=0,0 s=| o={id=1,0,0,0,0}\n16433 i=0,0 s=| o={id=1,0,0,0,0}\n"
       "16433 i=255,0 s=| o={id=1,0,0,0,0}\n"},
      {"AttackedBy(Myself,\"0x10\")", "2 i=16,0 s=| o={id=1,0,0,0,0}\n"},
      {"/* a /* nested */ comment */ True() // rest\n", "16384 i=0,0 s=| o=-\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    Parser p;
    EXPECT_EQ(p.triggers(row.text), row.expected);
    EXPECT_EQ(p.c.console.str(), "");
  }
}

TEST(BafParser, Actions) {
  struct Row {
    const char* text;
    const char* expected;
  };
  // Numbers wrap to 32 bits, so 4294967295 becomes -1, and a quoted word that is no number becomes
  // 0 without a report. The parameter's type decides what brackets mean: [100.200] is a point for
  // JumpToPoint, but ea and general for See. The closing parenthesis of ActionOverride may be left
  // out, while that of the call inside it may not. CopyGlobal joins each of its two scope and name
  // pairs into a string of its own.
  const Row rows[] = {
      {"SetGlobal(\"Met\",\"GLOBAL\",1)", "30 t=- t2=- i=1,0,0 p=0.0 s=GLOBALMet|\n"},
      {"Wait(0x10) Wait(-0x1) Wait(4294967295) Wait(-3)",
       "63 t=- t2=- i=16,0,0 p=0.0 s=|\n63 t=- t2=- i=-1,0,0 p=0.0 s=|\n"
       "63 t=- t2=- i=-1,0,0 p=0.0 s=|\n63 t=- t2=- i=-3,0,0 p=0.0 s=|\n"},
      {"Wait(\"5\") Wait(\"abc\")",
       "63 t=- t2=- i=5,0,0 p=0.0 s=|\n63 t=- t2=- i=0,0,0 p=0.0 s=|\n"},
      {"JumpToPoint([100.200])", "44 t=- t2=- i=0,0,0 p=100.200 s=|\n"},
      {"CreateCreature(\"OGRE\",[5.-6],2)", "7 t=- t2=- i=2,0,0 p=5.-6 s=OGRE|\n"},
      {"CopyGlobal(\"a\",\"GLOBAL\",\"b\",\"LOCALS\")",
       "202 t=- t2=- i=0,0,0 p=0.0 s=GLOBALa|LOCALSb\n"},
      {"ActionOverride(Player2,Attack(NearestEnemyOf(Myself)))",
       "actor={id=22,0,0,0,0} 3 t={id=1,14,0,0,0} t2=- i=0,0,0 p=0.0 s=|\n"},
      {"ActionOverride(Player2,Attack(NearestEnemyOf(Myself))",
       "actor={id=22,0,0,0,0} 3 t={id=1,14,0,0,0} t2=- i=0,0,0 p=0.0 s=|\n"},
      {"actionoverride(\"Imoen\",NoAction()) NoAction()",
       "actor={name=Imoen} 0 t=- t2=- i=0,0,0 p=0.0 s=|\n0 t=- t2=- i=0,0,0 p=0.0 s=|\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    Parser p;
    EXPECT_EQ(p.actions(row.text), row.expected);
    EXPECT_EQ(p.c.console.str(), "");
  }
}

// The fourth position is the class in every game; a game with subraces has
// an eighth, the subrace.
TEST(BafParser, BracketPositionsFollowTheGame) {
  // FIGHTER is looked up in the fourth position and DROW, 7, in the eighth; the zeros between them
  // only hold the places.
  Parser subrace(true);
  EXPECT_EQ(subrace.triggers("See([2.0.0.5]) See([PC.0.0.FIGHTER.0.0.0.DROW])"),
            "16414 i=0,0 s=| o={ea=2 class=5}\n16414 i=0,0 s=| o={ea=2 subrace=7 class=2}\n");
  Parser plain;
  EXPECT_EQ(plain.triggers("See([2.0.0.5])"), "16414 i=0,0 s=| o={ea=2 class=5}\n");
  // The value 7 is a plain number and needs no lookup, so what fails is the position itself.
  EXPECT_EQ(failure_text([&] { plain.triggers("See([0.0.0.0.0.0.0.7])"); }),
            "assign to unknown bracket position");
}

// Keywords match in any case, a new RESPONSE ends the one before it, and a block may have no
// responses, or a response no actions.
TEST(BafParser, WholeScripts) {
  Parser p;
  Script s = parse_baf_script(p.game, p.c.common.parse,
                              "if True() then response #80 Wait(1) RESPONSE #20 END\n"
                              "IF !True() THEN END");
  // The sizes are asserted, not just expected, because the lines below index into these vectors.
  ASSERT_EQ(s.blocks.size(), 2u);
  ASSERT_EQ(s.blocks[0].responses.size(), 2u);
  EXPECT_EQ(s.blocks[0].responses[0].weight, 80);
  EXPECT_EQ(s.blocks[0].responses[0].actions.size(), 1u);
  EXPECT_TRUE(s.blocks[0].responses[1].actions.empty());
  EXPECT_TRUE(s.blocks[1].triggers[0].negated);
  // A text of blanks and comments is an empty script, not a syntax error.
  EXPECT_TRUE(parse_baf_script(p.game, p.c.common.parse, " // nothing\n").blocks.empty());
}

// Compiled, decompiled and compiled again: the same compiled text.
TEST(BafParser, CompileDecompileCompileIsStable) {
  const char* source =
      "IF\n  OR(2)\n    See(NearestEnemyOf(LastAttackerOf(Player1)))\n    !Global(\"Met\",\"AR0100\",3)\n"
      "  AttackedBy([PC.0.0.FIGHTER],MELEE)\n  See(LastAttackerOf(\"Imoen\"))\n"
      "  Allegiance(Myself,ANYONE)\n"
      "THEN\n  RESPONSE #70\n    ActionOverride(Player2,Attack([ENEMY.HUMANOID.ELF]))\n"
      "    CreateCreature(\"OGRE\",[10.20],3)\n    CopyGlobal(\"a\",\"GLOBAL\",\"b\",\"LOCALS\")\n"
      "  RESPONSE #30\n    Wait(2)\nEND\n\n";
  for (bool has_subrace : {false, true}) {
    SCOPED_TRACE(has_subrace);
    Parser p(has_subrace);
    std::string first = print_bcs(has_subrace, parse_baf_script(p.game, p.c.common.parse, source));
    // The printer gets the script read back from compiled text, not the one parsed from source, so
    // anything the compiled form drops would show up in the comparisons.
    Script read = parse_bcs(p.c.common.parse, first);
    std::string decompiled;
    print_baf(p.game, decompiled, read, false);
    // For a game with subraces only the compiled text has to be stable; the exact source form is
    // not checked.
    if (!has_subrace) {
      EXPECT_EQ(decompiled, source);
    }
    EXPECT_EQ(print_bcs(has_subrace, parse_baf_script(p.game, p.c.common.parse, decompiled)), first);
  }
}

// The compiled text read, printed as source, read back and compiled again.
struct RoundTrip {
  // The work is done in the constructor, so a script with no source form throws while the object
  // is being built; tests of refusals wrap the construction itself.
  explicit RoundTrip(Parser& p, const std::string& compiled) {
    Script read = parse_bcs(p.c.common.parse, compiled);
    print_baf(p.game, source, read, false);
    recompiled = print_bcs(p.game.has_subrace(),
                           parse_baf_script(p.game, p.c.common.parse, source));
  }
  std::string source;
  std::string recompiled;
};

// An object with nothing set, in the form of a game with subraces: thirteen numbers, a bracketed
// group and a name. Spacing counts, as the recompiled text is compared byte for byte.
const char* const kSubraceEmpty = "OB\n0 0 0 0 0 0 0 0 0 0 0 0 0 [-1.-1.-1.-1] \"\" 0 0 OB\n";

// Games with subraces: the class is the fourth number and the subrace the
// eighth, and source names each from its own file. An override performer
// with only its subrace set is still one.
TEST(BafParser, SubraceGameObjectsKeepClassAndSubraceThroughSource) {
  // The trigger's object has 2 in its first and fourth numbers and 7 in its eighth, which print as
  // PC, FIGHTER and DROW. The action's three objects are performer, target and second target; only
  // the performer has a value, 1 in the subrace place.
  const std::string compiled =
      std::string("SC\nCR\nCO\nTR\n16414 0 0 0 0 \"\" \"\" ") +
      "OB\n2 0 0 2 0 0 0 7 0 0 0 0 0 [-1.-1.-1.-1] \"\" 0 0 OB\nTR\nCO\nRS\nRE\n100AC\n3" +
      "OB\n0 0 0 0 0 0 0 1 0 0 0 0 0 [-1.-1.-1.-1] \"\" 0 0 OB\n" + kSubraceEmpty +
      kSubraceEmpty + "0 0 0 0 0\"\" \"\" AC\nRE\nRS\nCR\nSC\n";
  Parser p(true);
  RoundTrip trip(p, compiled);
  // The subrace 1 prints as a number with zeros holding the seven places before it, while the
  // wholly empty target prints as [ANYONE].
  EXPECT_EQ(trip.source,
            "IF\n  See([PC.0.0.FIGHTER.0.0.0.DROW])\nTHEN\n  RESPONSE #100\n"
            "    ActionOverride([0.0.0.0.0.0.0.1],Attack([ANYONE]))\nEND\n\n");
  EXPECT_EQ(trip.recompiled, compiled);
  EXPECT_EQ(p.c.console.str(), "");
}

// Values their identifier files lack print as numbers that read back to the
// same bytes; an OBJECT function the file lacks has no source form, and the
// print names the block and the number.
TEST(BafParser, CompiledValuesTheFilesLackReadBackFromSource) {
  // In a game without subraces an object has twelve numbers and no bracketed group, and its eighth
  // number is the first identifier, not the subrace.
  const char* empty = "OB\n0 0 0 0 0 0 0 0 0 0 0 0 \"\"OB\n";
  // Builds one block with a See trigger on the given object and a ForceSpell on an object whose
  // first identifier is 1, printed as Myself. The spell number goes in as the action's first
  // integer.
  auto script = [&](const std::string& trigger_object, int32_t spell) {
    return std::string("SC\nCR\nCO\nTR\n16414 0 0 0 0 \"\" \"\" ") + trigger_object +
           "TR\nCO\nRS\nRE\n100AC\n113" + empty + "OB\n0 0 0 0 0 0 0 1 0 0 0 0 \"\"OB\n" + empty +
           std::to_string(spell) + " 0 0 0 0\"\" \"\" AC\nRE\nRS\nCR\nSC\n";
  };
  // The eighth number, 14, becomes NearestEnemyOf around the bracket, and the bracket stops at its
  // last value that isn't zero, the 5 in sixth place. Spell 9999 has no symbol and stays a number.
  const std::string compiled = script("OB\n77 0 9 0 0 5 0 14 0 0 0 0 \"\"OB\n", 9999);
  Parser p;
  RoundTrip trip(p, compiled);
  EXPECT_EQ(trip.source, "IF\n  See(NearestEnemyOf([77.0.9.0.0.5]))\nTHEN\n  RESPONSE #100\n"
                         "    ForceSpell(Myself,9999)\nEND\n\n");
  EXPECT_EQ(trip.recompiled, compiled);

  // Identifier 8 is tried alone and around a set EA, since both ways of printing it have to be
  // refused.
  for (const char* object : {"OB\n0 0 0 0 0 0 0 8 0 0 0 0 \"\"OB\n",
                             "OB\n255 0 0 0 0 0 0 8 0 0 0 0 \"\"OB\n"}) {
    SCOPED_TRACE(object);
    EXPECT_EQ(failure_text([&] { RoundTrip(p, script(object, 1)); }),
              "block 1: object identifier 8 has no symbol in OBJECT.IDS that reads back as it");
  }
}

// Entries of one number told apart by their strings: a record whose strings
// fit none of them (here a text only in the second string, which the string
// form does not take) would print a call that reads back as the other entry.
TEST(BafParser, StringsThatFitNoEntryOfTheirNumberAreRefused) {
  // The quotes are part of this text because it is pasted into the record as a complete string
  // field.
  const std::string junk =
      "\"\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff"
      "\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff"
      "\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\"";
  // Takes both string fields, already quoted. 16464 is the 0x4050 of the message. The object's
  // identifier 8 has no symbol, as the test above shows, yet the string form can still be printed
  // because it shows no object.
  auto clicked = [](const std::string& strings) {
    return "SC\nCR\nCO\nTR\n16464 0 " + strings +
           " OB\n0 0 0 0 0 0 0 8 0 0 0 0 \"\"OB\nTR\nCO\nRS\nRS\nCR\nSC\n";
  };
  for (bool has_subrace : {false, true}) {
    SCOPED_TRACE(has_subrace);
    Parser p(has_subrace);
    EXPECT_EQ(failure_text([&] { RoundTrip(p, clicked("\"\" " + junk)); }),
              "block 1: trigger Clicked (0x4050) holds strings that read back as another trigger");
    // With the name in the first string the second is left out, and the
    // call reads back as the same entry.
    RoundTrip trip(p, clicked("\"Door1\" " + junk));
    // Only the source is compared: the second string and the object are missing from it, so they
    // can't come back on recompiling.
    EXPECT_EQ(trip.source, "IF\n  Clicked(\"Door1\")\nTHEN\nEND\n\n");
  }
}

TEST(BafParser, RecoverableMistakesAreReported) {
  struct Row {
    const char* text;
    const char* expected;
    const char* report;
  };
  // Recovery keeps what was read: missing arguments stay at their defaults, so SetGlobal("Met")
  // has no scope in its string, and surplus ones are dropped. A bare word is taken as a string,
  // and an unknown spell symbol becomes 0.
  const Row rows[] = {
      {"SetGlobal(\"Met\")", "30 t=- t2=- i=0,0,0 p=0.0 s=Met|\n",
       "Not enough arguments to [SetGlobal]. Recovering."},
      {"Wait(1,2)", "63 t=- t2=- i=1,0,0 p=0.0 s=|\n", "Too many arguments to [Wait]. Recovering."},
      {"CreateCreature(OGRE,[1.2],0)", "7 t=- t2=- i=0,0,0 p=1.2 s=OGRE|\n",
       "Type mismatch in \"NewObject\" argument of [CreateCreature].\n\tExpecting type \"string\". "
       "Recovering."},
      {"ForceSpell(Myself,NOSUCH)", "113 t={id=1,0,0,0,0} t2=- i=0,0,0 p=0.0 s=|\n",
       "[ForceSpell] argument [NOSUCH] not found in [Spell.IDS]"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    Parser p;
    EXPECT_EQ(p.actions(row.text), row.expected);
    std::string console = p.c.console.str();
    // Skips the position heading, which ends at the first tab; later tabs belong to the message
    // and are kept. With no tab at all, npos + 1 wraps to 0 and the whole console is compared, so
    // the row fails visibly.
    EXPECT_EQ(console.substr(console.find('\t') + 1), std::string(row.report) + "\n");
  }
  // The one check of the full heading. The surplus argument is reported at the closing
  // parenthesis, the fourth character of the second line, not at the 2.
  Parser p;
  p.actions("Wait(1,\n  2)");
  EXPECT_EQ(p.c.console.str(),
            "\n[TEST.BAF] PARSE ERROR at line 2 column 4-4\nNear Text: )\n"
            "\tToo many arguments to [Wait]. Recovering.\n");
}

TEST(BafParser, FatalMistakes) {
  struct Row {
    const char* text;
    const char* message;
    // Whether the console also got a report. The failure is thrown in either case.
    bool reported;
  };
  // An object has five identifier slots, so the six nested Myself calls run out of them. In the
  // bracket rows a number in the eighth position fails on the position, while the word X fails
  // earlier, for want of a file to look it up in; that message counts from zero and calls it the
  // 7th.
  const Row rows[] = {
      {"Nope()", "[Nope] not found in ACTION.IDS", true},
      {"Wait(Myself)",
       "Type mismatch in \"Time\" argument of [Wait].\n\tExpecting type \"integer\".", true},
      {"Wait([1.2])", "Type mismatch in \"Time\" argument of [Wait].\n\tExpecting type \"integer\".",
       true},
      {"JumpToPoint([1])",
       "Type mismatch in \"Target\" argument of [JumpToPoint].\n\tExpecting type \"point\".", true},
      {"Attack(3)", "Type mismatch in \"Target\" argument of [Attack].\n\tExpecting type \"object\".",
       true},
      {"Perform(Wait(1))",
       "Type mismatch in \"Action\" argument of [Perform].\n\tExpecting type \"action\".", true},
      {"Attack([NOBODY])", "unknown object EA specifier [NOBODY]", true},
      {"Attack(LastAttackerOf(3))",
       "expecting compound object specifier or [bracket.object.specifier], got integer 3", true},
      {"DisplayString(Myself,~Hello~)", "unable to resolve TLK string ~Hello~", true},
      {"DisplayString(Myself,~Hello~ [SND] ~Hallo~)", "unable to resolve TLK string ~Hello~", true},
      {"DisplayString(Myself,@12)", "unable to resolve translation string @12", true},
      {"Wait(1) /* open /* */", "unterminated comment", true},
      {"Attack(Nobody)", "[Nobody] not found in OBJECT.IDS", false},
      {"Attack(Myself(Myself(Myself(Myself(Myself(Myself()))))))",
       "assign to unknown compound position", false},
      {"Attack([1.2.3.4.5.6.7.8])", "assign to unknown bracket position", false},
      {"Attack([1.2.3.4.5.6.7.X])", "Don't know what to do with the 7th specifier", false},
      {"Wait(1);", "invalid character [;]", false},
      {"Wait(1", "syntax error at line 1: expected ')', found the end of the text", false},
      {"Wait", "syntax error at line 1: expected '(', found the end of the text", false},
      {"Wait(%)", "invalid character [%]", false},
      {"Wait(\"open)", "invalid character [\"]", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    Parser p;
    EXPECT_EQ(failure_text([&] { p.actions(row.text); }), row.message);
    // Checks only that something was or wasn't printed; the printed text itself is covered by the
    // recoverable rows.
    EXPECT_EQ(p.c.console.str().empty(), !row.reported) << p.c.console.str();
  }
  Parser p;
  EXPECT_THROW(p.triggers("True"), SyntaxFailure);
  EXPECT_THROW(p.triggers("Nope()"), SyntaxFailure);
  // A trigger list parsed on its own has to reach the end of the text, so a keyword after it is an
  // error.
  EXPECT_THROW(p.triggers("True() THEN"), SyntaxFailure);
  // Words may contain #, so RESPONSE#1 is a single symbol and not the keyword followed by a
  // weight.
  EXPECT_THROW(parse_baf_script(p.game, p.c.common.parse, "IF True() THEN RESPONSE#1 END"),
               SyntaxFailure);
  EXPECT_THROW(parse_baf_script(p.game, p.c.common.parse, "IF True() THEN"), SyntaxFailure);
}

TEST(BafParser, WordsAndNumbers) {
  // "x-y" and "A#1" are single words; 0x1F is 0x1 then the word F.
  std::map<std::string, std::string> ids = testing::standard_ids();
  // Added to the standard tables before the game is built from them. Say takes an integer and an
  // object, which lets the odd words be looked up as objects.
  ids["ACTION"] += "400 Say(I:Value*,O:Who*)\n";
  ids["OBJECT"] += "30 x-y\n31 A#1\n32 F\n";
  CapturedCommon c;
  c.common.parse.push_file_context("T");
  FakeScriptGame game(c.common.out, c.common.parse, false, ids);
  std::vector<Action> a = parse_baf_actions(game, c.common.parse, "Say(1,x-y) Say(2,A#1)");
  ASSERT_EQ(a.size(), 2u);
  // 30 can only come out if x-y was looked up whole; split at the dash it would not match the
  // entry.
  EXPECT_EQ(a[0].target.identifiers[0], 30);
  EXPECT_EQ(a[1].target.identifiers[0], 31);
  BafLexer lexer(c.common.parse, "0x1F 0x -7 x");
  std::string tokens;
  // The number is printed for words too, to show that it is 0 there: the x after -7 must not carry
  // the -7 along.
  for (BafLexeme t = lexer.next(); t.kind != BafToken::End; t = lexer.next())
    tokens += format("%d:%s:%d ", static_cast<int>(t.kind), std::string(t.text).c_str(), t.number);
  // Token kinds are written from the enum, so reordering it doesn't break the test. The bare 0x is
  // the number 0 followed by the word x.
  EXPECT_EQ(tokens, format("%d:0x1:1 %d:F:0 %d:0:0 %d:x:0 %d:-7:-7 %d:x:0 ", int(BafToken::Number),
                           int(BafToken::Symbol), int(BafToken::Number), int(BafToken::Symbol),
                           int(BafToken::Number), int(BafToken::Symbol)));
}

// The calls are never closed, but the limit is hit long before the end of the text, so the error
// is about depth and not a missing parenthesis.
TEST(BafParser, NestingIsBounded) {
  Parser p;
  std::string deep = "Attack(";
  for (int i = 0; i < 10000; ++i) deep += "Myself(";
  EXPECT_EQ(failure_text<SyntaxFailure>([&] { p.actions(deep); }),
            "calls nested more than 64 deep");
  // ActionOverride nests actions rather than objects, so its depth needs a bound of its own; here
  // only the kind of failure is checked.
  std::string overrides;
  for (int i = 0; i < 10000; ++i) overrides += "ActionOverride(Myself,";
  EXPECT_THROW(p.actions(overrides + "NoAction()"), SyntaxFailure);
}

TEST(BafParser, EveryCutOrCorruptedCopyParsesOrFailsCleanly) {
  const std::string source =
      "IF OR(2) See(NearestEnemyOf(Myself)) !Global(\"Met\",\"GLOBAL\",3) THEN RESPONSE #70 "
      "ActionOverride(Player2,Attack([ENEMY.HUMANOID])) /* c */ JumpToPoint([10.20]) END";
  // What was read compiles to text whose source form reads back to it.
  auto attempt = [](std::string_view text) {
    // A new parser for each copy keeps a failed parse from affecting the next.
    Parser p;
    std::string compiled;
    try {
      // Only this first parse may fail, and only with a Failure. Once a text has been accepted, an
      // exception from printing or reading it back escapes and fails the test.
      compiled = print_bcs(false, parse_baf_script(p.game, p.c.common.parse, text));
    } catch (const Failure&) {
      return;
    }
    std::string source;
    print_baf(p.game, source, parse_bcs(p.c.common.parse, compiled), false);
    EXPECT_EQ(print_bcs(false, parse_baf_script(p.game, p.c.common.parse, source)), compiled)
        << text;
  };
  // Runs from the empty text up to and including the whole source, so the uncut script is tried as
  // well.
  for (size_t n = 0; n <= source.size(); ++n) attempt(source.substr(0, n));
  for (size_t i = 0; i < source.size(); ++i) {
    // Four of these open a call, a string or a bracket that can swallow the text after it. The NUL
    // checks that the text is read by its length and not up to a terminator.
    for (char replacement : {'(', '"', '~', '[', '\0'}) {
      std::string copy = source;
      copy[i] = replacement;
      attempt(copy);
    }
  }
}

}  // namespace
}  // namespace vexmoor
