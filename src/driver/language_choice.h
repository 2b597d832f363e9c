// The language of the strings the program sets in the Target's dialog.tlk.
//
// "vexmoor/tra" holds one folder per language, each with a "vexmoor.tra"
// whose numbered strings replace the Target's entries of those numbers (in
// memory; the table is written at the end of the run).
#pragma once

#include <string>
#include <vector>

namespace vexmoor {

struct RunContext;

inline constexpr const char* kTranslationRoot = "vexmoor/tra";

// The language folder to use from the listing of "vexmoor/tra" ("." and ".."
// already dropped): "" for none, the only one without a question, else the
// user's pick by number (asked again until a listed number is given).
std::string ask_language(RunContext& ctx, const std::vector<std::string>& languages);

// Key "backup.files.in": picks the language and sets its strings.
void choose_language(RunContext& ctx);

}  // namespace vexmoor
