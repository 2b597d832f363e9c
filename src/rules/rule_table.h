// The rule table: for every (name, category) pair, a stack of texts.
//
// It holds the rules read from the rule files and every answer the
// conversion has given, so a second question about the same pair gets the
// first answer. Keys are compared byte for byte: callers upper-case names
// before they store or ask (categories keep their case). Lookups take views
// and allocate nothing.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vexmoor {

// A (name, category) pair used as a hash key, with lookups by views.
struct NamePairKey {
  std::string name;
  std::string category;
};

struct NamePairView {
  std::string_view name;
  std::string_view category;
};

struct NamePairHash {
  using is_transparent = void;
  size_t operator()(NamePairView key) const noexcept;
  size_t operator()(const NamePairKey& key) const noexcept {
    return (*this)(NamePairView{key.name, key.category});
  }
};

struct NamePairEqual {
  using is_transparent = void;
  static NamePairView view(const NamePairKey& key) { return {key.name, key.category}; }
  static NamePairView view(NamePairView key) { return key; }
  template <class A, class B>
  bool operator()(const A& a, const B& b) const noexcept {
    NamePairView x = view(a), y = view(b);
    return x.name == y.name && x.category == y.category;
  }
};

template <class Value>
using NamePairMap = std::unordered_map<NamePairKey, Value, NamePairHash, NamePairEqual>;

class RuleTable {
 public:
  static constexpr size_t kExpectedEntries = 65000;

  RuleTable();

  // Pushes a value that hides the older ones.
  void add_rule(std::string_view name, std::string_view category, std::string value);
  // The newest value, or nothing.
  std::optional<std::string> find_rule(std::string_view name, std::string_view category) const;
  // The same without a copy; the pointer is valid until the table changes.
  const std::string* peek_rule(std::string_view name, std::string_view category) const;
  // Overwrites the newest value, or adds one when there is none.
  void replace_rule(std::string_view name, std::string_view category, std::string value);
  // Pops the newest value, uncovering the one below; nothing when there is none.
  void remove_rule(std::string_view name, std::string_view category);

  // Number of (name, category) pairs that hold at least one value.
  size_t size() const { return entries_.size(); }
  // Every value of the pair, oldest first (empty when none).
  std::vector<std::string> stack_of(std::string_view name, std::string_view category) const;

 private:
  std::vector<std::string>& stack_for(std::string_view name, std::string_view category);

  NamePairMap<std::vector<std::string>> entries_;
};

}  // namespace vexmoor
