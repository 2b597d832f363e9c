/*
 * Streams a script text through its view and throws when its length passes 32 bits.
 */
#include "scripts/short_string.h"

#include <ostream>
#include <stdexcept>

namespace vexmoor {

std::ostream& operator<<(std::ostream& out, const ShortString& text) { return out << text.view(); }

void ShortString::too_long() { throw std::length_error("text too long for a script field"); }

}  // namespace vexmoor
