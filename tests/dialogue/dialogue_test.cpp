/*
 * Tests reading and writing of DLG dialogues against files laid out by hand, so that the expected
 * bytes do not depend on the writer under test. The reader turns table indices and flag bits into
 * texts, links and journal entries, and the writer turns them back into tables. Round trips
 * compare whole files, and console output shows which damage was reported. The last tests feed in
 * shared ranges, negative counts, cut files and flipped bits, which must neither fail nor use much
 * more memory than the file's size warrants.
 */
#include "dialogue/dialogue.h"

#include <gtest/gtest.h>

#include "common/bytes.h"
#include "common/error.h"
#include "support/failure_text.h"
#include "support/test_env.h"

namespace vexmoor {
namespace {

using testing::CapturedCommon;
using testing::failure_text;

// A DLG file laid out by hand: tables in any order the test wants.
struct DlgBytes {
  // A state owns the transitions from first to first + count - 1, and a trigger of -1 means it has
  // none.
  struct State {
    int32_t text;
    uint32_t first, count;
    int32_t trigger;
  };
  // The indices count only when their flag is set: 0x1 for the reply, 0x2 the trigger, 0x4 the
  // action, 0x10 the journal. With 0x8 the dialogue ends and there is no next state.
  struct Transition {
    uint32_t flags;
    int32_t reply = 0, journal = 0, trigger = 0, action = 0;
    std::string next = "";
    int32_t state = 0;
  };
  std::vector<State> states;
  std::vector<Transition> transitions;
  std::vector<std::string> state_triggers, transition_triggers, actions;
  uint32_t flags = 0;

  Bytes build() const {
    // Each table starts where the one before ends: a 52-byte header, 16 bytes a state, 32 a
    // transition, 8 a text entry. For sample() this gives 52, 116, 244, 260 and 268, with the
    // texts from 284.
    uint32_t so = 52, to = so + 16 * states.size(), sto = to + 32 * transitions.size();
    uint32_t tto = sto + 8 * state_triggers.size(), ao = tto + 8 * transition_triggers.size();
    uint32_t text_at = ao + 8 * actions.size();
    Bytes texts, b = "DLG V1.0";
    // The order of the header fields is fixed: eleven values of 4 bytes after the 8-byte signature
    // make up the 52 bytes.
    for (uint32_t v : {uint32_t(states.size()), so, uint32_t(transitions.size()), to, sto,
                       uint32_t(state_triggers.size()), tto,
                       uint32_t(transition_triggers.size()), ao, uint32_t(actions.size()), flags})
      b += le32(v);
    for (const State& s : states)
      b += le32(s.text) + le32(s.first) + le32(s.count) + le32(s.trigger);
    for (const Transition& t : transitions)
      b += le32(t.flags) + le32(t.reply) + le32(t.journal) + le32(t.trigger) + le32(t.action) +
           fit_text(t.next, 8) + le32(t.state);
    for (const auto* table : {&state_triggers, &transition_triggers, &actions})
      for (const std::string& text : *table) {
        // The offset is taken before the text is added, so it points at the text's first byte. The
        // texts have no terminator, hence the length beside it.
        b += le32(text_at + texts.size()) + le32(text.size());
        texts += text;
      }
    return b + texts;
  }
};

DlgBytes sample() {
  DlgBytes d;
  // State 3's trigger comes first in the table; state 2 has none.
  d.states = {{10, 0, 2, 1}, {11, 2, 1, -1}, {12, 3, 0, -1}, {13, 3, 1, 0}};
  d.transitions = {
      {0x1 | 0x2 | 0x4 | 0x10 | 0x40, 20, 30, 0, 0, "ABC", 2},
      {0x8 | 0x10 | 0x40 | 0x100 | 0x200, 0, 31},
      {0x8},
      {0x1 | 0x4 | 0x8 | 0x10 | 0x100, 21, 32, 0, 1},
  };
  d.state_triggers = {"Global(\"x\",\"GLOBAL\",3)", "True()"};
  d.transition_triggers = {"See(Player1)"};
  d.actions = {"SetGlobal(\"x\",\"GLOBAL\",1)\r\nWait(1)", "EscapeArea()"};
  d.flags = 1;
  return d;
}

TEST(Dlg, ReadsTheModel) {
  CapturedCommon c;
  DlgBytes file = sample();
  // The lower-case name has to come back as ABC.
  file.transitions[0].next = "abc";
  // The trigger flag is set but the index is -1. That reads as an empty trigger, and the console
  // check at the end shows that it gives no warning.
  file.transitions[2] = {0x2 | 0x8, 0, 0, -1};
  Dialogue d = load_dlg(c.common, "test", file.build());
  EXPECT_EQ(d.name, "TEST");
  EXPECT_EQ(d.flags, 0u);
  ASSERT_EQ(d.states.size(), 4u);
  EXPECT_EQ(d.states[0].text, StringValue(StrRef{10}));
  EXPECT_EQ(d.states[0].trigger, "True()");
  // The weight is the trigger's index in the file's table. It keeps that order for the writer,
  // here with state 3 before state 0.
  EXPECT_EQ(d.states[0].trigger_weight, 1);
  EXPECT_EQ(d.states[1].trigger, "");
  EXPECT_FALSE(d.states[1].trigger_weight);
  EXPECT_EQ(d.states[3].trigger_weight, 0);

  const DialogueTransition& a = d.states[0].transitions[0];
  // Bits that the reply, trigger, action, journal and link already express are taken out of the
  // flags.
  EXPECT_EQ(a.flags, 0u);
  EXPECT_EQ(a.text, StringValue(StrRef{20}));
  ASSERT_TRUE(a.journal);
  EXPECT_EQ(a.journal->first, JournalKind::Unsolved);
  EXPECT_EQ(a.journal->second, StringValue(StrRef{30}));
  EXPECT_EQ(a.trigger, "See(Player1)");
  EXPECT_EQ(a.action, "SetGlobal(\"x\",\"GLOBAL\",1)\r\nWait(1)");
  EXPECT_EQ(a.next, (DialogueLink{"ABC", 2}));

  const DialogueTransition& b = d.states[0].transitions[1];
  EXPECT_EQ(b.flags, 0x300u);  // 0x100 stays when 0x40 is set too
  // With both kind bits set, 0x40 decides the kind.
  EXPECT_EQ(b.journal->first, JournalKind::Unsolved);
  EXPECT_FALSE(b.next);
  EXPECT_FALSE(b.text);

  const DialogueTransition& empty_trigger = d.states[1].transitions[0];
  EXPECT_EQ(empty_trigger.trigger, "");
  EXPECT_EQ(d.states[3].transitions[0].journal->first, JournalKind::Solved);
  // The message uses the name as it was passed in, while the dialogue itself holds it in upper
  // case.
  EXPECT_EQ(c.console.str(), "[test.DLG] loaded\n");
}

TEST(Dlg, ReadThenWrittenGivesTheSameBytes) {
  CapturedCommon c;
  DlgBytes file = sample();
  Dialogue d = load_dlg(c.common, "test", file.build());
  file.flags = 0;  // the reader does not keep the header flags
  // Equal bytes need the same table order as build() and the state triggers sorted by weight; in
  // state order, True() would come first.
  EXPECT_EQ(marshal_dlg(c.common, d), file.build());
}

TEST(Dlg, JournalKindBitsWithoutAJournalSurviveRepeatedWrites) {
  CapturedCommon c;
  DlgBytes file;
  file.states = {{10, 0, 3, -1}};
  // 0x148: solved and unsolved bits on a transition that ends and has no
  // journal entry; the other two carry a journal.
  file.transitions = {{0x8 | 0x40 | 0x100}, {0x8 | 0x10 | 0x40}, {0x8 | 0x10 | 0x100}};
  Bytes bytes = file.build();
  // The second round reads what the first wrote, so a bit lost or added by one write would show.
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    Dialogue d = load_dlg(c.common, "test", bytes);
    ASSERT_EQ(d.states.size(), 1u);
    EXPECT_FALSE(d.states[0].transitions[0].journal);
    EXPECT_EQ(d.states[0].transitions[1].journal->first, JournalKind::Unsolved);
    EXPECT_EQ(d.states[0].transitions[2].journal->first, JournalKind::Solved);
    bytes = marshal_dlg(c.common, d);
    EXPECT_EQ(bytes, file.build());
  }
}

TEST(Dlg, WritingNormalisesTextsAndOrdersStateTriggers) {
  CapturedCommon c;
  Dialogue d;
  d.name = "X";
  d.flags = 7;
  // The states are listed out of weight order on purpose; the third value is the weight, and the
  // second state has none.
  DialogueState weighted_late{StrRef{1}, "B()", 5, {}};
  DialogueState unweighted{StrRef{2}, "C()", std::nullopt, {}};
  DialogueState weighted_early{StrRef{3}, "A()", 2, {}};
  DialogueState weighted_empty{StrRef{4}, "", 0, {}};
  DialogueTransition t;
  // The blanks between the calls become one line break, and the stray bracket after a space also
  // goes on a line of its own.
  t.action = "SetGlobal(\"x\",\"GLOBAL\",1) \n\tWait(1) )";
  t.journal = std::make_pair(JournalKind::Plain, StringValue(StrRef{9}));
  t.next = DialogueLink{"LONGNAME123", 4};
  unweighted.transitions = {t};
  d.states = {weighted_late, unweighted, weighted_early, weighted_empty};
  Bytes b = marshal_dlg(c.common, d);
  Dialogue back = load_dlg(c.common, "X", b);
  EXPECT_EQ(read_u32(b, 48), 7u);
  // Weights 2 and 5 come first in rising order and the trigger without a weight last. The empty
  // one takes no entry, although its weight of 0 is the lowest.
  EXPECT_EQ(read_u32(b, 28), 3u);
  // State-trigger indices: A() 0, B() 1, C() 2; none for the empty trigger.
  EXPECT_EQ(read_i32(b, 52 + 12), 1);
  EXPECT_EQ(read_i32(b, 52 + 16 + 12), 2);
  EXPECT_EQ(read_i32(b, 52 + 32 + 12), 0);
  EXPECT_EQ(read_i32(b, 52 + 48 + 12), -1);
  const DialogueTransition& r = back.states[1].transitions[0];
  EXPECT_EQ(r.action, "SetGlobal(\"x\",\"GLOBAL\",1)\r\nWait(1)\r\n)");
  // The link name is cut to the eight bytes that its field holds.
  EXPECT_EQ(r.next, (DialogueLink{"LONGNAME", 4}));
  // The flags are built from the fields: 0x10 for the journal and 0x4 for the action. A plain
  // journal adds no kind bit, and a link to a next state means no 0x8.
  EXPECT_EQ(read_u32(b, 52 + 64), 0x10u | 0x4u);
  EXPECT_EQ(normalise_dialogue_text("A() B()"), "A()\r\nB()");
  EXPECT_EQ(normalise_dialogue_text("A()"), "A()");
}

TEST(Dlg, ZeroStatesIsTheBareHeader) {
  CapturedCommon c;
  Dialogue d;
  d.name = "EMPTY";
  std::string written;
  save_dlg(c.common, d, [&](std::string_view bytes) { written = bytes; });
  ASSERT_EQ(written.size(), 52u);
  // With nothing to store, all five table offsets point just past the header.
  for (size_t at : {12u, 20u, 24u, 32u, 40u}) EXPECT_EQ(read_u32(written, at), 52u) << at;
  EXPECT_EQ(c.console.str(),
            "[EMPTY.DLG] saved\t0 states, 0 trans, 0 strig, 0 ttrig, 0 actions\n");
}

TEST(Dlg, TextsThatAreNotStrrefsFailTheWrite) {
  CapturedCommon c;
  Dialogue d;
  d.states = {DialogueState{LocalString{}, "", std::nullopt, {}}};
  bool written = false;
  auto output = [&](std::string_view) { written = true; };
  EXPECT_EQ(failure_text([&] { save_dlg(c.common, d, output); }), "tlk_ify: ls");
  d.states[0].text = TranslationRef{3};
  EXPECT_THROW(save_dlg(c.common, d, output), Failure);
  // The state's text is now valid, so the next failure has to come from the transition.
  d.states[0].text = StrRef{3};
  DialogueTransition t;
  t.text = TranslationRef{1};
  d.states[0].transitions = {t};
  EXPECT_EQ(failure_text([&] { save_dlg(c.common, d, output); }), "tlk_ify: ts");
  // The output function has not run after three failures: the bytes are complete before they are
  // handed over, so a failed save cannot leave half a file.
  EXPECT_FALSE(written);
}

TEST(Dlg, BadFilesGiveTheEmptyDialogue) {
  struct Row {
    const char* label;
    Bytes data;
    const char* console;
  };
  DlgBytes bad_text = sample();
  Bytes bad_text_bytes = bad_text.build();
  // The first state-trigger entry points past the end.
  size_t entry = 52 + 16 * 4 + 32 * 4;
  write_u32(bad_text_bytes, entry, 0xFFFFFF00u);
  Bytes bad_state = sample().build();
  // The transition would lie at 116 + 32 * 0x7FFFFFF0 = 68719476340. That does not fit 32 bits, so
  // the sum has to be made in a wider type or it would wrap.
  write_u32(bad_state, 52 + 16 + 4, 0x7FFFFFF0u);  // state 1's first transition
  // A wrong signature gives the empty dialogue without a warning, while a right one on a short
  // file warns. A state that fails discards the whole dialogue, including state 0, which was read
  // before it.
  const Row rows[] = {
      {"other signature", "DLG V1.1" + Bytes(60, '\0'), "[d.DLG] loaded\n"},
      {"too short for a signature", "DLG", "[d.DLG] loaded\n"},
      {"too small", "DLG V1.0" + Bytes(20, '\0'),
       "WARNING: D is not a valid DLG file (too small)[d.DLG] loaded\n"},
      {"state past the end", bad_state,
       "ERROR: problem loading state 1: D.DLG: offset 68719476340 past the end of 370 bytes\n"
       "[d.DLG] loaded\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    CapturedCommon c;
    Dialogue d = load_dlg(c.common, "d", row.data);
    EXPECT_EQ(d, (Dialogue{"D", {}, 0}));
    EXPECT_EQ(c.console.str(), row.console);
  }
  CapturedCommon c;
  // A bad text entry is milder than a bad state: that one trigger becomes empty and all four
  // states are kept.
  Dialogue d = load_dlg(c.common, "d", bad_text_bytes);
  ASSERT_EQ(d.states.size(), 4u);
  EXPECT_EQ(d.states[3].trigger, "");
  EXPECT_EQ(c.console.str(),
            "WARNING: D has an invalid trigger/action (0), defaulting to \"\"\n[d.DLG] loaded\n");
}

TEST(Dlg, SharedTransitionsCannotBlowUp) {
  // Many states all naming the same huge range of one transition table.
  DlgBytes d;
  d.transitions.assign(64, {0x8});
  // 2000 states with 64 transitions each would make 128000 transitions from a file of about 34 KB.
  d.states.assign(2000, {0, 0, 64, -1});
  CapturedCommon c;
  EXPECT_TRUE(load_dlg(c.common, "d", d.build()).states.empty());
  EXPECT_NE(c.console.str().find("too many transitions for the size of the file"),
            std::string::npos);
}

TEST(Dlg, NegativeCountsCountNothing) {
  struct Row {
    const char* label;
    size_t at;  // the count field
    size_t states, transitions_of_state_0;
  };
  const Row rows[] = {
      {"state count", 8, 0, 0},
      {"transition count of state 0", 52 + 8, 4, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    Bytes file = sample().build();
    // All bits set reads as -1, which is taken as a count of nothing and not as four billion
    // entries.
    write_u32(file, row.at, 0xFFFFFFFFu);
    CapturedCommon c;
    Dialogue d = load_dlg(c.common, "d", file);
    ASSERT_EQ(d.states.size(), row.states);
    if (row.states) {
      EXPECT_EQ(d.states[0].transitions.size(), row.transitions_of_state_0);
      EXPECT_EQ(d.states[1].transitions.size(), 1u);
    }
    EXPECT_EQ(c.console.str(), "[d.DLG] loaded\n");
  }
}

TEST(Dlg, SharedTextsCannotBlowUp) {
  // Every state names the same long trigger text.
  DlgBytes d;
  d.state_triggers = {std::string(64 * 1024, 'x')};
  // Copying the 64 KB text for each of 100 states would take over 6 MB from a file of about 67 KB.
  // The limit is on the running total, so states 0 to 23 pass and state 24 fails.
  d.states.assign(100, {0, 0, 0, 0});
  CapturedCommon c;
  EXPECT_TRUE(load_dlg(c.common, "d", d.build()).states.empty());
  EXPECT_EQ(c.console.str(),
            "ERROR: problem loading state 24: too much text for the size of the file\n"
            "[d.DLG] loaded\n");
  d.states.resize(8);  // a few shared uses are still read
  EXPECT_EQ(load_dlg(c.common, "d", d.build()).states.size(), 8u);
}

TEST(Dlg, EveryCutOrCorruptedCopyReadsCleanly) {
  Bytes file = sample().build();
  for (size_t n = 0; n <= file.size(); ++n) {
    CapturedCommon c;
    Dialogue d = load_dlg(c.common, "cut", file.substr(0, n));
    EXPECT_LE(d.states.size(), 4u);
  }
  for (size_t i = 0; i < file.size(); ++i) {
    // One mask inverts the whole byte, the other only its top bit, which makes small counts and
    // offsets huge or negative.
    for (char flip : {'\xFF', '\x80'}) {
      Bytes copy = file;
      copy[i] = static_cast<char>(copy[i] ^ flip);
      CapturedCommon c;
      // There is no expectation on the result, as many damaged copies can still be read; the test
      // passes if no call throws or crashes.
      load_dlg(c.common, "bad", copy);
    }
  }
}

}  // namespace
}  // namespace vexmoor
