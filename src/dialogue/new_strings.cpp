/*
 * Hands out strrefs for strings, one per distinct string: the hash finds candidate rows through
 * the index, full equality with the queued string decides, and only a miss appends a row.
 */
#include "dialogue/new_strings.h"

#include <algorithm>
#include <functional>
#include <string_view>

namespace vexmoor {

size_t StringSpecHash::operator()(const StringSpec& s) const {
  std::hash<std::string_view> h;
  size_t v = h(s.text);
  for (std::string_view part : {std::string_view(s.sound), std::string_view(s.female_text),
                                std::string_view(s.female_sound)})
    v = v * 1000003u ^ h(part);
  return v;
}

int32_t NewStrings::queue_new_string(const StringSpec& spec) {
  const size_t hash = StringSpecHash{}(spec);
  uint32_t found = index_.find(hash, [&](uint32_t row) { return queue_[row].first == spec; });
  if (found != RowIndex::kNone) return queue_[found].second;
  queue_.emplace_back(spec, next_new_strref_);
  try {
    index_.insert(hash, static_cast<uint32_t>(queue_.size() - 1));
  } catch (...) {
    // Without this the row would stay queued but unindexed, and its strref, not yet consumed,
    // would be handed out twice.
    queue_.pop_back();
    throw;
  }
  return next_new_strref_++;
}

const StringSpec* NewStrings::queued_string(int32_t strref) const {
  // Handed out in increasing order, so the queue is sorted by strref.
  auto found = std::lower_bound(
      queue_.begin(), queue_.end(), strref,
      [](const std::pair<StringSpec, int32_t>& entry, int32_t value) { return entry.second < value; });
  // The search stops at the first strref not below the wanted one, which may be a larger one.
  if (found == queue_.end() || found->second != strref) return nullptr;
  return &found->first;
}

}  // namespace vexmoor
