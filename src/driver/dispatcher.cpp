#include "driver/dispatcher.h"

#include <algorithm>
#include <exception>

#include "common/error.h"
#include "common/latin1.h"
#include "driver/run_context.h"
#include "rules/naming.h"
#include "rules/translate_animation.h"
#include "scripts/ids_cache.h"

namespace vexmoor {

namespace {

// Names that no 8-byte field or script string of the engines can hold.
bool needs_escaping(const std::string& name) {
  for (char c : name) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte > 126 || c == '"' || c == '\\') return true;
  }
  return false;
}

std::string pair_key(const std::string& upper, const std::string& type) {
  std::string key = upper;
  key += '\0';
  key += type;
  return key;
}

}  // namespace

std::unordered_map<std::string, TypeEntry> dispatcher_type_table() {
  std::unordered_map<std::string, TypeEntry> table;
  auto set = [&table](std::initializer_list<const char*> types, TypeTreatment treatment,
                      const char* answer = "") {
    for (const char* type : types) table[type] = TypeEntry{treatment, answer};
  };
  set({"2DA", "CHU", "IDS", "PLT", "PRO"}, TypeTreatment::NotConvertible);
  set({"ANIMATE", "animate"}, TypeTreatment::Animation);
  set({"ARE"}, TypeTreatment::Area);
  set({"BAM", "BMP", "MOS", "MVE", "TIS", "WAV"}, TypeTreatment::CarriedOver);
  set({"BCS", "DLG"}, TypeTreatment::AbsorbFailures);
  set({"CRE", "ITM"}, TypeTreatment::ByVariant);
  set({"EFF"}, TypeTreatment::Effect);
  set({"GAM", "SPL", "STO", "WED", "WMP"}, TypeTreatment::Converter);
  set({"align", "ea", "gender", "general", "kit", "not_found", "object", "projectl", "race",
       "spell", "srcicon", "srcop", "srcslot", "state", "stats", "targicon", "targop", "targslot",
       "time", "timeoday"},
      TypeTreatment::Itself);
  set({"class"}, TypeTreatment::Class);
  set({"specific"}, TypeTreatment::Specific);
  set({"variable"}, TypeTreatment::Variable);
  set({"interdia"}, TypeTreatment::Fixed, "None");
  set({"is_droppable"}, TypeTreatment::Fixed, "yes");
  set({"is_melee_weapon", "is_npc_script", "listspll"}, TypeTreatment::Fixed, "");
  return table;
}

Dispatcher::Dispatcher(RunContext& ctx) : Dispatcher(ctx, standard_converters()) {}

Dispatcher::Dispatcher(RunContext& ctx, ConverterTable converters)
    : ctx_(ctx), converters_(std::move(converters)), types_(dispatcher_type_table()) {}

void Dispatcher::set_converter(const std::string& key, TypeConverter converter) {
  converters_[key] = std::move(converter);
}

std::optional<std::string> Dispatcher::quick_answer(const std::string& name,
                                                    const std::string& upper,
                                                    const std::string& type) const {
  if (needs_escaping(upper)) return "None";
  if (const std::string* answer = ctx_.rules.rule_table.peek_rule(upper, type)) return *answer;
  if (upper == "NONE" || upper == "*") return "None";
  if (name.empty()) return "";
  return std::nullopt;
}

std::string Dispatcher::convert_resource(const std::string& name, const std::string& type) {
  return ctx_.common.timers.time_section(type, [&]() -> std::string {
    std::string upper = to_upper_latin1(name);
    if (std::optional<std::string> answer = quick_answer(name, upper, type)) return *answer;
    return convert_new(name, upper, type, nullptr);
  });
}

std::string Dispatcher::convert_requested(const std::string& name, const std::string& type,
                                          const std::string& fixed_target_name) {
  return ctx_.common.timers.time_section(type, [&]() -> std::string {
    std::string upper = to_upper_latin1(name);
    // The rule the brace entry added is what stops convert_resource here;
    // everything else that would answer without converting still does.
    if (needs_escaping(upper) || upper == "NONE" || upper == "*" || name.empty() ||
        started_.count(pair_key(upper, type)) != 0) {
      std::optional<std::string> answer = quick_answer(name, upper, type);
      return answer ? *answer : convert_new(name, upper, type, nullptr);
    }
    return convert_new(name, upper, type, &fixed_target_name);
  });
}

std::string Dispatcher::convert_new(const std::string& name, const std::string& upper,
                                    const std::string& type,
                                    const std::string* fixed_target_name) {
  RuleTable& table = ctx_.rules.rule_table;
  Output& out = ctx_.common.out;
  // A requested conversion runs under a rule that must survive its failure.
  std::optional<std::string> previous;
  if (fixed_target_name != nullptr) previous = table.find_rule(upper, type);
  // A new conversion is the run's resource boundary: a stop asked for by a
  // signal happens here, never inside a converter.
  check_stop(ctx_.stop_signal);
  std::string key = pair_key(upper, type);
  try {
    out.log_and_print("convert: %s.%s\n", name.c_str(), type.c_str());
    RulesContext rules = ctx_.rules_context();
    std::string new_name =
        fixed_target_name != nullptr ? *fixed_target_name : target_name(rules, name, type);
    // From here a reference back to this resource gets new_name and starts
    // no second conversion.
    table.replace_rule(upper, type, new_name);
    started_.insert(key);
    // Rule categories are lower case and not counted; a failed conversion is.
    if (type == to_upper_latin1(type)) ++ctx_.conversion_counts[type];
    std::string result = dispatch(name, upper, type, new_name);
    table.replace_rule(upper, type, result);
    return result;
  } catch (const std::exception& error) {
    out.report_error("CONVERT", "%8s.%s : %s\n", name.c_str(), type.c_str(), error.what());
    if (previous)
      table.replace_rule(upper, type, *previous);
    else
      table.remove_rule(upper, type);
    started_.erase(key);
    throw;
  }
}

void Dispatcher::run_converter(const std::string& key, const std::string& type,
                               const std::string& new_name, const std::string& name) {
  auto found = converters_.find(key);
  if (found == converters_.end()) throw Failure("cannot convert " + type + ": not yet supported");
  ConvertContext convert{ctx_.rules_context(), ctx_.config.convert, ctx_.random};
  found->second(convert, new_name, name);
}

std::string Dispatcher::dispatch(const std::string& name, const std::string& upper,
                                 const std::string& type, const std::string& new_name) {
  Output& out = ctx_.common.out;
  auto found = types_.find(type);
  if (found == types_.end()) {
    out.report_error("CONVERT", "%s: unknown resource TYPE (%s.%s)\n", type.c_str(),
                     name.c_str(), type.c_str());
    throw Failure("cannot convert: unknown resource type: " + type);
  }
  RulesContext rules = ctx_.rules_context();
  const TypeEntry& entry = found->second;
  switch (entry.treatment) {
    case TypeTreatment::NotConvertible:
      out.report_error("CONVERT", "%s: not expecting to convert (%s.%s)\n", type.c_str(),
                       name.c_str(), type.c_str());
      throw Failure("cannot convert: unexpected");
    case TypeTreatment::Animation:
      return convert_animation(rules, name);
    case TypeTreatment::Area: {
      // Only the areas named on the command line are followed then.
      const auto& specific = ctx_.specific_files;
      if (!specific.empty() &&
          std::find(specific.begin(), specific.end(), ResourcePair{upper, "ARE"}) ==
              specific.end())
        return "None";
      run_converter(type, type, new_name, name);
      return new_name;
    }
    case TypeTreatment::CarriedOver:
      link_source_resource(rules, new_name, name, type);
      return new_name;
    case TypeTreatment::AbsorbFailures:
      try {
        run_converter(type, type, new_name, name);
        return new_name;
      } catch (const std::exception& error) {
        // The failure is absorbed, but a line in the CONVERT file still says
        // why the reference became "None".
        out.report_error("CONVERT", "%8s.%s : %s\n", name.c_str(), type.c_str(), error.what());
        return "None";
      }
    case TypeTreatment::ByVariant:
      if (ctx_.config.source_variant == GameVariant::IWD2)
        throw Failure("unsupported source variant.");
      run_converter(converter_key(type, ctx_.config.source_variant), type, new_name, name);
      return new_name;
    case TypeTreatment::Effect:
      throw Failure("cannot convert EFF: TODO");
    case TypeTreatment::Converter:
      run_converter(type, type, new_name, name);
      return new_name;
    case TypeTreatment::Class: {
      const IdsTable& classes = get_ids(ctx_.common, ctx_.ids, ctx_.games.target, "CLASS");
      return classes.find_symbol(name) != nullptr ? name : "FIGHTER";
    }
    case TypeTreatment::Specific: {
      const IdsTable& specifics = get_ids(ctx_.common, ctx_.ids, ctx_.games.target, "SPECIFIC");
      if (specifics.find_symbol(name) == nullptr)
        out.report_error("SPECIFIC", "Specific [%s] not found in Target\n", name.c_str());
      return name;
    }
    case TypeTreatment::Variable:
      return to_lower_latin1(name);
    case TypeTreatment::Itself:
      return name;
    case TypeTreatment::Fixed:
      return entry.fixed_answer;
  }
  return name;
}

}  // namespace vexmoor
