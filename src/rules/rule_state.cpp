/*
 * Keeps names, link requests and the conversion record in append-only rows, with hash indexes that
 * hold row numbers beside them. An insertion stores the row first and then indexes its number, so
 * a lookup can go from hash to row and compare the actual texts. Link requests and record rows are
 * checked for duplicates before they are stored, whereas a naming pair is stored unchecked.
 * Conversions in progress form a stack, whose top supplies the Source name when a save is noted.
 */
#include "rules/rule_state.h"

namespace vexmoor {

std::optional<std::string_view> NamingState::assigned(std::string_view upper,
                                                      std::string_view type) const {
  uint32_t row = find(kSource, upper, type);
  if (row == RowIndex::kNone) return std::nullopt;
  return names_.text(row, kTarget);
}

std::optional<std::string_view> NamingState::taken_by(std::string_view target,
                                                      std::string_view type) const {
  uint32_t row = find(kTarget, target, type);
  if (row == RowIndex::kNone) return std::nullopt;
  return names_.text(row, kSource);
}

uint32_t NamingState::find(Field name_field, std::string_view name, std::string_view type) const {
  const RowIndex& index = name_field == kSource ? by_source_ : by_target_;
  // The hash only narrows the search; the text comparison settles it, so two keys with equal
  // hashes stay apart. Name and type must be hashed in the same order as in assign.
  return index.find(hash_texts({name, type}), [&](uint32_t row) {
    return names_.text(row, name_field) == name && names_.text(row, kType) == type;
  });
}

void NamingState::assign(std::string_view upper, std::string_view type, std::string_view target) {
  uint32_t row = names_.append({upper, type, target});
  by_source_.insert(hash_texts({upper, type}), row);
  by_target_.insert(hash_texts({target, type}), row);
}

bool LinkQueue::add(LinkRequest request) {
  // Taken before the request is moved from below, since its strings cannot be relied on
  // afterwards.
  const size_t hash = hash_texts({request.target_name, request.source_name, request.type});
  if (index_.find(hash, [&](uint32_t row) { return requests_[row] == request; }) !=
      RowIndex::kNone)
    return false;
  requests_.push_back(std::move(request));
  index_.insert(hash, static_cast<uint32_t>(requests_.size() - 1));
  return true;
}

void NameRecord::begin_conversion(std::string source_name, std::string type) {
  in_progress_.emplace_back(std::move(source_name), std::move(type));
}

void NameRecord::end_conversion() {
  // An end without a matching begin is ignored; popping an empty vector would be undefined
  // behaviour.
  if (!in_progress_.empty()) in_progress_.pop_back();
}

void NameRecord::note_saved(const std::string& target_name, const std::string& type) {
  // With an "ITM" conversion innermost, saving a "BAM" adds no row, even if an outer conversion is
  // of type "BAM".
  if (in_progress_.empty() || in_progress_.back().second != type) return;
  add(NameRecordRow{in_progress_.back().first, type, target_name});
}

bool NameRecord::add(const NameRecordRow& row) {
  const size_t hash = hash_texts({row.source_name, row.type});
  if (index_.find(hash, [&](uint32_t i) {
        return rows_.text(i, 0) == row.source_name && rows_.text(i, 1) == row.type;
      }) != RowIndex::kNone)
    return false;
  uint32_t added = rows_.append({row.source_name, row.type, row.target_name});
  index_.insert(hash, added);
  return true;
}

NameRecordRow NameRecord::row(size_t index) const {
  const uint32_t i = static_cast<uint32_t>(index);
  return {std::string(rows_.text(i, 0)), std::string(rows_.text(i, 1)),
          std::string(rows_.text(i, 2))};
}

std::string NameRecord::text() const {
  size_t bytes = 0;
  // The 3 covers two tabs and the line feed: "AB", "ITM", "CD" take 7 + 3 = 10 bytes.
  for (uint32_t i = 0; i < rows_.size(); ++i)
    bytes += rows_.text(i, 0).size() + rows_.text(i, 1).size() + rows_.text(i, 2).size() + 3;
  std::string text;
  text.reserve(bytes);
  for (uint32_t i = 0; i < rows_.size(); ++i) {
    text += rows_.text(i, 0);
    text += '\t';
    text += rows_.text(i, 1);
    text += '\t';
    text += rows_.text(i, 2);
    text += '\n';
  }
  return text;
}

// The match is exact and case-sensitive. The pointer refers to a member of this object, so writes
// through it change the state itself.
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
