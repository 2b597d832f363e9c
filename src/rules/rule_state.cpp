#include "rules/rule_state.h"

namespace vexmoor {

bool LinkQueue::add(LinkRequest request) {
  std::string key = request.target_name;
  key += '\0';
  key += request.source_name;
  key += '\0';
  key += request.type;
  if (!seen_.insert(std::move(key)).second) return false;
  requests_.push_back(std::move(request));
  return true;
}

void NameRecord::begin_conversion(std::string source_name, std::string type) {
  in_progress_.emplace_back(std::move(source_name), std::move(type));
}

void NameRecord::end_conversion() {
  if (!in_progress_.empty()) in_progress_.pop_back();
}

void NameRecord::note_saved(const std::string& target_name, const std::string& type) {
  if (in_progress_.empty() || in_progress_.back().second != type) return;
  add(NameRecordRow{in_progress_.back().first, type, target_name});
}

bool NameRecord::add(NameRecordRow row) {
  std::string key = row.source_name;
  key += '\0';
  key += row.type;
  if (!seen_.insert(std::move(key)).second) return false;
  rows_.push_back(std::move(row));
  return true;
}

std::string NameRecord::text() const {
  std::string text;
  for (const NameRecordRow& row : rows_)
    text += row.source_name + '\t' + row.type + '\t' + row.target_name + '\n';
  return text;
}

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
