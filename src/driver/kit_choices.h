// The rare-sound and optional-kit questions, and the companion creatures.
//
// Some BG1 characters can join with a kit of the Target game; the kit
// variants of their creature files live in "vexmoor/kits/<character>/", named
// "<kit prefix><installed name>" ("sorcerer_xzar4.cre" installs as
// "xzar4.cre"), and the prepared default creatures in "vexmoor/cres".
// The chosen files are installed into the Source override.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace vexmoor {

struct RunContext;

inline constexpr const char* kKitDirectory = "vexmoor/kits";
inline constexpr const char* kCreatureDirectory = "vexmoor/cres";

// One answer letter: the files of the character's kit folder whose name
// begins with `prefix` (installed under the text after the last underscore),
// or the files of "vexmoor/cres" whose name begins with it (installed under
// their own name).
struct KitAnswer {
  bool from_kit_folder = false;
  const char* prefix = nullptr;  // nullptr: the letter is not offered
};

struct KitQuestion {
  const char* entry;  // the kit folder's name, upper-cased
  const char* prompt;
  std::array<KitAnswer, 5> answers;  // letters A to E
};

extern const std::array<KitQuestion, 17> kKitQuestions;

// The question for a kit folder's name (any case), or nullptr.
const KitQuestion* kit_question_for(std::string_view entry);

// Key "target": the rare-sound question, the kit question, then one question
// per character kit folder (or, when the kits are declined, the default
// creatures installed).
void ask_rare_sounds_and_kits(RunContext& ctx);

// Key "target", after the questions: the prepared companion creatures.
void install_companion_creatures(RunContext& ctx);

}  // namespace vexmoor
