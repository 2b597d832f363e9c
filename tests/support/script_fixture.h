// A run over the script games of script_games.h for the script and
// dialogue converter tests: a BG1-like Source and a BG2-like Target, or with
// `kIwd2` a BG2 Source and an IWD2-like Target (SUBRACE and the longer
// object layout). Every converted reference other than scripts and
// dialogues goes to fake converters that accept any name but "BAD".
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "convert/convert_context.h"
#include "support/fixture_game.h"
#include "support/script_games.h"
#include "support/two_game_run.h"

namespace vexmoor::testing {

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
