// Actions converted to the Target: matched by symbol and parameters, then
// the parameter rule of the symbol; an action the Target cannot take becomes
// a DisplayString that names it, so the script still runs.
#include <string_view>
#include <unordered_map>

#include "common/error.h"
#include "common/format.h"
#include "convert/script/script_conversion.h"
#include "convert/script/script_text.h"
#include "rules/game_tables.h"
#include "rules/naming.h"
#include "rules/translate_ids.h"
#include "rules/translate_strings.h"
#include "scripts/baf_printer.h"
#include "scripts/game_scripts.h"

namespace vexmoor {

namespace {

constexpr int32_t kSpellToReplace = 2999;
constexpr int32_t kReplacementSpell = 1503;
constexpr int32_t kSaveGameSlot = 2;
constexpr int32_t kJournalEntryKind = 4;

enum class ActionChange {
  Resource,         // string 1 a resource of `type`
  AreaClearString2, // string 1 an area, string 2 emptied
  Movie,            // string 1 the Target name of a movie
  Variables,        // strings 1 and 2 variables
  Ids,              // integer 1 translated between two files
  RemoveSpell,      // integer 1 a spell the Target must have
  ForceSpell,       // integer 1: one spell number replaced
  DisplayString,    // becomes DisplayStringHead with a converted strref
  Nothing,
};

struct ActionRule {
  ActionChange change;
  const char* from = "";  // the resource type, or the Source file
  const char* to = "";    // the Target file
};

using ActionRules = std::unordered_map<std::string_view, ActionRule>;

ActionRules make_action_rules() {
  ActionRules table;
  auto add = [&table](std::initializer_list<std::string_view> symbols, ActionRule rule) {
    for (std::string_view s : symbols) table[s] = rule;
  };
  using C = ActionChange;
  add({"CreateItem", "DestroyItem", "DropItem", "GiveItem", "GiveItemCreate", "TakePartyItem",
       "TakePartyItemAll", "TakePartyItemRange", "UseItem", "UseItemPoint", "UseItemSlot"},
      {C::Resource, "ITM"});
  add({"CreateCreature", "CreateCreatureImpassable", "CreateCreatureObject", "ChangeAnimation"},
      {C::Resource, "CRE"});
  add({"SetDialog", "StartDialog"}, {C::Resource, "DLG"});
  add({"StartCutScene", "ChangeAIScript"}, {C::Resource, "BCS"});
  add({"StartStore"}, {C::Resource, "STO"});
  add({"SpellRES"}, {C::Resource, "SPL"});
  add({"PlaySound"}, {C::Resource, "WAV"});
  add({"MoveGlobal", "MoveBetweenAreas", "LeaveArea", "RevealAreaOnMap", "SetMasterArea"},
      {C::Resource, "ARE"});
  add({"LeaveAreaLUA", "LeaveAreaLUAPanic"}, {C::AreaClearString2, "ARE"});
  add({"StartMovie"}, {C::Movie, "MVE"});
  add({"SetGlobal", "SetGlobalTimer", "IncrementGlobal", "GivePartyGoldGlobal",
       "AddexperiencePartyGlobal"},
      {C::Variables});
  add({"ChangeSpecifics"}, {C::Ids, "SPECIFIC", "SPECIFIC"});
  add({"ChangeRace"}, {C::Ids, "RACE", "RACE"});
  add({"ChangeGeneral"}, {C::Ids, "GENERAL", "GENERAL"});
  add({"ChangeGender"}, {C::Ids, "GENDER", "GENDER"});
  add({"ChangeEnemyAlly"}, {C::Ids, "EA", "EA"});
  add({"ChangeClass"}, {C::Ids, "CLASS", "CLASS"});
  add({"ChangeAlignment"}, {C::Ids, "ALIGN", "ALIGNMNT"});
  add({"Polymorph"}, {C::Ids, "ANIMATE", "ANIMATE"});
  add({"RemoveSpell"}, {C::RemoveSpell});
  add({"ForceSpell"}, {C::ForceSpell});
  add({"DisplayString"}, {C::DisplayString});
  // Spells cast by number keep their numbers.
  add({"ApplySpell", "ForceSpellPoint", "ReallyForceSpell", "Spell", "SpellNoDec", "SpellPoint",
       "SpellPointNoDec"},
      {C::Nothing});
  // Taken over as they are: their parameters mean the same in both games.
  add({"Activate", "AddexperienceParty", "AnkhegEmerge", "AnkhegHide", "Attack", "AttackNoSound",
       "AttackOneRound", "AttackReevaluate", "BackStab", "BashDoor", "Berserk", "BreakInstants",
       "CallLightning", "ChangeAIType", "ChangeTileState", "ClearActions", "ClearAllActions",
       "CloseDoor", "Continue", "CutSceneId", "DayNight", "Deactivate", "DestroySelf",
       "DetectSecretDoor", "DialogInterrupt", "Dialogue", "DropInventory", "EndCredits",
       "EquipItem", "EquipMostDamagingMelee", "EquipRanged", "EscapeArea", "EscapeAreaDestroy",
       "Explore", "Face", "FadeFromColor", "FadeToColor", "FindTraps", "Follow", "FollowPath",
       "Formation", "GiveGoldForce", "GiveOrder", "GivePartyGold", "GroupAttack", "Help", "Hide",
       "IncrementChapter", "Interact", "JumpToPoint", "Kill", "LayHands", "Leader", "LeaveParty",
       "Lock", "LockScroll", "MakeUnselectable", "MoraleDec", "MoraleInc", "MoraleSet",
       "MoveCursorPoint", "MoveToObject", "MoveToObjectNoFollow", "MoveToOffset", "MoveToPoint",
       "MoveToPointNoRecticle", "MoveViewObject", "MoveViewPoint", "MultiPlayerSync", "OpenDoor",
       "Panic", "PickLock", "PickPockets", "PlayDead", "PlayerDialog", "ProtectObject",
       "ProtectPoint", "RandomFly", "RandomTurn", "RandomWalk", "RandomWalkContinuous", "Recoil",
       "RemoveTraps", "ReputationInc", "ReputationSet", "Rest", "RunAwayFrom",
       "RunAwayFromNoInterrupt", "SelectWeaponAbility", "SendTrigger", "SetInterrupt",
       "SetLeavePartyDialogFile", "SetNumTimesTalkedTo", "Shout", "SmallWait", "StartDialogNoSet",
       "StartMusic", "StartTimer", "Swing", "TakePartyGold", "TextScreen", "TriggerActivation",
       "Turn", "UndoExplore", "Unlock", "UnlockScroll", "UseContainer", "UseDoor",
       "UseItemPointSlot", "VerbalConstant", "Wait", "Weather"},
      {C::Nothing});
  return table;
}

const ActionRules& action_rules() {
  static const ActionRules rules = make_action_rules();
  return rules;
}

// The parameter rule of the Source entry applied to the action.
void apply_action_rule(ConvertContext& ctx, const IdsEntry& entry, Action& a) {
  const ActionRules& rules = action_rules();
  auto found = rules.find(entry.symbol);
  if (found == rules.end()) {
    if (!entry.parameters.empty())
      ctx.out().report_error("ACTION", "SIDE-EFFECTS %s\n", entry.symbol.c_str());
    return;
  }
  const ActionRule& rule = found->second;
  switch (rule.change) {
    case ActionChange::Resource:
      a.string1 = ctx.convert_resource(a.string1, rule.from);
      break;
    case ActionChange::AreaClearString2:
      a.string1 = ctx.convert_resource(a.string1, rule.from);
      a.string2.clear();
      break;
    case ActionChange::Movie:
      // Movies are carried over under their Target names when something
      // links them; the script only needs the name. A name no game could
      // hold is the dispatcher's to refuse and report.
      a.string1 = can_be_resource_name(a.string1) ? target_name(ctx.rules, a.string1, rule.from)
                                                  : ctx.convert_resource(a.string1, rule.from);
      break;
    case ActionChange::Variables:
      a.string1 = convert_variable(ctx, a.string1);
      a.string2 = convert_variable(ctx, a.string2);
      break;
    case ActionChange::Ids:
      a.int1 = translate_ids_value(ctx.rules, a.int1, rule.from, target_ids_file(ctx, rule.to),
                                   IdsReport::On);
      break;
    case ActionChange::RemoveSpell:
      // Removing some other spell than the one meant would be worse than
      // the stand-in, so a missing spell fails.
      a.int1 = translate_ids_value(ctx.rules, a.int1, "SPELL", "SPELL", IdsReport::Off);
      break;
    case ActionChange::ForceSpell:
      if (a.int1 == kSpellToReplace) a.int1 = kReplacementSpell;
      break;
    case ActionChange::DisplayString:
      a.id = target_action_number(ctx.rules, "DisplayStringHead");
      a.int1 = convert_strref(ctx.rules, a.int1);
      break;
    case ActionChange::Nothing:
      break;
  }
}

// Step after the objects: the Target's entry of the symbol decides; fails
// where the Target cannot take the action.
Action take_over(ConvertContext& ctx, const IdsEntry& source_entry, Action a,
                 const std::string& place) {
  GameScripts target(ctx.common(), ctx.rules.ids, ctx.target());
  const IdsEntry* found = target.ids("ACTION").find_symbol(source_entry.symbol);
  if (found == nullptr) {
    if (source_entry.symbol == "FinalSave") {
      a.id = target_action_number(ctx.rules, "SaveGame");
      a.int1 = kSaveGameSlot;
      return a;
    }
    ctx.out().report_error("ACTION", "MUST SIMULATE %s (%s)\n", source_entry.symbol.c_str(),
                           place.c_str());
    throw Failure("MUST SIMULATE");
  }
  SignatureFit fit = signature_fit(source_entry, *found);
  if (source_entry.symbol == "AddJournalEntry") {
    // The entry's text is a string of the Source's table wherever the
    // Target has the action; a Target that takes the kind the Source does
    // not gets the kind of a plain entry.
    a.id = found->number;
    a.int1 = convert_strref(ctx.rules, a.int1);
    if (fit != SignatureFit::Same) a.int2 = kJournalEntryKind;
    return a;
  }
  switch (fit) {
    case SignatureFit::Same:
      a.id = found->number;
      break;
    case SignatureFit::Widened:
      a = widened_call(ctx, source_entry, *found, std::move(a));
      break;
    case SignatureFit::Other:
      ctx.out().report_error("ACTION", "CLOSE %s (%s)\n", source_entry.symbol.c_str(),
                             place.c_str());
      throw Failure("CLOSE");
  }
  apply_action_rule(ctx, source_entry, a);
  return a;
}

// Shown in the game where the action would have run.
Action stand_in(ConvertContext& ctx, const std::string& path, const Action& as_read,
                const std::string& description) {
  Action r = empty_action();
  r.id = target_action_number(ctx.rules, "DisplayString");
  r.target = first_player_object();
  r.int1 = new_target_string_of_text(
      ctx.rules, format("Quarn: %s %s : %s (do not report this unless something actually goes "
                        "wrong)",
                        path.c_str(), source_text(ctx, as_read).c_str(), description.c_str()));
  return r;
}

}  // namespace

std::vector<Action> convert_action(ConvertContext& ctx, const Action& as_read,
                                   const std::string& path, const std::string& place) {
  return ctx.common().timers.time_section("BCS action", [&]() -> std::vector<Action> {
    const IdsEntry* entry = nullptr;
    try {
      GameScripts source(ctx.common(), ctx.rules.ids, ctx.source());
      entry = &resolve_action(source, as_read);
    } catch (const Failure& failure) {
      ctx.out().report_error("ACTION", "[%s.BCS] BEST BG2 ACTION %lx: %s\n", path.c_str(),
                             static_cast<unsigned long>(static_cast<uint32_t>(as_read.id)),
                             failure.what());
      throw;
    }
    Action a = as_read;
    try {
      a.actor = convert_object(ctx, as_read.actor);
      a.target = convert_object(ctx, as_read.target);
      a.target2 = convert_object(ctx, as_read.target2);
    } catch (const Failure& failure) {
      ctx.out().report_error("ACTION", "CONVERT OBJ OF ACTION %ld: %s\n",
                             static_cast<long>(as_read.id), failure.what());
      throw;
    }
    // ActionOverride(X, A(Myself)) means X does A to itself.
    if (!a.actor.name.empty() && a.target == myself_object()) a.target = a.actor;
    try {
      return {take_over(ctx, *entry, std::move(a), place)};
    } catch (const Failure& failure) {
      return {stand_in(ctx, path, as_read, failure.what())};
    }
  });
}

}  // namespace vexmoor
