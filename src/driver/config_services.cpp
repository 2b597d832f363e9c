#include "driver/config_services.h"

#include "common/error.h"
#include "dialogue/translation.h"
#include "common/files.h"
#include "driver/run_context.h"
#include "driver/undo.h"
#include "gamefiles/game.h"
#include "rules/rule_loader.h"

namespace vexmoor {

namespace {

// The inline string an entry of the file stands for.
StringSpec spec_of(RunContext& ctx, const TranslationStack& file, const StringValue& value) {
  const StringValue& resolved = follow_translations(ctx.common.out, file, value);
  if (std::holds_alternative<StrRef>(resolved)) throw Failure("SET_STRING does not allow #strrefs");
  return std::get<LocalString>(resolved).spec;
}

}  // namespace

void load_source_game(RunContext& ctx, const std::string& directory) {
  GameSet& games = ctx.games;
  games.game_paths = {directory};
  games.source = load_game(ctx.common, games);
  games.the_game = &games.source;
}

void load_target_game(RunContext& ctx, const std::string& directory) {
  GameSet& games = ctx.games;
  games.game_paths = {directory};
  games.target = load_game(ctx.common, games);
  // The runs' additions to the override are recorded beside the program's
  // data, for `vexmoor --uninstall`; a dry run adds nothing.
  if (is_directory(kDataDirectory) && !ctx.dry_run())
    games.target.additions_record = kTargetAdditionsRecord;
  // New strings are numbered on from the end of the Target's own table.
  ctx.new_strings.set_next_new_strref(static_cast<int32_t>(games.target.dialog.size()));
}

void set_translated_target_strings(RunContext& ctx, const std::string& file) {
  TranslationEntries entries = read_translation_file(ctx.common, file);
  ctx.common.out.log_or_print("[%s] has %d translation strings\n", file.c_str(),
                              static_cast<int>(entries.size()));
  // A reference to a translation string is answered by this file's own
  // entries: no other translation table is open at start-up.
  TranslationStack own;
  own.push(translation_table(entries));
  for (const auto& [number, value] : entries) {
    auto [main, female] = entries_of_string(spec_of(ctx, own, value));
    set_string(ctx.common.out, ctx.games.target, number, main, female);
  }
}

void load_rules_from(RunContext& ctx, const std::string& directory) {
  RulesContext rules = ctx.rules_context();
  load_rule_directory(ctx.common, directory, rule_loader(rules));
}

}  // namespace vexmoor
