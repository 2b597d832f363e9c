// printf-style formatting into std::string. The program's messages are
// printf format strings, so they are used as they stand.
#pragma once

#include <cstdarg>
#include <string>

namespace vexmoor {

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string vformat(const char* fmt, va_list args);

}  // namespace vexmoor
