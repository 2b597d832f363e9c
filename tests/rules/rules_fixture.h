// A rules context over two small installations made in a temporary folder:
// each game has a directory with an override folder, an empty index and an
// empty string table, which tests fill as they need. Error files go to the
// folder's "errors" directory.
#pragma once

#include <string>
#include <string_view>

#include "dialogue/new_strings.h"
#include "gamefiles/game.h"
#include "rules/rule_state.h"
#include "rules/rules_context.h"
#include "scripts/ids_cache.h"
#include "support/test_env.h"

namespace vexmoor::testing {

inline void prepare_game(Game& game, const std::string& directory) {
  game.directory = directory;
  game.override_paths = {directory + "/override"};
  write_file_with_parents(directory + "/override/.keep", "");
}

struct RulesFixture {
  explicit RulesFixture(GameVariant source_variant = GameVariant::BG1,
                        GameVariant target_variant = GameVariant::BG2)
      : ctx{captured.common, games, source_variant, target_variant, ids, new_strings, rules,
            nullptr} {
    captured.common.out.set_error_directory(dir / "errors");
    prepare_game(games.source, dir / "bg1");
    prepare_game(games.target, dir / "bg2");
  }

  // A file in a game's override folder.
  void source_file(std::string_view name, std::string_view bytes) {
    dir.write("bg1/override/" + std::string(name), bytes);
    games.source.folders.clear();  // written behind the cached listing
  }
  void target_file(std::string_view name, std::string_view bytes) {
    dir.write("bg2/override/" + std::string(name), bytes);
    games.target.folders.clear();
  }
  // The contents of an error file, "" when it was never written.
  std::string error_file(const std::string& category) const {
    std::string path = dir / ("errors/" + category);
    return file_exists_here(path) ? read_file(path) : std::string();
  }
  static bool file_exists_here(const std::string& path) {
    return std::filesystem::exists(path);
  }
  std::string console() const { return captured.console.str(); }

  TempDir dir;
  CapturedCommon captured;
  GameSet games;
  IdsCache ids;
  NewStrings new_strings;
  RuleState rules;
  RulesContext ctx;
};

}  // namespace vexmoor::testing
