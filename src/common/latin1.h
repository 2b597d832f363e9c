// Letter case for the byte texts of the games.
//
// Game texts are ISO-8859-1. `to_upper_latin1` maps a-z and the accented
// lower-case letters 0xE0-0xFE (except 0xF7, the division sign) to their
// capitals; 0xFF and 0xDF have no single-byte capital and stay. The ASCII
// forms touch only a-z / A-Z, for names that are compared as the engines do.
#pragma once

#include <string>
#include <string_view>

namespace vexmoor {

std::string to_upper_latin1(std::string_view text);
std::string to_lower_latin1(std::string_view text);
std::string to_upper_ascii(std::string_view text);
std::string to_lower_ascii(std::string_view text);
bool equals_ignoring_case(std::string_view a, std::string_view b);  // ASCII letters

}  // namespace vexmoor
