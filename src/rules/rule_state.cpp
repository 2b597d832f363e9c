/*
 * Keeps link requests unique in first-asked order, and maps weapon categories to the tables that
 * rule loading fills.
 */
#include "rules/rule_state.h"

namespace vexmoor {

bool LinkQueue::add(LinkRequest request) {
  std::string key = request.target_name;
  // The null bytes keep the parts apart: "AB" with "C" and "A" with "BC" would otherwise give the
  // same key.
  key += '\0';
  key += request.source_name;
  key += '\0';
  key += request.type;
  if (!seen_.insert(std::move(key)).second) return false;
  requests_.push_back(std::move(request));
  return true;
}

// The match is exact, case included.
WeaponTiers* RuleState::weapon_table(std::string_view category) {
  if (category == "random_arrow") return &random_arrow;
  if (category == "random_bolt") return &random_bolt;
  if (category == "random_bow") return &random_bow;
  if (category == "random_bullet") return &random_bullet;
  if (category == "random_melee") return &random_melee;
  if (category == "random_sling") return &random_sling;
  if (category == "random_xbow") return &random_xbow;
  return nullptr;
}

}  // namespace vexmoor
