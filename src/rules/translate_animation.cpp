/*
 * Applies an animation rule by walking the Source key index once for each prefix pair and linking
 * the matching BAMs under their new names. The symbol is returned unchanged, with no report and no
 * links, when no rule exists.
 */
#include "rules/translate_animation.h"

#include <optional>

#include "gamefiles/key_index.h"
#include "rules/naming.h"

namespace vexmoor {

std::string convert_animation(RulesContext& ctx, const std::string& symbol) {
  auto found = ctx.rules.animation_conversions.find(symbol);
  if (found == ctx.rules.animation_conversions.end()) return symbol;
  // A copy: linking may not touch the rules, but the answer must not depend on that.
  const AnimationConversion conversion = found->second;
  ctx.common.out.report_error("ANIMATE", "For Source [%s] we use Source BAMs to make [%s]\n",
                              symbol.c_str(), conversion.target.c_str());
  std::optional<uint16_t> bam = find_type_of_extension("BAM");
  const std::vector<KeyResourceEntry>& resources = ctx.source().key.resources;
  for (const auto& [source_prefix, target_prefix] : conversion.prefixes) {
    for (const KeyResourceEntry& entry : resources) {
      // Without a known BAM type nothing is linked, yet the rule's target is still returned.
      if (!bam || entry.type_code != *bam) continue;
      if (entry.name.compare(0, source_prefix.size(), source_prefix) != 0) continue;
      // Only the prefix changes: with AB to XY, ABG1 is linked as XYG1.
      link_source_resource(ctx, target_prefix + entry.name.substr(source_prefix.size()),
                           entry.name, "BAM");
    }
  }
  return conversion.target;
}

}  // namespace vexmoor
