// A run over a small BG1-like Source and BG2-like Target for the reference
// translation tests: the games are described with FixtureGame, written below
// a temporary folder and loaded by `load()`; error files go to <dir>/errors.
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

class TranslateTest : public ::testing::Test {
 protected:
  void load() {
    ctx.common.out.set_error_directory(dir / "errors");
    ctx.games.source = load_game(ctx.common, {source.write(dir / "bg1")});
    ctx.games.target = load_game(ctx.common, {target.write(dir / "bg2")});
    ctx.config.source_directory = dir / "bg1";
    ctx.config.target_directory = dir / "bg2";
    ctx.new_strings.set_next_new_strref(static_cast<int32_t>(ctx.games.target.dialog.size()));
    console.str("");
  }

  RulesContext rules() { return ctx.rules_context(); }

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
