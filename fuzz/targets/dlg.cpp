// Dialogues: read, write what was read, and read and write that again.
// The reader drops the journal-kind bits of a transition without a journal
// entry (0x40 on the first read, 0x100, kept beside it, on the next), and
// the writer normalises texts and renumbers the state-trigger table, so the
// first writes may differ from the file; after two the bytes must be stable.
#include "dialogue/dialogue.h"
#include "harness.h"

using namespace vexmoor;

VEXMOOR_FUZZ_SEEDS {
  Common& common = fuzz::quiet_common();
  Dialogue empty{"EMPTY", {}, 0};
  Dialogue talk;
  talk.name = "TALK";
  DialogueState first;
  first.text = StrRef{1};
  first.trigger = "Global(\"x\",\"GLOBAL\",3)";
  first.trigger_weight = 0;
  DialogueTransition reply;
  reply.text = StringValue(StrRef{2});
  reply.journal = std::make_pair(JournalKind::Solved, StringValue(StrRef{3}));
  reply.trigger = "See(Player1)";
  reply.action = "SetGlobal(\"x\",\"GLOBAL\",1)\r\nWait(1)";
  reply.next = DialogueLink{"OTHER", 2};
  first.transitions.push_back(reply);
  DialogueTransition end;
  end.flags = 0x200;
  first.transitions.push_back(end);
  DialogueState second;
  second.text = StrRef{4};
  second.transitions.push_back(end);
  talk.states = {first, second};
  return {marshal_dlg(common, empty), marshal_dlg(common, talk)};
}

VEXMOOR_FUZZ_TARGET(data) {
  Common& common = fuzz::quiet_common();
  Dialogue read = load_dlg(common, "FUZZ", data);
  Bytes written = marshal_dlg(common, load_dlg(common, "FUZZ", marshal_dlg(common, read)));
  Dialogue again = load_dlg(common, "FUZZ", written);
  fuzz::fuzz_check(marshal_dlg(common, again) == written, "the written dialogue does not read back");
}
