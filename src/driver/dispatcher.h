// The conversion dispatcher: the one entry through which every Source
// resource becomes a Target resource and every rule category is answered.
//
// Every answer is memoised in the rule table, and a resource's Target name
// is recorded there before its converter runs, so a reference back to a
// resource that is being converted gets that name at once and cycles end.
// A reference of a resource type whose name no game could hold (a path
// separator, a drive colon, a quote, a control byte) is answered "None" at
// once, with a line in "CONVERT" naming the resource that held it: it gets
// no Target name, no link and no conversion. A rule answering a resource
// with such a name is held to the same.
//
// The per-type converters are looked up in one table (`ConverterTable`);
// a type whose converter does not exist yet fails with
// "cannot convert TYPE: not yet supported" like any failing converter.
//
// Converters call back into the dispatcher for every reference, so a long
// chain of references (area to area to area ...) would nest as deep as the
// chain. The nesting is bounded instead: past `kMaxConversionNesting`
// nested conversions, a resource that needs its converter gets its Target
// name at once (recorded in the rule table like any other) and its
// conversion is queued; the queue is worked off, one conversion after the
// other, when the outermost request returns. A queued conversion logs,
// counts, reports and absorbs failures exactly as a nested one would. The
// one difference is what its referrers hold when it fails: they have
// already written the Target name, which then names no resource; the rule
// is removed as after any failure, so later requests try again under the
// same name.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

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

// Conversions nested deeper than this are queued (see above). Each level
// holds a converter's frames on the stack; a hundred of them stay far below
// the smallest stack the program runs on, sanitizer builds included.
inline constexpr int kMaxConversionNesting = 100;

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

  // Runs the converter registered under `key` ("CRE/BG1", "ITM/BG1",
  // "SPL", "BCS", "DLG", ...) on one resource, without the rule table or the
  // counts: for the batch steps that call converters directly. Fails with
  // "cannot convert TYPE: not yet supported" when there is none.
  void run_converter_directly(const std::string& key, const std::string& target_name,
                              const std::string& source_name);

  // Replaces (or adds) the converter under `key`.
  void set_converter(const std::string& key, TypeConverter converter);

  // Conversions queued past the nesting bound and not yet run.
  size_t queued_conversions() const { return queued_.size(); }

  // A resource whose conversion is in progress.
  struct Holder {
    std::string name, type;
  };

 private:
  // A reference of a resource type whose name no game could hold (a path
  // separator, a drive colon, a quote, a byte outside printable ASCII):
  // reported in "CONVERT" with the resource being converted, and answered
  // "None" at once by the caller. Rule categories are never refused here.
  bool refuse_unusable_name(const std::string& name, const std::string& upper,
                            const std::string& type);
  // The memoised or rule answer of a resource type, or "None" (reported
  // like a refused name) when a rule answers with a name no game could hold.
  std::string usable_answer(const std::string& name, const std::string& type,
                            const std::string& answer);
  // One "CONVERT" line: `what` cannot be a resource name, with the resource
  // being converted when there is one.
  void report_unusable(const std::string& what);
  std::string convert_new(const std::string& name, const std::string& upper,
                          const std::string& type, const std::string* fixed_target_name);
  std::string dispatch(const std::string& name, const std::string& upper,
                       const std::string& type, const std::string& new_name);
  // The answer without converting: escaped names, memo, none, empty.
  std::optional<std::string> quick_answer(const std::string& name, const std::string& upper,
                                          const std::string& type) const;
  // Runs the converter of `key`, failing when there is none yet.
  void run_converter(const std::string& key, const std::string& new_name,
                     const std::string& name);

  // A conversion whose Target name is fixed and recorded.
  struct Pending {
    std::string name, upper, type, new_name;
    std::optional<std::string> previous;  // the rule to put back on failure
  };
  // Counts, dispatches and records the result; on failure reports it and
  // undoes the rule.
  std::string run_conversion(const Pending& conversion);
  void undo_failed(const Pending& conversion, const std::exception& error);
  // Whether the conversion would run a converter (and so may nest further);
  // everything else is answered at once even past the bound.
  bool needs_converter(const std::string& upper, const std::string& type) const;
  // Runs `request` one level deeper; the outermost request works off the
  // queue once it is done, also when it failed.
  template <class Request>
  auto nested(Request&& request) -> decltype(request());
  void run_queued();

  RunContext& ctx_;
  ConverterTable converters_;
  std::unordered_map<std::string, TypeEntry> types_;
  // The (upper-case name, type) pairs whose conversion has started and not
  // failed, as "NAME\0TYPE".
  std::unordered_set<std::string> started_;
  int depth_ = 0;  // requests in progress
  long converted_ = 0;  // conversions counted so far, for the progress line
  std::deque<Pending> queued_;
  // The conversions in progress, outermost first.
  std::vector<Holder> holders_;
};

}  // namespace vexmoor
