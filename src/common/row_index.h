// Look-up structures for many short rows held once.
//
// `RowIndex` finds rows that live elsewhere (a vector, a `TextRows`) by a
// hash of their key: open addressing over row numbers, each slot the key's
// hash in its high half and the row number + 1 in its low half (0: a free
// slot), at most half full. The caller hashes the key and says whether a
// row holds it, so the keys are not copied into the index.
//
// `TextRows` holds rows of a fixed number of texts in one character buffer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vexmoor {

class RowIndex {
 public:
  static constexpr uint32_t kNone = UINT32_MAX;

  // The row listed under `hash` that `holds(row)` accepts, or kNone.
  template <class Holds>
  uint32_t find(size_t hash, Holds&& holds) const {
    if (slots_.empty()) return kNone;
    const uint64_t high = high_half(hash);
    const size_t mask = slots_.size() - 1;
    for (size_t i = first_slot(high, mask); slots_[i] != 0; i = (i + 1) & mask) {
      if ((slots_[i] & ~kRowMask) != high) continue;
      const uint32_t row = static_cast<uint32_t>((slots_[i] & kRowMask) - 1);
      if (holds(row)) return row;
    }
    return kNone;
  }

  // Lists `row` under `hash`; the caller has found no row of that key.
  void insert(size_t hash, uint32_t row) {
    if (row >= kRowMask - 1) throw std::length_error("too many rows for one index");
    if ((count_ + 1) * 2 > slots_.size()) grow();
    const uint64_t high = high_half(hash);
    const size_t mask = slots_.size() - 1;
    size_t i = first_slot(high, mask);
    while (slots_[i] != 0) i = (i + 1) & mask;
    slots_[i] = high | (static_cast<uint64_t>(row) + 1);
    ++count_;
  }

  size_t size() const { return count_; }

 private:
  static constexpr uint64_t kRowMask = 0xffffffffu;
  static uint64_t high_half(size_t hash) {
    // Mixed first, so that a hash with weak high bits still spreads.
    uint64_t mixed = static_cast<uint64_t>(hash) * 0x9e3779b97f4a7c15ull;
    return mixed & ~kRowMask;
  }
  static size_t first_slot(uint64_t high, size_t mask) {
    return static_cast<size_t>(high >> 32) & mask;
  }
  void grow() {
    std::vector<uint64_t> slots(slots_.empty() ? 256 : slots_.size() * 2, 0);
    const size_t mask = slots.size() - 1;
    for (uint64_t slot : slots_) {
      if (slot == 0) continue;
      size_t i = first_slot(slot & ~kRowMask, mask);
      while (slots[i] != 0) i = (i + 1) & mask;
      slots[i] = slot;
    }
    slots_ = std::move(slots);
  }

  std::vector<uint64_t> slots_;
  size_t count_ = 0;
};

// A hash of several texts, as the indexes over `TextRows` use it.
inline size_t hash_texts(std::initializer_list<std::string_view> texts) {
  std::hash<std::string_view> h;
  size_t v = 0;
  for (std::string_view text : texts) v = (v ^ h(text)) * 1000003u;
  return v;
}

template <size_t Fields>
class TextRows {
 public:
  using Row = std::array<std::string_view, Fields>;

  uint32_t append(const Row& texts) {
    Entry entry{};
    for (size_t f = 0; f < Fields; ++f) {
      if (chars_.size() + texts[f].size() > UINT32_MAX)
        throw std::length_error("too many characters for one table");
      entry.start[f] = static_cast<uint32_t>(chars_.size());
      entry.length[f] = static_cast<uint32_t>(texts[f].size());
      chars_.append(texts[f]);
    }
    entries_.push_back(entry);
    return static_cast<uint32_t>(entries_.size() - 1);
  }

  std::string_view text(uint32_t row, size_t field) const {
    const Entry& entry = entries_[row];
    return std::string_view(chars_).substr(entry.start[field], entry.length[field]);
  }
  size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    std::array<uint32_t, Fields> start;
    std::array<uint32_t, Fields> length;
  };
  std::string chars_;
  std::vector<Entry> entries_;
};

}  // namespace vexmoor
