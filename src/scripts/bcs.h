// Compiled scripts (BCS): the engines' line-oriented text of keywords
// (SC CR CO TR RS RE AC OB), numbers and quoted strings.
//
// Objects come in two layouts: 12 numbers and a name (BG1, BG2), or 13
// numbers, a rectangle, the name and two more numbers (games with SUBRACE).
// The reader accepts both and the two soft omissions real scripts show (an
// action's missing int3 and missing strings); the writer emits the layout of
// the game it writes for.
#pragma once

#include <string>
#include <string_view>

#include "common/parse_context.h"
#include "scripts/script.h"

namespace vexmoor {

// Reads the compiled text. The caller's parse context on `parse` names the
// text in reports; syntax errors are reported there and fail.
Script parse_bcs(ParseStack& parse, std::string_view text);

// Appends the compiled text of the script in the object layout chosen by
// `has_subrace` (the flag of the game written for).
void print_bcs(bool has_subrace, std::string& out, const Script& script);
std::string print_bcs(bool has_subrace, const Script& script);

}  // namespace vexmoor
