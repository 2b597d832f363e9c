// Dialogue resources (DLG V1.0): states the creature says under a
// condition, and the transitions (replies) that lead on from them.
//
// The reader never fails: a wrong signature gives the empty dialogue, a
// short file the empty dialogue after a warning, a damaged state the empty
// dialogue after an error line, and a text-table entry pointing outside the
// data the empty text after a warning. Nothing is read outside the data.
// The writer lays the tables out back to back after the 52-byte header and
// keeps the order of the state triggers of the file the dialogue came from.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/bytes.h"
#include "common/common.h"
#include "dialogue/string_value.h"

namespace vexmoor {

enum class JournalKind { Plain, Solved, Unsolved };

struct DialogueLink {
  std::string dialogue;  // upper-cased by the reader
  int32_t state = 0;
  bool operator==(const DialogueLink&) const = default;
};

struct DialogueTransition {
  uint32_t flags = 0;  // bits not expressed by the fields below
  std::optional<StringValue> text;
  std::optional<std::pair<JournalKind, StringValue>> journal;
  std::optional<std::string> trigger;
  std::optional<std::string> action;
  std::optional<DialogueLink> next;  // absent: the dialogue ends
  bool operator==(const DialogueTransition&) const = default;
};

struct DialogueState {
  StringValue text = StrRef{};
  std::string trigger;  // "" when none
  // Position of the trigger in the file's state-trigger table; orders the
  // table when writing.
  std::optional<int32_t> trigger_weight;
  std::vector<DialogueTransition> transitions;
  bool operator==(const DialogueState&) const = default;
};

struct Dialogue {
  std::string name;
  std::vector<DialogueState> states;
  uint32_t flags = 0;  // header offset 48; the reader leaves it 0
  bool operator==(const Dialogue&) const = default;
};

inline constexpr size_t kDlgHeaderSize = 52;

// Reads a dialogue ("unmarshal DLG"); always ends with "[%s.DLG] loaded\n".
Dialogue load_dlg(Common& common, const std::string& name, std::string_view data);
// Reads a dialogue as load_dlg does, without its line, and fails where load_dlg
// is lenient: "NAME.DLG: not a DLG V1.0 file", or the state that does not read.
Dialogue read_dlg_strictly(Common& common, const std::string& name, std::string_view data);

// The file bytes ("marshal DLG"). Fails with "tlk_ify: ls" / "tlk_ify: ts"
// for a text that is not a strref, or with a count mismatch.
Bytes marshal_dlg(Common& common, const Dialogue& dialogue);

// Marshals the dialogue, hands the bytes to `output` under "saving files",
// then logs "[%s.DLG] saved\t...". Nothing reaches `output` when marshalling
// fails.
void save_dlg(Common& common, const Dialogue& dialogue,
              const std::function<void(std::string_view bytes)>& output);

// The text as the writer stores it: every ")" followed by blanks becomes
// ")" CR LF.
std::string normalise_dialogue_text(std::string_view text);

}  // namespace vexmoor
