// How the dialogue listing and the diff name a reply's journal entry.
#pragma once

#include "dialogue/dialogue.h"

namespace vexmoor::inspect {

inline const char* journal_kind_name(JournalKind kind) {
  switch (kind) {
    case JournalKind::Plain: return "journal";
    case JournalKind::Solved: return "journal (solved)";
    case JournalKind::Unsolved: return "journal (unsolved)";
  }
  return "journal";
}

}  // namespace vexmoor::inspect
