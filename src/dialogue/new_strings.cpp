#include "dialogue/new_strings.h"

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
  auto [it, inserted] = index_.try_emplace(spec, next_new_strref_);
  if (!inserted) return it->second;
  queue_.emplace_back(spec, next_new_strref_);
  return next_new_strref_++;
}

}  // namespace vexmoor
