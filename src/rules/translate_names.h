// Translation of the resource names that resources hold, and the death
// variable each creature sets.
//
// A resource-name field is 8 bytes: the name up to its first zero byte,
// written back zero-padded (a longer answer is cut to 8).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "common/bytes.h"
#include "rules/rules_context.h"

namespace vexmoor {

// Converts the name field at `offset` in place. A failed conversion (already
// reported by the dispatcher) writes "10KEG" for a creature and "None" for
// any other type, so one bad reference never stops the containing resource.
// Only a field that does not fit in the data fails.
void convert_resref_field(RulesContext& ctx, Bytes& data, size_t offset, const std::string& type);

// The converted name of the field at `offset`, without writing it; failures
// go to the caller.
std::string read_resref_field(RulesContext& ctx, std::string_view data, size_t offset,
                              const std::string& type);

// Records that creature `creature` sets death variable `variable`. The same
// pair again changes nothing; a different variable for a creature that has
// one logs "ERROR: VARIABLE_OF_CRE: trying to associate two variables with
// %s.CRE: [%s] [%s]\n" and ends the program with status 1.
void variable_of_cre(RulesContext& ctx, const std::string& variable, const std::string& creature);

}  // namespace vexmoor
