// Triggers converted to the Target: matched by symbol and parameters, then
// the parameter rule of the symbol.
#include <string_view>
#include <unordered_map>

#include "common/error.h"
#include "common/latin1.h"
#include "convert/script/script_conversion.h"
#include "convert/script/script_text.h"
#include "rules/game_tables.h"
#include "rules/translate_ids.h"
#include "scripts/baf_printer.h"
#include "scripts/game_scripts.h"

namespace vexmoor {

namespace {

// What happens to a trigger's parameters once it has its Target number. A trigger gets one change,
// so a rule touches a single field at most.
enum class TriggerChange {
  Integer1Ids,  // integer 1 translated between the two files
  Integer2Ids,  // integer 2 likewise
  LowerName,    // string 1 in lower case
  Variable1,    // string 1 a variable
  Variable2,    // string 2 a variable
  Item1,        // string 1 an item
  Nothing,
};

// The two names are identifier files, read by the Integer1Ids and Integer2Ids changes alone:
// `from` is the file the value is looked up in, and `to` goes through target_ids_file to give the
// Target's. Other rules leave both empty.
struct TriggerRule {
  TriggerChange change;
  const char* from = "";
  const char* to = "";
};

using TriggerRules = std::unordered_map<std::string_view, TriggerRule>;

// The keys are views of string literals, which last for the whole run; a key taken from a
// temporary string would dangle. A symbol listed twice keeps its last rule, because the entry is
// assigned over.
TriggerRules make_trigger_rules() {
  TriggerRules table;
  auto add = [&table](std::initializer_list<std::string_view> symbols, TriggerRule rule) {
    for (std::string_view s : symbols) table[s] = rule;
  };
  using C = TriggerChange;
  add({"TimeOfDay"}, {C::Integer1Ids, "TIMEODAY", "TIMEODAY"});
  add({"Specifics"}, {C::Integer1Ids, "SPECIFIC", "SPECIFIC"});
  add({"Race"}, {C::Integer1Ids, "RACE", "RACE"});
  add({"HaveSpell"}, {C::Integer1Ids, "SPELL", "SPELL"});
  add({"General"}, {C::Integer1Ids, "GENERAL", "GENERAL"});
  add({"Gender"}, {C::Integer1Ids, "GENDER", "GENDER"});
  add({"Class"}, {C::Integer1Ids, "CLASS", "CLASS"});
  add({"Allegiance"}, {C::Integer1Ids, "EA", "EA"});
  // The only rule whose file goes by two names: ALIGN for the Source and ALIGNMNT for the Target.
  add({"Alignment"}, {C::Integer1Ids, "ALIGN", "ALIGNMNT"});
  add({"Time", "TimeGT", "TimeLT"}, {C::Integer1Ids, "TIME", "TIME"});
  add({"StateCheck", "NotStateCheck"}, {C::Integer1Ids, "STATE", "STATE"});
  add({"NumTimesInteracted", "NumTimesInteractedGT", "NumTimesInteractedLT"},
      {C::Integer1Ids, "NPC", "NPC"});
  // The statistic is the second integer of these triggers; the first is the value compared with it
  // and stays as it is.
  add({"CheckStat", "CheckStatGT", "CheckStatLT"}, {C::Integer2Ids, "STATS", "STATS"});
  add({"Dead"}, {C::LowerName});
  add({"Global", "GlobalGT", "GlobalLT"}, {C::Variable1});
  add({"GlobalTimerExact", "GlobalTimerExpired", "GlobalTimerNotExpired"}, {C::Variable2});
  add({"Contains", "HasItem", "PartyHasItem", "Unusable"}, {C::Item1});
  // Taken over as they are: their parameters mean the same in both games.
  add({"ActionListEmpty", "AttackedBy", "BecameVisible", "BreakingPoint", "Clicked", "Closed",
       "Delay", "Detect", "Detected", "Die", "Died", "DisarmFailed", "Disarmed", "Entered",
       "Exists", "False", "HP", "HPGT", "HPLT", "HPPercent", "HPPercentGT", "HPPercentLT",
       "Happiness", "HappinessGT", "HappinessLT", "HasWeaponEquiped", "HaveAnySpells", "Heard",
       "Help", "HitBy", "HotKey", "InParty", "InWeaponRange", "InteractingWith", "Joins",
       "Killed", "LOS", "Leaves", "Morale", "MoraleGT", "MoraleLT", "NumCreature",
       "NumCreatureGT", "NumCreatureLT", "NumDeadLT", "NumInParty", "NumInPartyGT",
       "NumInPartyLT", "NumTimesTalkedTo", "NumTimesTalkedToGT", "NumTimesTalkedToLT",
       "NumberOfTimesTalkedTo", "OnCreation", "Opened", "OutOfAmmo", "PartyGold",
       "PartyGoldGT", "PartyGoldLT", "PickLockFailed", "PickPocketFailed", "RandomNum",
       "RandomNumGT", "RandomNumLT", "Range", "Reaction", "ReactionGT", "ReactionLT",
       "ReceivedOrder", "Reputation", "ReputationGT", "ReputationLT", "Reset", "Said", "See",
       "StealFailed", "TargetUnreachable", "TimerExpired", "Trigger", "True", "TurnedBy",
       "Unlocked", "UnselectableVariable", "UnselectableVariableGT",
       "UnselectableVariableLT"},
      {C::Nothing});
  return table;
}

const TriggerRules& trigger_rules() {
  static const TriggerRules rules = make_trigger_rules();
  return rules;
}

int32_t translate(ConvertContext& ctx, int32_t value, const TriggerRule& rule) {
  return translate_ids_value(ctx.rules, value, rule.from, target_ids_file(ctx, rule.to),
                             IdsReport::On);
}

// The parameter rule of the Source entry applied to the trigger.
void apply_trigger_rule(ConvertContext& ctx, const IdsEntry& entry, Trigger& t) {
  // A symbol without parameters has nothing to change, so it needs no rule and is not reported for
  // lacking one.
  if (entry.parameters.empty()) return;
  const auto& rules = trigger_rules();
  // The lookup is by exact spelling, although signature_fit ignores case: a table symbol must be
  // written as the Source's identifier file writes it.
  auto found = rules.find(entry.symbol);
  if (found == rules.end()) {
    // Only a report: the trigger stays in the result with its parameters unchanged.
    ctx.out().report_error("TRIGGER", "SIDE-EFFECTS %s\n", entry.symbol.c_str());
    return;
  }
  const TriggerRule& rule = found->second;
  switch (rule.change) {
    case TriggerChange::Integer1Ids: t.int1 = translate(ctx, t.int1, rule); break;
    case TriggerChange::Integer2Ids: t.int2 = translate(ctx, t.int2, rule); break;
    case TriggerChange::LowerName: t.string1 = to_lower_latin1(t.string1); break;
    case TriggerChange::Variable1: t.string1 = convert_variable(ctx, t.string1); break;
    case TriggerChange::Variable2: t.string2 = convert_variable(ctx, t.string2); break;
    case TriggerChange::Item1: t.string1 = ctx.convert_resource(t.string1, "ITM"); break;
    case TriggerChange::Nothing: break;
  }
}

// Step after the object: the Target's entry of the symbol decides.
std::vector<Trigger> take_over(ConvertContext& ctx, const IdsEntry& source_entry, Trigger t,
                               const std::string& place) {
  GameScripts target(ctx.common(), ctx.rules.ids, ctx.target());
  const IdsEntry* found = target.ids("TRIGGER").find_symbol(source_entry.symbol);
  if (found == nullptr) {
    ctx.out().report_error("TRIGGER", "MUST SIMULATE %s (%s)\n", source_entry.symbol.c_str(),
                           place.c_str());
    // The trigger is kept as one that never holds, so a missing Target entry still gives one
    // trigger for one. Its other fields are left as they were.
    t.id = target_trigger_number(ctx.rules, "False");
    return {t};
  }
  switch (signature_fit(source_entry, *found)) {
    case SignatureFit::Same:
      t.id = found->number;
      break;
    case SignatureFit::Widened:
      // Sets the number as well as the values. A Source call taking a string and an integer fits a
      // Target call taking an object and two integers: the string names the object, the first
      // integer stays, and the second gets its empty value.
      t = widened_call(ctx, source_entry, *found, std::move(t));
      break;
    case SignatureFit::Other:
      ctx.out().report_error("TRIGGER", "CLOSE %s (%s)\n", source_entry.symbol.c_str(),
                             place.c_str());
      // Gives no trigger at all, unlike the False above for a missing symbol; within an OR group
      // the joiner then supplies the False.
      return {};
  }
  // The rule is found by the Source's entry, so the new number set above does not affect which one
  // applies.
  apply_trigger_rule(ctx, source_entry, t);
  return {t};
}

}  // namespace

// The entry kept in source_or_ is used long after the local `source` is gone, so it must belong to
// tables that outlive the joiner. When it stays null, no OR group is ever opened.
TriggerListJoiner::TriggerListJoiner(ConvertContext& ctx) : ctx_(ctx) {
  GameScripts source(ctx.common(), ctx.rules.ids, ctx.source());
  // Without the Source's file the triggers themselves fail, one by one.
  if (const IdsTable* triggers = source.optional_ids("TRIGGER"))
    source_or_ = triggers->find_symbol("OR");
}

// Keeps OR groups at their full length. For OR(2), A, B with A converting to nothing, the OR sets
// the count to 2, A lowers it to 1 and becomes False, and B lowers it to 0, so two triggers still
// follow the OR. After that, a trigger that converts to nothing adds nothing.
void TriggerListJoiner::add(const Trigger& source, std::vector<Trigger> converted,
                            std::vector<Trigger>& out) {
  if (in_group_ > 0) {
    --in_group_;
    if (converted.empty()) {
      Trigger never = empty_trigger();
      never.id = target_trigger_number(ctx_.rules, "False");
      converted.push_back(never);
    }
  }
  // Compares the Source's number, since the converted trigger already carries the Target's. It
  // comes after the countdown so that an OR is not counted as a member of its own group. An OR
  // with a count of 0 opens no group.
  if (source_or_ != nullptr && source.id == source_or_->number) in_group_ = source.int1;
  out.insert(out.end(), std::make_move_iterator(converted.begin()),
             std::make_move_iterator(converted.end()));
}

// Resolves the Source's entry, converts the object, then lets take_over choose the Target's form.
// Failures are reported and thrown again, which is how convert_line learns that it must drop the
// line.
std::vector<Trigger> convert_trigger(ConvertContext& ctx, const Trigger& as_read,
                                     const std::string& path, const std::string& place) {
  return ctx.common().timers.time_section("BCS trigger", [&]() -> std::vector<Trigger> {
    try {
      GameScripts source(ctx.common(), ctx.rules.ids, ctx.source());
      const IdsEntry& entry = resolve_trigger(source, as_read);
      Trigger t = as_read;
      // Done before take_over, because widened_call may make an object from a string and name it
      // with convert_resource; that object must not go through convert_object as well.
      t.object = convert_object(ctx, as_read.object);
      try {
        return take_over(ctx, entry, std::move(t), place);
      } catch (const Failure& failure) {
        // Prints as_read because `t` has been moved from. The rethrow leads to the outer catch, so
        // a failure in take_over gives two reports, while one in resolving or in the object gives
        // only the outer one.
        ctx.out().report_error("TRIGGER", "FAILED: %s: %s\n", source_text(ctx, as_read).c_str(),
                               failure.what());
        throw;
      }
    } catch (const Failure& failure) {
      // Going through uint32_t first keeps a negative number to eight hex digits where long has 64
      // bits: -1 prints as ffffffff.
      ctx.out().report_error("BCS", "[%s.BCS] BEST BG2 TRIGGER %lx: %s\n", path.c_str(),
                             static_cast<unsigned long>(static_cast<uint32_t>(as_read.id)),
                             failure.what());
      throw;
    }
  });
}

}  // namespace vexmoor
