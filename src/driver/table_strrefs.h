// The table string-reference step: a Source 2DA table whose cells hold
// string references is copied into the Target override with every reference
// of 10000 or more replaced by its Target strref.
//
// The text is rebuilt rather than patched: lines are split at runs of line
// breaks (empty lines vanish), fields at runs of tabs and spaces (an empty
// field stays at either end of a line), and each field is written followed
// by one space, each line ended by "\n".
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace vexmoor {

struct RunContext;

// Smaller numbers in these tables are counts and identifiers, not strrefs.
inline constexpr int64_t kFirstTableStrref = 10000;

// The rebuilt table text; `convert` answers the Target strref of a Source one.
std::string translate_table_strrefs(std::string_view text,
                                    const std::function<int32_t(int32_t)>& convert);

// The step for one table name, as the key "convert.2da.strref" runs it once
// per value: loads the Source table, translates it and saves it into the
// Target override. ISLOFF and ISLON are skipped unless the Source has the
// expansion installed.
void convert_table_strrefs(RunContext& ctx, const std::string& table);

}  // namespace vexmoor
