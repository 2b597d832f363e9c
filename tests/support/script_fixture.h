// Two games for the script and dialogue converter tests: a BG1-like Source
// and a Target that is BG2-like or, with `kIwd2`, IWD2-like (SUBRACE and the
// longer object layout). Their identifier files differ where the converter
// has work to do:
//
//   - triggers: Dead and CreateItem have other numbers in the Target;
//     Acquired and the action Dance exist only in the Source; Clicked and
//     the action Shout have other parameters in the Target; Kit and the
//     action SetMoraleAI are named by no parameter rule;
//   - objects: NearestEnemyOf 7 -> 17, LastSeenBy 9 -> 19; EA EVILCUTOFF
//     200 -> 201; ALIGN (Source) against ALIGNMNT (Target);
//   - spells: CLERIC_BLESS 1101 -> 1111; WIZARD_ONLY_BG1 2112 has no Target
//     symbol.
//
// Scripts are written as source text and compiled with the Source's files
// (`compiled_source`); every converted reference other than scripts and
// dialogues goes to fake converters that accept any name but "BAD".
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "convert/convert_context.h"
#include "support/fixture_game.h"
#include "support/two_game_run.h"

namespace vexmoor::testing {

using IdsTexts = std::map<std::string, std::string>;

IdsTexts script_source_ids();
IdsTexts script_target_ids(bool iwd2);

// Adds every file as "NAME.IDS" of the game's archive data\Scripts.bif (so
// that SUBRACE makes the game one with subraces).
void add_ids_files(FixtureGame& game, const IdsTexts& files);

// The compiled text of script source read with the Source's files.
std::string compiled_source(std::string_view baf);

class ScriptRunTest : public TwoGameRunTest {
 protected:
  enum TargetKind { kBg2, kIwd2 };

  // Describes both games; call before adding files of the test's own.
  void describe_games(TargetKind kind = kBg2);
  // Loads them (describe_games first, when the test has not) and registers
  // the fake converters.
  void load_games(TargetKind kind = kBg2);

  ConvertContext convert_context() {
    return ConvertContext{ctx.rules_context(), ctx.config.convert, ctx.random};
  }

  // The text added to the category's error file since the last call.
  std::string new_reports(const std::string& category);
  // The text of queued new string `strref`, "" when there is none.
  std::string new_string_text(int32_t strref);

  // A file of the Target override, "" when missing.
  std::string target_override(const std::string& file_name);

 private:
  bool described_ = false;
  std::map<std::string, size_t> seen_reports_;
};

}  // namespace vexmoor::testing
