/*
 * Connects script reading and printing to a loaded game. Identifier questions go to the run's
 * cache, resource and text questions to the game's own data, and GameScripts holds only
 * references, so the services, cache and game must outlive it. Each parse function binds such an
 * object to the current game, passes it to the parser overload of the same name and drops it on
 * return.
 */
#include "scripts/game_scripts.h"

#include "scripts/baf_parser.h"
#include "scripts/bcs.h"

namespace vexmoor {

const IdsTable& GameScripts::ids(const std::string& file) {
  return cache_.get_ids(common_, game_, file);
}

const IdsTable* GameScripts::optional_ids(const std::string& file) {
  return cache_.find_ids(common_, game_, file);
}

std::optional<Bytes> GameScripts::quiet_resource(const std::string& name, const std::string& type) {
  // Comments are a courtesy: a resource that cannot be read, for whatever
  // reason, shows its name instead.
  try {
    return load_resource(common_, game_, name, type, Lookup::Quiet).contents;
  } catch (const Failure&) {
    return std::nullopt;
  }
}

std::string GameScripts::describe_strref_one_line(int32_t strref) {
  // Without the qualifier the name would find this one-parameter member, which hides the free
  // function.
  return vexmoor::describe_strref_one_line(game_.dialog, strref);
}

void print_bcs(const Game& game, std::string& out, const Script& script) {
  // The bool first argument selects the overload taking the layout flag, so this does not call
  // itself.
  print_bcs(game.has_subrace, out, script);
}

Script parse_baf_script(Common& common, GameSet& games, IdsCache& cache, std::string_view text) {
  GameScripts game(common, cache, current_game(games, common.parse));
  return parse_baf_script(game, common.parse, text);
}

std::vector<Trigger> parse_baf_triggers(Common& common, GameSet& games, IdsCache& cache,
                                        std::string_view text) {
  GameScripts game(common, cache, current_game(games, common.parse));
  return parse_baf_triggers(game, common.parse, text);
}

std::vector<Action> parse_baf_actions(Common& common, GameSet& games, IdsCache& cache,
                                      std::string_view text) {
  GameScripts game(common, cache, current_game(games, common.parse));
  return parse_baf_actions(game, common.parse, text);
}

}  // namespace vexmoor
