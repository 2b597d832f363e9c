#include "convert/script/script_converter.h"

#include <set>
#include <utility>
#include <vector>

#include "common/error.h"
#include "common/format.h"
#include "common/latin1.h"
#include "common/parse_context.h"
#include "convert/readback.h"
#include "convert/script/script_conversion.h"
#include "rules/game_tables.h"
#include "rules/naming.h"
#include "rules/translate_strings.h"
#include "scripts/bcs.h"
#include "scripts/game_scripts.h"

namespace vexmoor {

namespace {

constexpr int32_t kGeneratedWeight = 100;

Trigger target_trigger(ConvertContext& ctx, const char* symbol) {
  Trigger t = empty_trigger();
  t.id = target_trigger_number(ctx.rules, symbol);
  return t;
}

Action target_action(ConvertContext& ctx, const char* symbol) {
  Action a = empty_action();
  a.id = target_action_number(ctx.rules, symbol);
  return a;
}

ScriptBlock generated_block(std::vector<Trigger> triggers, std::vector<Action> actions) {
  ScriptBlock b;
  b.triggers = std::move(triggers);
  b.responses.push_back(Response{kGeneratedWeight, std::move(actions)});
  return b;
}

// One script's conversion: its blocks in order, with the timers they wait on
// and whether they play a cutscene.
class ScriptConversion {
 public:
  ScriptConversion(ConvertContext& ctx, std::string path) : ctx_(ctx), path_(std::move(path)) {
    cutscene_id_ = target_action_number(ctx.rules, "CutSceneId");
    // Not written here, but a Target without them is not one this program
    // can write scripts for: asked so that the program stops at once.
    target_action_number(ctx.rules, "FadeToColor");
    target_action_number(ctx.rules, "Wait");
    global_timer_expired_ = target_trigger_number(ctx.rules, "GlobalTimerExpired");
  }

  ScriptBlock convert_block(const ScriptBlock& block) {
    ScriptBlock converted;
    TriggerListJoiner joiner(ctx_);
    for (const Trigger& t : block.triggers)
      joiner.add(t, convert_trigger(ctx_, t, path_), converted.triggers);
    for (const Trigger& c : converted.triggers)
      if (c.id == global_timer_expired_) note_timer(c.string1, c.string2);
    for (const Response& r : block.responses) {
      // The Source number is compared: CutSceneId has one number in every game.
      if (!r.actions.empty() && r.actions.front().id == cutscene_id_) cutscene_ = true;
      Response response{r.weight, {}};
      response.actions.reserve(r.actions.size());
      for (const Action& a : r.actions)
        for (Action& c : convert_action(ctx_, a, path_)) response.actions.push_back(std::move(c));
      converted.responses.push_back(std::move(response));
    }
    return converted;
  }

  // The guard and timer blocks, then the converted ones. A cutscene script
  // runs once from its start and gets neither.
  Script assemble(std::vector<ScriptBlock> converted) {
    Script script;
    if (cutscene_) {
      script.blocks = std::move(converted);
      return script;
    }
    if (ctx_.target_variant() == GameVariant::IWD2)
      script.blocks.push_back(generated_block({target_trigger(ctx_, "InCutsceneMode")}, {}));
    for (const auto& [string1, string2] : timers_)
      script.blocks.push_back(timer_block(string1, string2));
    script.blocks.insert(script.blocks.end(), std::make_move_iterator(converted.begin()),
                         std::make_move_iterator(converted.end()));
    return script;
  }

 private:
  void note_timer(const std::string& string1, const std::string& string2) {
    if (seen_timers_.insert({string1, string2}).second) timers_.emplace_back(string1, string2);
  }

  // Once the timer has expired, its variable is set to -1 so that the
  // Target engine does not see it expire again and again.
  ScriptBlock timer_block(const std::string& string1, const std::string& string2) {
    std::string variable = string2 + string1;
    Trigger global = target_trigger(ctx_, "Global");
    global.string1 = variable;
    Action set = target_action(ctx_, "SetGlobal");
    set.string1 = variable;
    set.int1 = -1;
    return generated_block({global}, {set, target_action(ctx_, "Continue")});
  }

  ConvertContext& ctx_;
  std::string path_;
  int32_t cutscene_id_ = 0;
  int32_t global_timer_expired_ = 0;
  bool cutscene_ = false;
  // The timer set, in the order the timers were first met.
  std::vector<std::pair<std::string, std::string>> timers_;
  std::set<std::pair<std::string, std::string>> seen_timers_;
};

// The three blocks of a joinable character's script: count its first talk,
// clear its death variable while it lives, and put its joining dialogue back
// when asked to.
std::vector<ScriptBlock> character_blocks(ConvertContext& ctx, const std::string& source_name,
                                          const std::string& npc, const std::string& dialogue) {
  Trigger in_party = target_trigger(ctx, "InParty");
  in_party.object = myself_object();
  Trigger talked = target_trigger(ctx, "NumTimesTalkedTo");
  Action set_talked = target_action(ctx, "SetNumTimesTalkedTo");
  set_talked.int1 = 1;

  std::string dead = "GLOBAL_DEAD" + npc;
  Trigger is_dead = target_trigger(ctx, "GlobalGT");
  is_dead.string1 = dead;
  is_dead.int1 = 1;
  Trigger alive = target_trigger(ctx, "HPGT");
  alive.object = myself_object();
  Action clear_dead = target_action(ctx, "SetGlobal");
  clear_dead.string1 = dead;

  std::string reset = "GLOBAL_reset" + npc;
  Trigger wants_reset = target_trigger(ctx, "GlobalGT");
  wants_reset.string1 = reset;
  Action set_dialog = target_action(ctx, "SetDialog");
  set_dialog.string1 = dialogue;
  Action clear_reset = target_action(ctx, "SetGlobal");
  clear_reset.string1 = reset;
  Action tell = target_action(ctx, "DisplayString");
  tell.target = myself_object();
  tell.int1 = new_target_string_of_text(
      ctx.rules,
      format("%s: reset %s to %s.DLG", source_name.c_str(), npc.c_str(), dialogue.c_str()));

  return {generated_block({in_party, talked}, {set_talked}),
          generated_block({is_dead, alive}, {clear_dead}),
          generated_block({wants_reset}, {set_dialog, clear_reset, tell})};
}

Script read_source(ConvertContext& ctx, const std::string& source_name, const Bytes& bytes) {
  return ctx.common().timers.time_section("parsing .BCS", [&] {
    FileContextGuard context(ctx.common().parse, source_name);
    return parse_bcs(ctx.common().parse, bytes);
  });
}

void convert_loaded_script(ConvertContext& ctx, const std::string& target_name,
                           const std::string& source_name, ScriptConversion& conversion,
                           const Bytes& bytes) {
  Script source = read_source(ctx, source_name, bytes);
  std::vector<ScriptBlock> converted;
  converted.reserve(source.blocks.size());
  for (const ScriptBlock& block : source.blocks)
    converted.push_back(conversion.convert_block(block));
  Script script = conversion.assemble(std::move(converted));

  std::string npc = ctx.convert_resource(source_name, "is_npc_script");
  if (!npc.empty() && ctx.target_variant() == GameVariant::IWD2) {
    std::string dialogue =
        ctx.convert_resource(ctx.convert_resource(to_upper_latin1(npc), "join_dialog"), "DLG");
    std::vector<ScriptBlock> blocks = character_blocks(ctx, source_name, npc, dialogue);
    script.blocks.insert(script.blocks.begin(), std::make_move_iterator(blocks.begin()),
                         std::make_move_iterator(blocks.end()));
  }

  save_converted_resource_with(ctx, target_name, "BCS",
                            [&](Bytes& out) { print_bcs(ctx.target(), out, script); });
}

}  // namespace

void convert_script(ConvertContext& ctx, const std::string& target_name,
                    const std::string& source_name) {
  ScriptConversion conversion(ctx, target_name + ".BCS");
  Bytes bytes = load_source_resource(ctx.rules, source_name, "BCS");
  try {
    convert_loaded_script(ctx, target_name, source_name, conversion, bytes);
  } catch (const std::exception& failure) {
    ctx.out().report_error("BCS", "FAILED: %s: %s\n", source_name.c_str(), failure.what());
    throw;
  }
}

}  // namespace vexmoor
