#include "driver/dispatcher.h"

#include <algorithm>
#include <exception>

#include "common/error.h"
#include "common/format.h"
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

// A resource type (upper case, as counted) rather than a rule category,
// whose values are symbols and texts and may hold any character.
bool is_resource_type(const std::string& type) { return type == to_upper_latin1(type); }

// The name as one line can show it: bytes outside printable ASCII as \xNN.
std::string printable(const std::string& name) {
  std::string shown;
  for (char c : name) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (byte >= 32 && byte <= 126)
      shown += c;
    else
      shown += format("\\x%02X", byte);
  }
  return shown;
}

std::string pair_key(const std::string& upper, const std::string& type) {
  std::string key = upper;
  key += '\0';
  key += type;
  return key;
}

// The resource being converted, on the stack of holders for as long as it
// lives: the one whose references are being followed is the innermost.
struct Holding {
  std::vector<Dispatcher::Holder>& holders;
  Holding(std::vector<Dispatcher::Holder>& h, const std::string& name, const std::string& type)
      : holders(h) {
    holders.push_back({name, type});
  }
  ~Holding() { holders.pop_back(); }
};

// One request level for as long as it lives.
struct Level {
  int& depth;
  explicit Level(int& d) : depth(d) { ++depth; }
  ~Level() { --depth; }
};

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
  // "npc" is asked by the script converter for the NPC identifiers of the
  // NumTimesInteracted triggers; without it every such script would fail.
  set({"align", "ea", "gender", "general", "kit", "not_found", "npc", "object", "projectl", "race",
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

void Dispatcher::report_unusable(const std::string& what) {
  Output& out = ctx_.common.out;
  if (holders_.empty())
    out.report_error("CONVERT", "%s cannot be a resource name: answered None\n", what.c_str());
  else
    out.report_error("CONVERT", "%8s.%s : %s cannot be a resource name: answered None\n",
                     printable(holders_.back().name).c_str(), holders_.back().type.c_str(),
                     what.c_str());
}

bool Dispatcher::refuse_unusable_name(const std::string& name, const std::string& upper,
                                      const std::string& type) {
  if (!is_resource_type(type) || can_be_resource_name(upper)) return false;
  report_unusable("reference [" + printable(name) + "." + type + "]");
  return true;
}

std::string Dispatcher::usable_answer(const std::string& name, const std::string& type,
                                      const std::string& answer) {
  if (!is_resource_type(type) || can_be_resource_name(answer)) return answer;
  report_unusable("the rule for [" + printable(name) + "." + type + "] answers [" +
                  printable(answer) + "], which");
  return "None";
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

template <class Request>
auto Dispatcher::nested(Request&& request) -> decltype(request()) {
  bool outermost = depth_ == 0;
  try {
    auto result = [&] {
      Level level(depth_);
      return request();
    }();
    if (outermost) run_queued();
    return result;
  } catch (const std::exception&) {
    // What was queued below a failed request was referred to all the same.
    if (outermost) run_queued();
    throw;
  }
}

std::string Dispatcher::convert_resource(const std::string& name, const std::string& type) {
  return nested([&] {
    return ctx_.common.timers.time_section(type, [&]() -> std::string {
      std::string upper = to_upper_latin1(name);
      if (refuse_unusable_name(name, upper, type)) return std::string("None");
      if (std::optional<std::string> answer = quick_answer(name, upper, type))
        return usable_answer(name, type, *answer);
      return convert_new(name, upper, type, nullptr);
    });
  });
}

std::string Dispatcher::convert_requested(const std::string& name, const std::string& type,
                                          const std::string& fixed_target_name) {
  return nested([&] {
    return ctx_.common.timers.time_section(type, [&]() -> std::string {
      std::string upper = to_upper_latin1(name);
      if (refuse_unusable_name(name, upper, type)) return std::string("None");
      // The rule the brace entry added is what stops convert_resource here;
      // everything else that would answer without converting still does.
      if (needs_escaping(upper) || upper == "NONE" || upper == "*" || name.empty() ||
          started_.count(pair_key(upper, type)) != 0) {
        std::optional<std::string> answer = quick_answer(name, upper, type);
        return answer ? usable_answer(name, type, *answer) : convert_new(name, upper, type, nullptr);
      }
      return convert_new(name, upper, type, &fixed_target_name);
    });
  });
}

void Dispatcher::run_converter_directly(const std::string& key, const std::string& target_name,
                                        const std::string& source_name) {
  nested([&] {
    Holding holding(holders_, source_name, key.substr(0, key.find('/')));
    run_converter(key, target_name, source_name);
    return 0;
  });
}

bool Dispatcher::needs_converter(const std::string& upper, const std::string& type) const {
  auto found = types_.find(type);
  if (found == types_.end()) return false;
  std::string key = type;
  switch (found->second.treatment) {
    case TypeTreatment::Area: {
      const auto& specific = ctx_.specific_files;
      if (!specific.empty() &&
          std::find(specific.begin(), specific.end(), ResourcePair{upper, "ARE"}) ==
              specific.end())
        return false;
      break;
    }
    case TypeTreatment::ByVariant:
      if (ctx_.config.source_variant == GameVariant::IWD2) return false;
      key = converter_key(type, ctx_.config.source_variant);
      break;
    case TypeTreatment::AbsorbFailures:
    case TypeTreatment::Converter:
      break;
    default:
      return false;
  }
  // A missing converter fails at once, as it would nested.
  return converters_.count(key) != 0;
}

void Dispatcher::undo_failed(const Pending& conversion, const std::exception& error) {
  ctx_.common.out.report_error("CONVERT", "%8s.%s : %s\n", conversion.name.c_str(),
                               conversion.type.c_str(), error.what());
  RuleTable& table = ctx_.rules.rule_table;
  if (conversion.previous)
    table.replace_rule(conversion.upper, conversion.type, *conversion.previous);
  else
    table.remove_rule(conversion.upper, conversion.type);
  started_.erase(pair_key(conversion.upper, conversion.type));
}

std::string Dispatcher::convert_new(const std::string& name, const std::string& upper,
                                    const std::string& type,
                                    const std::string* fixed_target_name) {
  RuleTable& table = ctx_.rules.rule_table;
  Pending conversion{name, upper, type, "", std::nullopt};
  // A requested conversion runs under a rule that must survive its failure.
  if (fixed_target_name != nullptr) conversion.previous = table.find_rule(upper, type);
  // A new conversion is the run's resource boundary: a stop asked for by a
  // signal happens here, never inside a converter.
  check_stop(ctx_.stop_signal);
  bool queue = depth_ > kMaxConversionNesting && needs_converter(upper, type);
  try {
    // A queued conversion logs its line when it runs.
    if (!queue) ctx_.common.out.log_and_print("convert: %s.%s\n", name.c_str(), type.c_str());
    RulesContext rules = ctx_.rules_context();
    conversion.new_name =
        fixed_target_name != nullptr ? *fixed_target_name : target_name(rules, name, type);
    // From here a reference back to this resource gets new_name and starts
    // no second conversion.
    table.replace_rule(upper, type, conversion.new_name);
    started_.insert(pair_key(upper, type));
  } catch (const std::exception& error) {
    undo_failed(conversion, error);
    throw;
  }
  if (queue) {
    queued_.push_back(conversion);
    return conversion.new_name;
  }
  return run_conversion(conversion);
}

std::string Dispatcher::run_conversion(const Pending& conversion) {
  const std::string& type = conversion.type;
  try {
    // Rule categories are lower case and not counted; a failed conversion is.
    if (type == to_upper_latin1(type)) {
      ++ctx_.conversion_counts[type];
      ++converted_;
      Output& out = ctx_.common.out;
      if (out.progress_enabled())
        out.show_progress(converted_, conversion.name + "." + type,
                          static_cast<long>(queued_.size()));
    }
    Holding holding(holders_, conversion.name, type);
    std::string result = dispatch(conversion.name, conversion.upper, type, conversion.new_name);
    ctx_.rules.rule_table.replace_rule(conversion.upper, type, result);
    return result;
  } catch (const std::exception& error) {
    undo_failed(conversion, error);
    throw;
  }
}

void Dispatcher::run_queued() {
  Output& out = ctx_.common.out;
  while (!queued_.empty()) {
    Pending conversion = std::move(queued_.front());
    queued_.pop_front();
    // Run from the outermost request once it is done, so at depth 0.
    Level level(depth_);
    try {
      ctx_.common.timers.time_section(conversion.type, [&] {
        out.log_and_print("convert: %s.%s\n", conversion.name.c_str(), conversion.type.c_str());
        return run_conversion(conversion);
      });
    } catch (const std::exception&) {
      pass_on_unexpected_exception();
      // Reported like any failure; no caller waits for the answer. Those
      // that referred to the resource hold a Target name that names nothing.
      out.log_only("%s.%s failed after its Target name %s was given out\n",
                   conversion.name.c_str(), conversion.type.c_str(),
                   conversion.new_name.c_str());
    }
  }
}

void Dispatcher::run_converter(const std::string& key, const std::string& new_name,
                               const std::string& name) {
  auto found = converters_.find(key);
  if (found == converters_.end())
    throw Failure("cannot convert " + key.substr(0, key.find('/')) + ": not yet supported");
  ConvertContext convert = ctx_.convert_context();
  // A Target name that could never be saved fails before the converter
  // follows the resource's own references: a failed conversion is tried
  // again at each reference, and would redo all of that every time.
  const std::string type = key.substr(0, key.find('/'));
  target_override_path(convert.rules, new_name, type);
  // What the converter saves of its type is what the resource became.
  NameRecord& record = ctx_.rules.name_record;
  record.begin_conversion(to_upper_latin1(name), type);
  struct EndConversion {
    NameRecord& record;
    ~EndConversion() { record.end_conversion(); }
  } end{record};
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
      run_converter(type, new_name, name);
      return new_name;
    }
    case TypeTreatment::CarriedOver:
      link_source_resource(rules, new_name, name, type);
      return new_name;
    case TypeTreatment::AbsorbFailures:
      try {
        run_converter(type, new_name, name);
        return new_name;
      } catch (const std::exception& error) {
        pass_on_unexpected_exception();
        // The failure is absorbed, but a line in the CONVERT file still says
        // why the reference became "None".
        out.report_error("CONVERT", "%8s.%s : %s\n", name.c_str(), type.c_str(), error.what());
        return "None";
      }
    case TypeTreatment::ByVariant:
      if (ctx_.config.source_variant == GameVariant::IWD2)
        throw Failure("unsupported source variant.");
      run_converter(converter_key(type, ctx_.config.source_variant), new_name, name);
      return new_name;
    case TypeTreatment::Effect:
      throw Failure("cannot convert EFF: TODO");
    case TypeTreatment::Converter:
      run_converter(type, new_name, name);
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
