/*
 * Compares source text printed from compiled script values with exact expected strings. Each test
 * builds objects, triggers, actions or a script in memory, prints them against a FakeScriptGame
 * that supplies the identifier tables, and checks the text, or the failure message where nothing
 * fitting can be written. Between them the tests fix which symbol or signature is chosen, how
 * stored strings are split into arguments, and what the optional comments say. They also hold the
 * printer to leaving the caller's text alone when it fails.
 */
#include "scripts/baf_printer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "common/error.h"
#include "common/format.h"
#include "gamefiles/not_found.h"
#include "scripts/fake_script_game.h"
#include "support/failure_text.h"
#include "support/test_env.h"

namespace vexmoor {
namespace {

using testing::CapturedCommon;
using testing::failure_text;
using testing::FakeScriptGame;

// Every call prints into a fresh string, so a result holds that call's text alone. The game and
// the captured console live as long as the Printer, so parsed tables and reported messages carry
// over from one call to the next.
struct Printer {
  explicit Printer(bool has_subrace = false) : game(c.common.out, c.common.parse, has_subrace) {}
  std::string object(const ObjectSpec& o) { return object_source(game, o); }
  std::string triggers(const std::vector<Trigger>& t, bool comments = false) {
    std::string out;
    print_baf(game, out, t, comments);
    return out;
  }
  std::string actions(const std::vector<Action>& a, bool comments = false,
                      const StrrefPrinter* strrefs = nullptr) {
    std::string out;
    print_baf(game, out, a, comments, strrefs);
    return out;
  }
  // Must stay ahead of game: members are built in declaration order, and game's constructor takes
  // references into c.
  CapturedCommon c;
  FakeScriptGame game;
};

Trigger trig(int32_t id, int32_t int1 = 0, bool negated = false) {
  Trigger t;
  t.id = id;
  t.int1 = int1;
  t.negated = negated;
  return t;
}

Action act(int32_t id) {
  Action a;
  a.id = id;
  return a;
}

// Starts from a default object and lets the caller set only the fields that matter, so that a case
// fits in one expression.
ObjectSpec with(std::function<void(ObjectSpec&)> set) {
  ObjectSpec o;
  set(o);
  return o;
}

TEST(BafPrinter, Objects) {
  Printer p;
  EXPECT_EQ(p.object({}), "[ANYONE]");
  EXPECT_EQ(p.object(with([](ObjectSpec& o) { o.ea = 2; })), "[PC]");
  // Race is the third place in the brackets, so the two unset places before it are written as 0,
  // while unset places after the last one in use are dropped.
  EXPECT_EQ(p.object(with([](ObjectSpec& o) { o.race = 2; })), "[0.0.ELF]");
  EXPECT_EQ(p.object(with([](ObjectSpec& o) { o.ea = 2; o.class_ = 2; o.subrace = 7; })),
            "[PC.0.0.FIGHTER]");
  EXPECT_EQ(p.object(with([](ObjectSpec& o) { o.ea = 77; })), "[77]");
  EXPECT_EQ(p.object(with([](ObjectSpec& o) { o.name = "Imoen"; })), "\"Imoen\"");
  // A specifier takes precedence over a name: with both set, the name is not printed.
  EXPECT_EQ(p.object(with([](ObjectSpec& o) { o.name = "Imoen"; o.ea = 2; })), "[PC]");
  EXPECT_EQ(p.object(with([](ObjectSpec& o) { o.identifiers = {1, 2, 0, 0, 0}; })),
            "LastAttackerOf(Myself)");
  // Identifiers are stored innermost first: 21 is Player1, 2 wraps it as LastAttackerOf and 14
  // wraps that as NearestEnemyOf. The zeros print nothing.
  EXPECT_EQ(p.object(with([](ObjectSpec& o) { o.identifiers = {21, 2, 14, 0, 0}; })),
            "NearestEnemyOf(LastAttackerOf(Player1))");
  // With identifiers present, a name or specifier becomes the argument of the innermost call
  // instead of being dropped.
  EXPECT_EQ(p.object(with([](ObjectSpec& o) { o.identifiers = {2}; o.name = "Imoen"; })),
            "LastAttackerOf(\"Imoen\")");
  EXPECT_EQ(p.object(with([](ObjectSpec& o) { o.identifiers = {14}; o.ea = 255; })),
            "NearestEnemyOf([ENEMY])");
  // Rect and extras are never printed.
  EXPECT_EQ(p.object(with([](ObjectSpec& o) { o.rect = {1, 2, 3, 4}; o.extra1 = 5; })),
            "[ANYONE]");

  // The subrace comes last, and only a game with subraces writes it.
  Printer subrace(true);
  // All eight places are needed to reach the subrace: ea, general, race, class, then three zeros
  // for specific, gender and alignment.
  EXPECT_EQ(subrace.object(with([](ObjectSpec& o) { o.ea = 2; o.subrace = 7; o.class_ = 2; })),
            "[PC.0.0.FIGHTER.0.0.0.DROW]");
  EXPECT_EQ(subrace.object(with([](ObjectSpec& o) { o.subrace = 7; })), "[0.0.0.0.0.0.0.DROW]");
  EXPECT_EQ(p.object(with([](ObjectSpec& o) { o.subrace = 7; })), "[ANYONE]");
}

// A value is printed by a symbol only where the source reader takes that
// symbol back to the same value: otherwise as its number, which integer
// arguments and brackets take as it is. An OBJECT function has no such
// form and fails.
TEST(BafPrinter, ValuesArePrintedSoThatTheyReadBack) {
  CapturedCommon c;
  std::map<std::string, std::string> ids = testing::standard_ids();
  // Apart from 3 and 9, each entry has a symbol that cannot stand in brackets: 2 loses PC to the
  // later entry 3, and the others hold a blank, a leading underscore, a reserved word or a dot.
  ids["EA"] =
      "IDS V1.0\n2 PC\n3 PC\n4 Foo Bar\n5 _UNDER\n6 END\n7 anyone\n8 x.y\n9 GOOD_ONE\n";
  ids["OBJECT"] = "IDS V1.0\n1 Myself\n2 LastAttackerOf\n3 Myself\n4 Odd Name\n5 ANYONE\n";
  FakeScriptGame game(c.common.out, c.common.parse, false, ids);
  const std::pair<int32_t, const char*> specifiers[] = {
      {2, "[2]"},  // its symbol reads back as 3
      {3, "[PC]"}, {4, "[4]"}, {5, "[5]"}, {6, "[6]"}, {7, "[7]"}, {8, "[8]"},
      {9, "[GOOD_ONE]"}, {10, "[10]"},  // not in the file
  };
  for (const auto& [ea, printed] : specifiers) {
    SCOPED_TRACE(ea);
    ObjectSpec o;
    o.ea = ea;
    EXPECT_EQ(object_source(game, o), printed);
    // The object stays empty and still prints as [ANYONE], although this EA table has no entry 0,
    // so that word does not depend on the table.
    Trigger t = trig(0x4031);  // Allegiance(O:Object*,I:Allegiance*EA)
    t.int1 = ea;
    // Strips the brackets to get the expected integer argument: "[PC]" has four characters, so two
    // are kept from index 1, giving PC.
    std::string as_integer = std::string(printed).substr(1, std::strlen(printed) - 2);
    if (ea == 7) as_integer = "anyone";  // ANYONE is a symbol as an argument
    std::string out;
    print_baf(game, out, std::vector<Trigger>{t}, false);
    EXPECT_EQ(out, "Allegiance([ANYONE]," + as_integer + ")\n");
  }

  ObjectSpec o;
  o.identifiers = {3, 2};
  EXPECT_EQ(object_source(game, o), "LastAttackerOf(Myself)");

  // The reader takes a name to its last entry: a call whose name another
  // entry took over is written under another name of its number, if any.
  ids["TRIGGER"] = "IDS V1.0\n0x4050 ClickedOn(O:Object*)\n0x4050 Clicked On(O:Object*)\n"
                   "0x4050 Clicked(O:Object*)\n0x4051 Clicked(S:Name*)\n"
                   "0x4060 Seen(O:Object*)\n0x4061 Seen(O:Object*,I:Style*ASTYLES)\n";
  FakeScriptGame overloaded(c.common.out, c.common.parse, false, ids);
  std::string out;
  // Of the three entries for 0x4050, Clicked now leads to 0x4051 and "Clicked On" holds a blank,
  // which leaves ClickedOn.
  print_baf(overloaded, out, std::vector<Trigger>{trig(0x4050)}, false);
  EXPECT_EQ(out, "ClickedOn([ANYONE])\n");
  // Seen is the only name of 0x4060, and its last entry belongs to 0x4061, so nothing can be
  // written that would read back as 0x4060.
  EXPECT_EQ(failure_text([&] { print_baf(overloaded, out, std::vector<Trigger>{trig(0x4060)},
                                         false); }),
            "trigger Seen (0x4060) has no name in TRIGGER.IDS that reads back as it");
  EXPECT_EQ(out, "ClickedOn([ANYONE])\n");
  // Each number fails for its own reason: 1 loses Myself to entry 3, 4 has a blank in its name, 5
  // is the word ANYONE, and 8 is not in the table.
  for (int32_t id : {1, 4, 5, 8}) {
    SCOPED_TRACE(id);
    o.identifiers = {id};
    EXPECT_EQ(failure_text([&] { object_source(game, o); }),
              format("object identifier %d has no symbol in OBJECT.IDS that reads back as it", id));
  }
}

TEST(BafPrinter, WholeScriptWithOrGroupsAndOverrides) {
  Printer p;
  Script s;
  ScriptBlock b;
  // The count 2 makes the next two triggers members of the group, indented one step further; the
  // fourth trigger is back at the outer level.
  Trigger or_trigger = trig(0x4089, 2);
  Trigger see = trig(0x401E);
  see.object.ea = 255;
  Trigger negated_true = trig(0x4000, 0, true);
  b.triggers = {or_trigger, see, negated_true, trig(0x4000)};
  Action attack = act(3);
  // An actor that is set wraps the action in ActionOverride; set_global leaves it empty and prints
  // bare.
  attack.actor.name = "Player2";
  attack.target.identifiers = {14};
  Action set_global = act(30);
  // One stored string holds both arguments: the first six characters are the area and the rest is
  // the name, so "GLOBALMet" prints as "Met","GLOBAL".
  set_global.string1 = "GLOBALMet";
  set_global.int1 = 1;
  b.responses = {{80, {attack, set_global}}, {20, {}}};
  // The second block is empty and must still print its IF, THEN and END, as the response without
  // actions above keeps its heading.
  s.blocks = {b, ScriptBlock{}};
  std::string out;
  print_baf(p.game, out, s, false);
  EXPECT_EQ(out,
            "IF\n"
            "  OR(2)\n"
            "    See([ENEMY])\n"
            "    !True()\n"
            "  True()\n"
            "THEN\n"
            "  RESPONSE #80\n"
            "    ActionOverride(\"Player2\",Attack(NearestEnemyOf))\n"
            "    SetGlobal(\"Met\",\"GLOBAL\",1)\n"
            "  RESPONSE #20\n"
            "END\n\n"
            "IF\nTHEN\nEND\n\n");
}

TEST(BafPrinter, ArgumentsFollowTheSignature) {
  Printer p;
  Trigger global = trig(0x400F, 3);
  global.string1 = "GLOBALMet";
  Trigger attacked = trig(0x0002, 2);
  Trigger attacked_unknown = trig(0x0002, 9);
  Trigger short_scope = trig(0x400F);
  // Four characters are too few for a six-character area followed by a name, so all of them go to
  // the area and the name prints empty.
  short_scope.string1 = "AR01";
  EXPECT_EQ(p.triggers({global, attacked, attacked_unknown, short_scope}),
            "Global(\"Met\",\"GLOBAL\",3)\n"
            "AttackedBy([ANYONE],RANGED)\n"
            "AttackedBy([ANYONE],9)\n"
            "Global(\"\",\"AR01\",0)\n");
  Action create = act(7);
  create.string1 = "OGRE";
  create.point = {100, -5};
  create.int1 = 4;
  // Two stored strings fill four string parameters, each being split into a name and an area.
  Action copy = act(202);
  copy.string1 = "GLOBALaaa";
  copy.string2 = "LOCALSbbb";
  EXPECT_EQ(p.actions({create, copy}),
            "CreateCreature(\"OGRE\",[100.-5],4)\n"
            "CopyGlobal(\"aaa\",\"GLOBAL\",\"bbb\",\"LOCALS\")\n");
  // Passed by pointer, this replaces the number of a StrRef parameter; without it the same action
  // prints the bare 12.
  StrrefPrinter strrefs = [](int32_t s) { return "~text " + std::to_string(s) + "~"; };
  Action display = act(41);
  display.int1 = 12;
  EXPECT_EQ(p.actions({display}, false, &strrefs), "DisplayString([ANYONE],~text 12~)\n");
  EXPECT_EQ(p.actions({display}), "DisplayString([ANYONE],12)\n");
  // A file named by a parameter but missing from the game prints the number.
  Action flag = act(251);
  flag.int1 = 1;
  EXPECT_EQ(p.actions({flag}), "SetFlag(1)\n");
  // Entry 250 takes an action as its argument (A:), which the printer cannot fill from the stored
  // action, so it fails rather than print a partial call.
  EXPECT_EQ(failure_text([&] { p.actions({act(250)}); }),
            "cannot find an argument of the right type");
}

TEST(BafPrinter, ChoosesTheEntryWhoseStringsFit) {
  Printer p;
  Trigger by_object = trig(0x4050);
  Trigger by_name = trig(0x4050);
  // Both entries share the number 0x4050, so the stored string decides: a filled string1 needs the
  // signature with an S: parameter, an empty one fits the object signature.
  by_name.string1 = "Door1";
  EXPECT_EQ(resolve_trigger(p.game, by_object).parameters[0].param_type, ArgType::Object);
  EXPECT_EQ(resolve_trigger(p.game, by_name).parameters[0].param_type, ArgType::String);
  EXPECT_EQ(failure_text<NotFound>([&] { resolve_trigger(p.game, trig(0x7777)); }),
            "Cannot resolve trigger 0x7777");
  EXPECT_THROW(resolve_action(p.game, act(-1)), NotFound);
  // Each failed lookup is also reported on the console before it throws, and an id of -1 is shown
  // as unsigned hex.
  EXPECT_EQ(p.c.console.str(), "Cannot resolve trigger 0x7777\nCannot resolve action 0xffffffff\n");

  // A print that fails on a later item leaves the caller's text as it was.
  std::string out = "kept\n";
  // The first item prints without trouble, so text already exists when the second fails; it must
  // not reach out.
  EXPECT_THROW(print_baf(p.game, out, std::vector<Trigger>{trig(0x4000), trig(0x7777)}, false),
               NotFound);
  EXPECT_THROW(print_baf(p.game, out, std::vector<Action>{act(3), act(-1)}, false), NotFound);
  Script script;
  // Blocks are counted from 1 in messages, so the failure in the second element is reported as
  // block 2.
  script.blocks = {{{trig(0x4000)}, {}}, {{trig(0x7777)}, {}}};
  EXPECT_EQ(failure_text([&] { print_baf(p.game, out, script, false); }),
            "block 2: Cannot resolve trigger 0x7777");
  EXPECT_EQ(out, "kept\n");
}

// Builds a zeroed resource that ends right after a four-byte little-endian number at offset. Only
// the low two bytes are written, so strref must lie between 0 and 65535.
Bytes resource_with_strref(size_t offset, int32_t strref) {
  Bytes b(offset + 4, '\0');
  b[offset] = static_cast<char>(strref & 0xFF);
  b[offset + 1] = static_cast<char>((strref >> 8) & 0xFF);
  return b;
}

TEST(BafPrinter, CommentsNameResourcesAndStrings) {
  Printer p;
  p.game.resources["OGRE.CRE"] = resource_with_strref(12, 5);
  p.game.resources["SWORD.ITM"] = resource_with_strref(12, 6);
  p.game.resources["BLESS.SPL"] = resource_with_strref(8, 7);
  // Ten bytes cannot hold the number at offset 12, so the comment falls back to the resource's
  // name.
  p.game.resources["SHORT.CRE"] = Bytes(10, '\0');
  p.game.strings = {{5, "Ogre"}, {6, "Sword"}, {7, "Bless"}, {12, "Hello"}};
  Trigger dead = trig(0x4040);
  dead.string1 = "OGRE";
  Trigger has = trig(0x4043);
  has.string1 = "SWORD";
  Trigger see = trig(0x401E);
  see.object.name = "SHORT";
  EXPECT_EQ(p.triggers({dead, has, see, trig(0x4000)}, true),
            "Dead(\"OGRE\")  // ~Ogre~\n"
            "HasItem(\"SWORD\",[ANYONE])  // ~Sword~\n"
            "See(\"SHORT\")  // SHORT\n"
            "True()\n");
  Action display = act(41);
  display.int1 = 12;
  Action create = act(7);
  create.string1 = "OGRE";
  Action item = act(82);
  item.string1 = "NOSUCH";
  Action mark = act(150);
  // The string is cut into groups of four: 1101 names CLERIC_BLESS, 9999 has no entry, and 0x10 is
  // refused although it would be 16 in hex, which SPELL does list.
  mark.string1 = "110199990x10";  // only four decimal digits name a spell
  EXPECT_EQ(p.actions({display, create, item, mark}, true),
            "DisplayString([ANYONE],12)  // ~Hello~\n"
            "CreateCreature(\"OGRE\",[0.0],0)  // ~Ogre~\n"
            "CreateItem(\"NOSUCH\",0,0,0)  // NOSUCH\n"
            "MarkSpellAndObject(\"110199990x10\",[ANYONE],0)\n      // CLERIC_BLESS\n      // ???"
            "\n      // ???\n");
}

}  // namespace
}  // namespace vexmoor
