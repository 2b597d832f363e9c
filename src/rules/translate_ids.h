// Translation of identifier values between the games.
//
// A Source value is named by its symbol in the Source's identifier file, the
// symbol is asked through the dispatcher under the file's name in lower case
// (so a rule such as ~SYMBOL.projectl~ [ ~OTHER~ ] redirects it), and the
// answer is looked up in the Target's file. Projectiles and icons write a
// ready-made rule line when they cannot be translated, so that a user can
// complete it and run again.
#pragma once

#include <cstdint>
#include <string>

#include "rules/rules_context.h"

namespace vexmoor {

// How translate_ids_value handles a symbol the Target file lacks.
enum class IdsReport { Off, On };

// The Target value of Source value `value` of Source file `source_file`,
// looked up in Target file `target_file`. 0 stays 0. A symbol the Target
// lacks gives, for TIME and SPECIFIC, the Source symbol read as a number
// (failing when it is not one); otherwise with reporting on, a line in the
// "IDS" error file and 0; with it off, the failure "not found".
int32_t translate_ids_value(RulesContext& ctx, int32_t value, const std::string& source_file,
                            const std::string& target_file, IdsReport report);

// A stored projectile number (one more than its PROJECTL value); an
// untranslatable one stays as it is and writes
// "~A.projectl~ [ ~B.projectl~ ]" to the "PROJECTL" error file.
int32_t convert_projectile(RulesContext& ctx, int32_t number);

// An icon number (SRCICON to TARGICON); an untranslatable one stays as it is
// and writes "~A.srcicon~ [ ~B.targicon~ ]" to the "ICON" error file.
int32_t convert_icon(RulesContext& ctx, int32_t number);

// The identifier file named by an IDS type number as effects store it
// (2 OBJECT ... 8 ALIGNMNT); "" for any other number.
std::string ids_type_file(int64_t number);

// The symbol of `number` in the game's file, or the number in decimal when
// the file has no such entry or the game no such file.
std::string symbol_or_number(RulesContext& ctx, Game& game, const std::string& file,
                             int32_t number);

}  // namespace vexmoor
