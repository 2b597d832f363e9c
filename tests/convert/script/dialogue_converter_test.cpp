// Dialogues converted through the dispatcher: texts, triggers, actions and
// links in place, and the saved Target dialogue read back.
#include "convert/script/dialogue_converter.h"

#include <gtest/gtest.h>

#include "dialogue/dialogue.h"
#include "inspect/inspect_outcome.h"
#include "support/script_fixture.h"
#include "support/test_env.h"

namespace vexmoor {
namespace {

using testing::inspect;

// Gives a reply that carries just its link; text, trigger, action and journal keep their defaults
// until the caller sets them, as talker() does with its first reply.
DialogueTransition link(const std::string& dialogue, int32_t state) {
  DialogueTransition t;
  t.next = DialogueLink{dialogue, state};
  return t;
}

Bytes dlg_bytes(const Dialogue& d) {
  testing::CapturedCommon c;
  return marshal_dlg(c.common, d);
}

// TALKER: state 0 speaks to the party, state 1 only has a broken reply.
Dialogue talker() {
  Dialogue d;
  d.name = "TALKER";
  DialogueState greeting;
  greeting.text = StrRef{1};
  // Single quotes and a missing line end are both accepted here: the saved trigger has double
  // quotes and ends in \r\n.
  greeting.trigger = "Global('Met','GLOBAL',0)";
  DialogueTransition ask = link("TALKER", 1);
  ask.text = StrRef{2};
  ask.journal = std::make_pair(JournalKind::Solved, StringValue(StrRef{3}));
  ask.trigger = "See([EVILCUTOFF])\r\nClicked(Myself)";
  ask.action = "SetGlobal(\"Met\",\"GLOBAL\",1)\r\n\r\nCreateItem(\"Sword\",1,0,0)";
  greeting.transitions = {ask, link("MISSING", 5), link("OTHER", 0)};
  DialogueState broken;
  broken.text = StrRef{0};
  // This reply has no link, so it ends the dialogue. Its trigger fails to parse and its action has
  // no Target counterpart: the first becomes empty text, the second a DisplayString.
  DialogueTransition bad;
  bad.trigger = "Unheard()";
  bad.action = "Dance()";
  broken.transitions = {bad};
  d.states = {greeting, broken};
  return d;
}

class DialogueConverterTest : public testing::ScriptRunTest {
 protected:
  // Parses the bytes found in the Target's override folder, so the checks see what was written to
  // disk and not an object left over in memory.
  Dialogue saved(const std::string& target_name) {
    return load_dlg(ctx.common, target_name, target_override(target_name + ".DLG"));
  }
};

TEST_F(DialogueConverterTest, TextsTriggersActionsAndLinksAreConverted) {
  describe_games();
  source.add_override("TALKER.DLG", dlg_bytes(talker()));
  Dialogue other;
  // Closes the cycle: TALKER leads to OTHER and OTHER to TALKER, so following links without
  // remembering the names already met would not end.
  other.states = {DialogueState{StrRef{1}, "", std::nullopt, {link("TALKER", 0)}}};
  source.add_override("OTHER.DLG", dlg_bytes(other));
  load_games();

  // Three dialogues are met from this one call, TALKER, MISSING and OTHER; the count of 3 takes in
  // the one that fails.
  EXPECT_EQ(ctx.convert_resource("TALKER", "DLG"), "_TALKER");
  // TALKER links to itself and OTHER links back to it: converted once.
  EXPECT_EQ(ctx.conversion_counts["DLG"], 3);
  EXPECT_EQ(saved("_OTHER").states.at(0).transitions.at(0).next, (DialogueLink{"_TALKER", 0}));

  Dialogue d = saved("_TALKER");
  ASSERT_EQ(d.states.size(), 2u);
  const DialogueState& greeting = d.states[0];
  EXPECT_EQ(greeting.text, StringValue(StrRef{2}));  // "Hello" is in the Target's table
  EXPECT_EQ(greeting.trigger, "Global(\"Met\",\"GLOBAL\",0)\r\n");
  ASSERT_EQ(greeting.transitions.size(), 3u);
  const DialogueTransition& ask = greeting.transitions[0];
  // Strings new to the Target are numbered in the order they are met: 3 for this reply's text, 4
  // for its journal entry and 5 for the line shown in place of Dance() in state 1. Converting the
  // fields in another order would shift the numbers checked below.
  EXPECT_EQ(ask.text, StringValue(StrRef{3}));
  EXPECT_EQ(new_string_text(3), "Farewell");
  ASSERT_TRUE(ask.journal);
  EXPECT_EQ(ask.journal->first, JournalKind::Solved);
  EXPECT_EQ(ask.journal->second, StringValue(StrRef{4}));
  EXPECT_EQ(new_string_text(4), "Quest begun");
  EXPECT_EQ(ask.trigger, "See([EVILCUTOFF])\r\n");
  EXPECT_EQ(ask.action, "SetGlobal(\"Met\",\"GLOBAL\",1)\r\nCreateItem(\"_SWORD\",1,0,0)\r\n");
  EXPECT_EQ(ask.next, (DialogueLink{"_TALKER", 1}));
  // MISSING fails to convert: that reply ends the dialogue, the others keep their links.
  EXPECT_FALSE(greeting.transitions[1].next);
  EXPECT_EQ(greeting.transitions[2].next, (DialogueLink{"_OTHER", 0}));

  const DialogueState& broken = d.states[1];
  EXPECT_EQ(broken.trigger, "");
  const DialogueTransition& bad = broken.transitions.at(0);
  EXPECT_EQ(bad.trigger, "");
  EXPECT_EQ(bad.action, "DisplayString(Player1,5)\r\n");
  // A trigger that cannot be parsed costs the reply its condition but not the dialogue its
  // conversion; the line names state 1, counted from 0.
  EXPECT_EQ(new_reports("DLG"),
            " MISSING: resource not found in source: resource [MISSING.DLG] not found\n"
            "[TALKER.DLG state 1] PARSE TRIGGER ~Unheard()~ : [Unheard] not found in "
            "TRIGGER.IDS\n");
  // Both name the dialogue and the state.
  EXPECT_EQ(new_reports("ACTION"), "MUST SIMULATE Dance (TALKER.DLG state 1)\n");
  EXPECT_EQ(new_reports("TRIGGER"), "CLOSE Clicked (TALKER.DLG state 0)\n");
  EXPECT_NE(console.str().find("[" + (dir / "bg2/override/_TALKER.DLG") + "] saved\n"),
            std::string::npos);

  testing::Outcome listing = inspect({"dialogue", dir / "bg2", "_TALKER.DLG"});
  EXPECT_EQ(listing.status, 0) << listing.err;
  EXPECT_NE(listing.out.find("next: _TALKER state 1"), std::string::npos) << listing.out;
}

TEST_F(DialogueConverterTest, LinkToADialogueThatConvertsToNoneEndsTheDialogue) {
  describe_games();
  Dialogue d;
  d.states = {DialogueState{StrRef{1}, "", std::nullopt, {link("BAD", 2), link("GONE", 0)}}};
  source.add_override("ASKER.DLG", dlg_bytes(d));
  load_games();
  // A rule may also send a dialogue to None.
  ctx.rules.rule_table.replace_rule("GONE", "DLG", "None");
  // Wraps the real converter so that BAD throws while ASKER still goes through convert_dialogue.
  // The Failure stays inside the link's conversion and does not reach the ASKER call below.
  ctx.dispatcher.set_converter("DLG", [](ConvertContext& run, const std::string& target_name,
                                         const std::string& source_name) {
    if (source_name == "BAD") throw Failure("broken dialogue");
    convert_dialogue(run, target_name, source_name);
  });
  EXPECT_EQ(ctx.convert_resource("ASKER", "DLG"), "_ASKER");
  const Dialogue converted = saved("_ASKER");
  ASSERT_EQ(converted.states.at(0).transitions.size(), 2u);
  EXPECT_FALSE(converted.states[0].transitions[0].next);
  EXPECT_FALSE(converted.states[0].transitions[1].next);
}

TEST_F(DialogueConverterTest, SourceThatIsNoDialogueGivesOneWithoutStates) {
  describe_games();
  source.add_override("ODD.DLG", "BAM V1  not a dialogue at all, but long enough for a header");
  load_games();
  EXPECT_EQ(ctx.convert_resource("ODD", "DLG"), "_ODD");
  std::string bytes = target_override("_ODD.DLG");
  // A header and nothing after it: a Source with another signature still gives a dialogue file
  // that load_dlg reads back, with no states.
  EXPECT_EQ(bytes.size(), kDlgHeaderSize);
  EXPECT_EQ(bytes.substr(0, 8), "DLG V1.0");
  EXPECT_TRUE(saved("_ODD").states.empty());
}

}  // namespace
}  // namespace vexmoor
