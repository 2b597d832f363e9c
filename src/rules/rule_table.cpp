/*
 * Keeps the values of each pair as a stack in one hash map and answers with the top. Adding and
 * replacing both go through stack_for, which creates a missing stack, while lookups and removal
 * use a plain find and create nothing. Since a new stack is filled at once and an emptied one is
 * erased, the map keeps no empty stacks between calls.
 */
#include "rules/rule_table.h"

namespace vexmoor {

size_t NamePairHash::operator()(NamePairView key) const noexcept {
  size_t h = std::hash<std::string_view>{}(key.name);
  size_t c = std::hash<std::string_view>{}(key.category);
  // boost::hash_combine's mixing keeps (A, BC) and (AB, C) apart.
  return h ^ (c + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
}

// Room for the expected number of pairs is made up front, so filling the table that far causes no
// rehash.
RuleTable::RuleTable() { entries_.reserve(kExpectedEntries); }

std::vector<std::string>& RuleTable::stack_for(std::string_view name, std::string_view category) {
  auto it = entries_.find(NamePairView{name, category});
  if (it != entries_.end()) return it->second;
  // Key strings are built only for a new pair. The returned reference survives a later rehash, but
  // not the erasure of its entry.
  return entries_.emplace(NamePairKey{std::string(name), std::string(category)},
                          std::vector<std::string>{})
      .first->second;
}

void RuleTable::add_rule(std::string_view name, std::string_view category, std::string value) {
  stack_for(name, category).push_back(std::move(value));
}

const std::string* RuleTable::peek_rule(std::string_view name, std::string_view category) const {
  auto it = entries_.find(NamePairView{name, category});
  if (it == entries_.end() || it->second.empty()) return nullptr;
  return &it->second.back();
}

std::optional<std::string> RuleTable::find_rule(std::string_view name,
                                                std::string_view category) const {
  if (const std::string* value = peek_rule(name, category)) return *value;
  return std::nullopt;
}

void RuleTable::replace_rule(std::string_view name, std::string_view category, std::string value) {
  std::vector<std::string>& stack = stack_for(name, category);
  // Empty means stack_for has just created it. Otherwise only the top changes: [A, B] given C
  // becomes [A, C].
  if (stack.empty())
    stack.push_back(std::move(value));
  else
    stack.back() = std::move(value);
}

void RuleTable::remove_rule(std::string_view name, std::string_view category) {
  auto it = entries_.find(NamePairView{name, category});
  if (it == entries_.end()) return;
  if (!it->second.empty()) it->second.pop_back();
  // Dropping the emptied stack keeps size() a count of pairs that have values.
  if (it->second.empty()) entries_.erase(it);
}

std::vector<std::string> RuleTable::stack_of(std::string_view name,
                                             std::string_view category) const {
  auto it = entries_.find(NamePairView{name, category});
  return it == entries_.end() ? std::vector<std::string>{} : it->second;
}

}  // namespace vexmoor
