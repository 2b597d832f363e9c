// Translation of creature animations.
//
// Most animation symbols mean the same in both games. A "convert_animation"
// or "rename_animation" rule names a Target animation made from Source BAMs:
// every Source BAM whose name begins with one of the rule's prefixes is
// linked into the Target under the matching Target prefix.
#pragma once

#include <string>

#include "rules/rules_context.h"

namespace vexmoor {

// The Target animation symbol of Source symbol `symbol`; the symbol itself
// when no rule converts it. A converted one writes
// "For Source [%s] we use Source BAMs to make [%s]\n" to the "ANIMATE" error
// file and links its BAMs.
std::string convert_animation(RulesContext& ctx, const std::string& symbol);

}  // namespace vexmoor
