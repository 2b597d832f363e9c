/*
 * Turns a spell number into a resource name by splitting it into a thousands digit and a
 * three-digit index.
 */
#include "rules/spell_numbers.h"

#include "common/error.h"
#include "common/format.h"

namespace vexmoor {

std::string spell_resource_of_number(int64_t number) {
  static constexpr const char* kPrefixes[] = {"SPPR", "SPWI", "SPIN", "SPCL"};
  if (number < 1000 || number > 4999)
    throw Failure(format("Spell_to_num_res %lld", static_cast<long long>(number)));
  // 3007 picks prefix 2, SPIN, and gives SPIN007.
  return format("%s%03d", kPrefixes[number / 1000 - 1], static_cast<int>(number % 1000));
}

}  // namespace vexmoor
