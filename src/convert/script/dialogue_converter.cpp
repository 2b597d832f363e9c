/*
 * Converts one dialogue from the source game and saves it under its target name. convert_dialogue
 * loads it, edits its states in place and in order, and hands the result to the save path that
 * reads it back first. A script text that cannot be printed becomes empty and a link whose
 * conversion fails is removed, so those failures cost one field rather than the whole dialogue.
 */
#include "convert/script/dialogue_converter.h"

#include <iterator>
#include <vector>

#include "common/error.h"
#include "common/format.h"
#include "common/latin1.h"
#include "convert/readback.h"
#include "convert/script/script_text.h"
#include "dialogue/dialogue.h"
#include "rules/game_tables.h"
#include "rules/naming.h"
#include "rules/translate_strings.h"

namespace vexmoor {

namespace {

class DialogueConversion {
 public:
  DialogueConversion(ConvertContext& ctx, const std::string& source_name)
      : ctx_(ctx), source_name_(source_name), path_(source_name + ".DLG") {}

  // Numbers start at 0, so the first state of a source named FOO is reported as "FOO.DLG state 0".
  // Its transitions share that context.
  void convert_state(DialogueState& state, int number) {
    std::string context = format("%s.DLG state %d", source_name_.c_str(), number);
    state.text = converted_text(state.text);
    state.trigger = converted_trigger(state.trigger, context);
    for (DialogueTransition& t : state.transitions) convert_transition(t, context);
  }

 private:
  // An absent optional part stays absent; only parts the transition has are converted.
  void convert_transition(DialogueTransition& t, const std::string& context) {
    if (t.text) t.text = converted_text(*t.text);
    if (t.journal) t.journal->second = converted_text(t.journal->second);
    if (t.trigger) t.trigger = converted_trigger(*t.trigger, context);
    if (t.action) t.action = converted_action(*t.action, context);
    if (t.next) convert_link(t);
  }

  StringValue converted_text(const StringValue& value) {
    return StrRef{convert_dialogue_string(ctx_.rules, value)};
  }

  // A dialogue that cannot be converted is answered "None" by the
  // dispatcher; the reply then ends the dialogue rather than lead to a
  // dialogue of that name.
  void convert_link(DialogueTransition& t) {
    std::string linked;
    try {
      linked = ctx_.convert_resource(t.next->dialogue, "DLG");
    } catch (const Failure&) {
      t.next.reset();
      return;
    }
    if (equals_ignoring_case(linked, "None"))
      t.next.reset();
    else
      t.next->dialogue = linked;
  }

  std::string converted_trigger(const std::string& text, const std::string& context) {
    if (text.empty()) return text;
    std::vector<Trigger> triggers;
    // One joiner is passed to every line of this trigger, and the next trigger gets a new one.
    TriggerListJoiner joiner(ctx_);
    for (std::string_view line : split_table_lines(text)) {
      std::vector<Trigger> one =
          convert_trigger_line(ctx_, std::string(line), context, path_, &joiner);
      triggers.insert(triggers.end(), std::make_move_iterator(one.begin()),
                      std::make_move_iterator(one.end()));
    }
    // Only printing is covered: a Failure from convert_trigger_line above leaves this function. A
    // transition's trigger emptied here is still present, holding an empty string.
    try {
      return print_triggers_as_text(ctx_, triggers);
    } catch (const Failure& failure) {
      ctx_.out().report_error("ERROR", "DLG: [%s] TRIGGER ~%s~ : %s\n", context.c_str(),
                              text.c_str(), failure.what());
      return "";
    }
  }

  std::string converted_action(const std::string& text, const std::string& context) {
    if (text.empty()) return text;
    std::vector<Action> actions;
    for (std::string_view line : split_table_lines(text)) {
      std::vector<Action> one = convert_action_line(ctx_, std::string(line), context, path_);
      actions.insert(actions.end(), std::make_move_iterator(one.begin()),
                     std::make_move_iterator(one.end()));
    }
    // As with triggers, the report quotes the source text and the action becomes empty.
    try {
      return print_actions_as_text(ctx_, actions);
    } catch (const Failure& failure) {
      ctx_.out().report_error("DLG", "[%s] PRINT ACTION ~%s~ : %s\n", context.c_str(), text.c_str(),
                              failure.what());
      return "";
    }
  }

  ConvertContext& ctx_;
  // A reference, so the caller's string must outlive this object.
  const std::string& source_name_;
  std::string path_;  // names the dialogue in the script converter's messages
};

}  // namespace

void convert_dialogue(ConvertContext& ctx, const std::string& target_name,
                      const std::string& source_name) {
  Bytes bytes = load_source_resource(ctx.rules, source_name, "DLG");
  Dialogue dialogue = ctx.common().timers.time_section(
      "DLG load", [&] { return load_dlg(ctx.common(), source_name, bytes); });
  // Renamed only after loading, so load_dlg still gets the source name.
  dialogue.name = target_name;
  DialogueConversion conversion(ctx, source_name);
  for (size_t i = 0; i < dialogue.states.size(); ++i)
    conversion.convert_state(dialogue.states[i], static_cast<int>(i));
  // An exception from a state above skips this call, so no half-converted dialogue is saved.
  save_converted_resource_with(ctx, target_name, "DLG",
                            [&](Bytes& out) { out = marshal_dlg(ctx.common(), dialogue); });
}

}  // namespace vexmoor
