// Converting triggers, actions, objects and variable names from the Source
// game's scripts to the Target's.
//
// A trigger or action is matched to its entry in the Source's TRIGGER or
// ACTION identifier file, its objects are converted, and its symbol is
// looked up in the Target's file. An entry of the same name whose
// parameters have the same kinds in the same order takes the call as it is
// (whatever the parameters and their identifier files are called); one
// that adds parameters after the Source's gives them their empty values,
// and one that takes an object where the Source takes a string gets the
// object of that script name. The call then takes the Target's number and
// the parameter rule of its symbol (identifier values, variables, resource
// names). Gaps are tolerated and reported: a trigger the Target lacks
// becomes False with the same parameters ("MUST SIMULATE"), one whose
// parameters the Target takes in none of those ways is dropped ("CLOSE");
// an action that cannot be taken over becomes a DisplayString naming it.
// Both lines name the script, or the dialogue and its state. Every name
// and number goes through the dispatcher and the reference translation, so
// a rule can redirect anything a script names.
#pragma once

#include <string>
#include <vector>

#include "convert/convert_context.h"
#include "scripts/script.h"

namespace vexmoor {

// The Target's file for a Target identifier file of the rules: alignments
// are ALIGNMNT in a game whose objects carry a subrace (IWD2) and ALIGN in
// the others, which ship no ALIGNMNT.
const char* target_ids_file(ConvertContext& ctx, const char* file);

// The default object with identifier 1 set to Myself (1) and to Player1 (21).
ObjectSpec myself_object();
ObjectSpec first_player_object();

// The converted triggers: none or one. `path` names the script in messages
// ("AR0100.BCS", "IMOEN.DLG"); `place` is what the "CLOSE" and "MUST
// SIMULATE" lines name: the path for a script, the dialogue's state
// ("IMOEN.DLG state 3") for a dialogue line. Failures are reported and
// passed on.
std::vector<Trigger> convert_trigger(ConvertContext& ctx, const Trigger& trigger,
                                     const std::string& path, const std::string& place);
inline std::vector<Trigger> convert_trigger(ConvertContext& ctx, const Trigger& trigger,
                                            const std::string& path) {
  return convert_trigger(ctx, trigger, path, path);
}
// The converted actions: one, unless the call fails. An action the Target
// cannot take becomes a DisplayString stand-in instead of failing.
std::vector<Action> convert_action(ConvertContext& ctx, const Action& action,
                                   const std::string& path, const std::string& place);
inline std::vector<Action> convert_action(ConvertContext& ctx, const Action& action,
                                          const std::string& path) {
  return convert_action(ctx, action, path, path);
}

// How the Target's entry of a Source symbol takes its calls.
enum class SignatureFit {
  Same,     // the same name (in any case) and kinds of parameters in the same order
  Widened,  // the Source's kinds then more, or an object for a string
  Other,    // none of these
};
SignatureFit signature_fit(const IdsEntry& source, const IdsEntry& target);
// A call of the Source entry laid out for a Widened Target entry, with the
// Target's number: its values in the Source's parameter order, an object
// named by each string the Target takes as an object (the name converted
// as object names are), the added parameters empty.
Trigger widened_call(ConvertContext& ctx, const IdsEntry& source, const IdsEntry& target,
                     Trigger trigger);
Action widened_call(ConvertContext& ctx, const IdsEntry& source, const IdsEntry& target,
                    Action action);

// Joins the conversions of one list of triggers. An OR trigger makes the
// next int1 triggers one group of alternatives; a trigger the Target drops
// inside a group leaves False in its place, so that the group keeps its size
// and does not take in the triggers after it as alternatives.
class TriggerListJoiner {
 public:
  explicit TriggerListJoiner(ConvertContext& ctx);
  // Appends the conversion `converted` of the Source trigger `source`.
  void add(const Trigger& source, std::vector<Trigger> converted, std::vector<Trigger>& out);

 private:
  ConvertContext& ctx_;
  const IdsEntry* source_or_ = nullptr;  // the Source's OR, when it has one
  int32_t in_group_ = 0;                 // triggers of the group still to come
};

// A new object with converted specifiers, identifiers and name.
ObjectSpec convert_object(ConvertContext& ctx, const ObjectSpec& object);

// A compiled variable name (six-character scope, then the name) with its
// scope and death-variable spelling converted.
std::string convert_variable(ConvertContext& ctx, const std::string& variable);

}  // namespace vexmoor
