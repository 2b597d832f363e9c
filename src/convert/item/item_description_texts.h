// The vocabulary of generated item descriptions: the line of text each
// Target effect gets, dice texts, the names of creature types that effects
// act on, the weapon feat of each weapon kind and the figures of each armour
// kind. Every text here is output, written character for character.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "rules/rules_context.h"
#include "rules/translate_effects.h"

namespace vexmoor {

// "%+d" of the bonus when there are no dice, "%dd%d" without a bonus,
// else "%dd%d%+d".
std::string dice_text(int64_t count, int64_t sides, int64_t bonus);

// "Undead", "Orcs", ...; "??? %d ???" for a number without a name.
std::string creature_type_name(int32_t number);

// The feat a weapon of the kind (a TARGCAT symbol) needs, or nullptr.
const char* weapon_feat(std::string_view kind);

struct ArmourFigures {
  int max_dex_bonus = 0;
  int check_penalty = 0;
  int spell_failure = 0;  // percent
};
// The figures of an armour kind; zeros for any other kind.
ArmourFigures armour_figures(std::string_view kind);

// The text of an effect whose Target opcode symbol is `name`; "" when the
// effect gets no line. A name without a text writes "DESCRIBE %s\n" to the
// "OPCODE" error file and gives "%s %d %d" (name, both parameters). An
// immunity to an opcode the Target does not know gets no line, and a line
// in the "ITM" error file says so.
std::string effect_text(RulesContext& ctx, const std::string& item_name, const std::string& name,
                        const EffectRecord& effect);

}  // namespace vexmoor
