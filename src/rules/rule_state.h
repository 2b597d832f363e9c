// Everything the rules hold for one run: the rule table, the side tables
// that loader categories fill for particular converters, the conversions the
// rule files ask for, and the naming and linking state.
//
// One instance lives from start-up to exit; tests make a fresh one per case.
// Nothing here is cleared during a run.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "common/row_index.h"
#include "rules/game_tables.h"
#include "rules/rule_table.h"

namespace vexmoor {

inline constexpr size_t kMemorizeSlots = 10;  // slots 0 to 9
inline constexpr size_t kWeaponTiers = 3;     // tiers 0 to 2

// One weapon or ammunition table: per tier, item names as written.
using WeaponTiers = std::array<std::vector<std::string>, kWeaponTiers>;

// How a Source animation is made in the Target: the Target animation symbol
// and the BAM name prefixes to link, as (Source prefix, Target prefix).
struct AnimationConversion {
  std::string target;
  std::vector<std::pair<std::string, std::string>> prefixes;
  bool operator==(const AnimationConversion&) const = default;
};

// A conversion a brace entry asks for. `target_name` was fixed when the rule
// was read; the driver converts the pair under that name even though the
// rule answering it already exists.
struct RequestedConversion {
  std::string name;  // the Source name as written
  std::string type;
  std::string target_name;
  bool operator==(const RequestedConversion&) const = default;
};

// A Source resource to be listed in the Target index under a Target name.
struct LinkRequest {
  std::string target_name;
  std::string source_name;
  std::string type;
  bool operator==(const LinkRequest&) const = default;
};

// Which Target names are taken, and what each Source resource became. The
// type is the resource type, "WED" counting as "ARE". Each name is held once,
// in one table of (upper Source name, type, Target name) rows found both ways.
class NamingState {
 public:
  // The Target name of (upper Source name, type), or nullopt.
  std::optional<std::string_view> assigned(std::string_view upper, std::string_view type) const;
  // The upper Source name that took (Target name, type), or nullopt.
  std::optional<std::string_view> taken_by(std::string_view target, std::string_view type) const;
  // Records the pair's name; neither key may be known yet.
  void assign(std::string_view upper, std::string_view type, std::string_view target);

  int next_area_number = 0;
  int next_collision_number = 0;

 private:
  enum Field { kSource, kType, kTarget };
  uint32_t find(Field name_field, std::string_view name, std::string_view type) const;

  TextRows<3> names_;
  RowIndex by_source_;  // (Source name, type)
  RowIndex by_target_;  // (Target name, type)
};

// The Source resources to add to the Target index, each once, in the order
// they were first asked for (so the index comes out the same every run).
class LinkQueue {
 public:
  // False when the triple was already queued.
  bool add(LinkRequest request);
  const std::vector<LinkRequest>& requests() const { return requests_; }
  size_t size() const { return requests_.size(); }

 private:
  std::vector<LinkRequest> requests_;
  RowIndex index_;  // over requests_
};

// The run's record of Target names: one row per Source resource that the
// run converted (under the name its converter saved it as) or linked into
// the Target index, in the order they were made. A row is kept once per
// (Source name, type); the first one stands.
struct NameRecordRow {
  std::string source_name;  // upper case
  std::string type;
  std::string target_name;
  bool operator==(const NameRecordRow&) const = default;
};

// Where a run writes its record, in the Target folder.
inline constexpr const char* kNameRecordPath = "vexmoor/names.tsv";

class NameRecord {
 public:
  // Between these two calls the converter of Source resource (name, type)
  // runs; conversions nest, the innermost is the one in progress.
  void begin_conversion(std::string source_name, std::string type);
  void end_conversion();
  // A Target resource was saved: a row for the conversion in progress when
  // it is of that conversion's type (a converter saves its own resource;
  // whatever else it writes is not a conversion of it).
  void note_saved(const std::string& target_name, const std::string& type);
  // False when (Source name, type) has a row already.
  bool add(const NameRecordRow& row);

  size_t size() const { return rows_.size(); }
  NameRecordRow row(size_t index) const;
  // "SOURCE<TAB>TYPE<TAB>TARGET\n" per row.
  std::string text() const;

 private:
  TextRows<3> rows_;  // (Source name, type, Target name)
  RowIndex index_;    // (Source name, type)
  std::vector<std::pair<std::string, std::string>> in_progress_;  // (Source name, type)
};

struct RuleState {
  RuleState() {
    animation_conversions.reserve(31);
    wed_overlays.reserve(255);
  }

  RuleTable rule_table;

  // Target spell resources per memorization slot.
  std::array<std::vector<std::string>, kMemorizeSlots> random_memorize;
  WeaponTiers random_arrow, random_bolt, random_bow, random_bullet, random_melee, random_sling,
      random_xbow;
  std::vector<int64_t> random_hair;
  std::vector<int64_t> random_skin;
  // Keys as written in the rule (no case change); the newest binding wins.
  std::unordered_map<std::string, AnimationConversion> animation_conversions;
  // creature -> (script -> replacement script)
  std::unordered_map<std::string, std::unordered_map<std::string, std::string>>
      creature_script_tweaks;
  std::unordered_map<std::string, std::vector<int64_t>> wed_overlays;
  // Front first: brace entries come out in the reverse of their load order.
  std::deque<RequestedConversion> requested_conversions;

  NamingState naming;
  LinkQueue link_queue;
  NameRecord name_record;

  // Read on the first question about spell limits, then kept.
  std::optional<SpellLimits> spell_limits;
  // The fixed header of the Target's creature template (IWD2's CHARBASE.CRE),
  // read by the first creature written from it, then kept: the run never
  // writes that file. Left empty while the template cannot be read.
  std::optional<std::string> creature_template_header;
  // Whether the effects of items and spells patched in place have their
  // opcodes translated; decided on the first such effect, then kept.
  std::optional<bool> effect_opcodes_translated;

  // The weapon table of a loader category ("random_bow", ...), or nullptr.
  WeaponTiers* weapon_table(std::string_view category);
};

}  // namespace vexmoor
