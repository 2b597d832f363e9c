// The value of a string in dialogue and script text and in translation
// files: a strref of the string tables, a string given inline, or a
// reference to a numbered translation string.
#pragma once

#include <cstdint>
#include <variant>

#include "gamefiles/tlk.h"

namespace vexmoor {

struct StrRef {
  int32_t strref = -1;
  bool operator==(const StrRef&) const = default;
};

// A string given inline (text and sound, female text and sound).
struct LocalString {
  StringSpec spec;
  bool operator==(const LocalString&) const = default;
};

struct TranslationRef {
  int32_t number = 0;
  bool operator==(const TranslationRef&) const = default;
};

using StringValue = std::variant<StrRef, LocalString, TranslationRef>;

}  // namespace vexmoor
