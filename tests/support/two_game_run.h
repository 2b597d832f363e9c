// A run over a Source and a Target game for the tests of the steps between
// them: the games are described with FixtureGame in the test's SetUp,
// written below a temporary folder and loaded into a fresh run context by
// `load()`; error files go to <dir>/errors.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "common/files.h"
#include "driver/run_context.h"
#include "gamefiles/game.h"
#include "support/fixture_game.h"
#include "support/test_env.h"

namespace vexmoor::testing {

class TwoGameRunTest : public ::testing::Test {
 protected:
  // Loads the Source from <dir>/bg1 and the Target from <dir>/bg2, numbers
  // new strings after the Target's, as a run does, and empties the console.
  void load() {
    ctx.common.out.set_error_directory(dir / "errors");
    ctx.games.source = load_game(ctx.common, {source.write(dir / "bg1")});
    ctx.games.target = load_game(ctx.common, {target.write(dir / "bg2")});
    ctx.config.source_directory = dir / "bg1";
    ctx.config.target_directory = dir / "bg2";
    ctx.new_strings.set_next_new_strref(static_cast<int32_t>(ctx.games.target.dialog.size()));
    console.str("");
  }

  // The error file of the category, "" when nothing was reported.
  std::string error_file(const std::string& category) {
    std::string path = dir / ("errors/" + category);
    return file_exists(path) ? read_file(path) : "";
  }

  TempDir dir;
  FixtureGame source, target;
  std::ostringstream console, errors;
  std::istringstream input;
  RunContext ctx{console, errors, input};
};

}  // namespace vexmoor::testing
