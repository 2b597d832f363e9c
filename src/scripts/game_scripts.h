// Script printing and source reading bound to a loaded game.
//
// `GameScripts` answers the questions of `ScriptGame` from a `Game`, the
// run's identifier cache and the common services. The parse functions here
// use the run's current game (the Source once loaded), as the dialogue and
// script converters expect.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/common.h"
#include "gamefiles/game.h"
#include "scripts/ids_cache.h"
#include "scripts/script.h"
#include "scripts/script_game.h"

namespace vexmoor {

class GameScripts : public ScriptGame {
 public:
  GameScripts(Common& common, IdsCache& cache, Game& game)
      : common_(common), cache_(cache), game_(game) {}

  bool has_subrace() const override { return game_.has_subrace; }
  const IdsTable& ids(const std::string& file) override;
  const IdsTable* optional_ids(const std::string& file) override;
  std::optional<Bytes> quiet_resource(const std::string& name, const std::string& type) override;
  std::string describe_strref_one_line(int32_t strref) override;
  Output& out() override { return common_.out; }

 private:
  Common& common_;
  IdsCache& cache_;
  Game& game_;
};

// The compiled text in the object layout of `game`.
void print_bcs(const Game& game, std::string& out, const Script& script);

// Script source read with the identifier files of the current game; the
// caller pushes the parse context naming the text.
Script parse_baf_script(Common& common, GameSet& games, IdsCache& cache, std::string_view text);
std::vector<Trigger> parse_baf_triggers(Common& common, GameSet& games, IdsCache& cache,
                                        std::string_view text);
std::vector<Action> parse_baf_actions(Common& common, GameSet& games, IdsCache& cache,
                                      std::string_view text);

}  // namespace vexmoor
