// Translation of string references between the games.
//
// A Source strref becomes a Target strref by its text and sound: an equal
// Target string is reused, any other is queued to be appended to the Target
// string tables at the end of the run, with the next free strref reserved
// for it now. The sound is a Source resource and is converted like any
// other reference.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/bytes.h"
#include "dialogue/string_value.h"
#include "gamefiles/tlk.h"
#include "rules/rules_context.h"

namespace vexmoor {

inline constexpr int32_t kNoStrref = -1;

// The Target strref of Source strref `strref`; -1 for 0, a negative strref
// or one past the Source main table.
int32_t convert_strref(RulesContext& ctx, int32_t strref);

// The strref of an equal Target string, else the strref reserved for it in
// the queue of new strings (equal strings share one).
int32_t new_target_string(RulesContext& ctx, const StringSpec& spec);
// The same for a bare text: no sound, no female text, no female sound.
int32_t new_target_string_of_text(RulesContext& ctx, const std::string& text);

// The Target strref of a dialogue string value: a Source strref as
// convert_strref, an inline string as new_target_string. A translation
// reference writes "No translation provided for @%d" to the "CONVERT" error
// file and fails with "cannot resolv trans str".
int32_t convert_dialogue_string(RulesContext& ctx, const StringValue& value);

// The converted strref of the 32-bit value at `offset`.
int32_t read_strref_field(RulesContext& ctx, std::string_view data, size_t offset);
// Converts the 32-bit strref at `offset` in place.
void convert_strref_field(RulesContext& ctx, Bytes& data, size_t offset);

}  // namespace vexmoor
