// The conversion dispatcher: the one entry through which every Source
// resource becomes a Target resource and every rule category is answered.
//
// Every answer is memoised in the rule table, and a resource's Target name
// is recorded there before its converter runs, so a reference back to a
// resource that is being converted gets that name at once and cycles end.
// The per-type converters are looked up in one table (`ConverterTable`);
// a type whose converter does not exist yet fails with
// "cannot convert TYPE: not yet supported" like any failing converter.
#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "convert/convert_context.h"
#include "gamefiles/game_variant.h"
#include "rules/resource_converter.h"

namespace vexmoor {

struct RunContext;

// How the dispatcher treats a type or rule category.
enum class TypeTreatment {
  NotConvertible,  // 2DA, CHU, IDS, PLT, PRO
  Animation,       // ANIMATE and animate
  Area,            // limited by the specific files
  CarriedOver,     // linked from the Source unchanged
  AbsorbFailures,  // scripts and dialogues: a failure answers "None"
  ByVariant,       // creatures and items: one converter per Source engine
  Effect,          // not convertible on its own
  Converter,
  Class,           // the name when the Target's CLASS knows it, else FIGHTER
  Specific,        // the name, reported when the Target's SPECIFIC lacks it
  Variable,        // the name in lower case
  Itself,          // the name
  Fixed,           // a fixed answer
};

struct TypeEntry {
  TypeTreatment treatment = TypeTreatment::Itself;
  std::string fixed_answer;
};

// Every type and category the dispatcher knows; lookups are exact.
std::unordered_map<std::string, TypeEntry> dispatcher_type_table();

class Dispatcher : public ResourceConverter {
 public:
  explicit Dispatcher(RunContext& ctx);
  Dispatcher(RunContext& ctx, ConverterTable converters);

  // The Target name of (name, type), or the answer of a rule category.
  std::string convert_resource(const std::string& name, const std::string& type) override;

  // A conversion a brace entry asked for: converted once, under the Target
  // name fixed when the rule was read, even though that rule already
  // answers the pair. A pair the run converted already is not converted
  // again. Returns the pair's answer.
  std::string convert_requested(const std::string& name, const std::string& type,
                                const std::string& fixed_target_name);

  // Replaces (or adds) the converter under `key`.
  void set_converter(const std::string& key, TypeConverter converter);

 private:
  std::string convert_new(const std::string& name, const std::string& upper,
                          const std::string& type, const std::string* fixed_target_name);
  std::string dispatch(const std::string& name, const std::string& upper,
                       const std::string& type, const std::string& new_name);
  // The answer without converting: escaped names, memo, none, empty.
  std::optional<std::string> quick_answer(const std::string& name, const std::string& upper,
                                          const std::string& type) const;
  // Runs the converter of `key`, failing when there is none yet.
  void run_converter(const std::string& key, const std::string& type,
                     const std::string& new_name, const std::string& name);

  RunContext& ctx_;
  ConverterTable converters_;
  std::unordered_map<std::string, TypeEntry> types_;
  // The (upper-case name, type) pairs whose conversion has started and not
  // failed, as "NAME\0TYPE".
  std::unordered_set<std::string> started_;
};

}  // namespace vexmoor
