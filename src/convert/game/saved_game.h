// Saved-game conversion ("GAMEV1.1" of BG1, "GAMEV2.0" of BG2): the root of
// a whole conversion.
//
// The saved game names the current area and the joinable characters that
// are not in the party, each with its creature and its area; converting
// them walks the campaign. The joinable characters are converted twice: a
// first pass converts their references as any creature's and records, for
// the script converter, which override scripts belong to joinable
// characters (before their creatures, and so their scripts, are converted);
// a second pass converts each character again as a joinable character of
// the Target: a BG1 character with the BG1 creature converter, a BG2 one
// for IWD2 rebuilt into the creature prepared for it in the premade-NPC
// folder (npc_creature.h). An error in one character's entry is written to
// the "GAM" error file and only that entry is given up.
//
// The result is a "GAMEV2.0" saved game with the 400-byte familiar block of
// BG2 appended, saved as BALDUR.GAM whatever the Target name.
#pragma once

#include <string>
#include <vector>

#include "convert/convert_context.h"
#include "convert/reference_layout.h"

namespace vexmoor {

// Converts Source saved game `source_name`, with the run's converters.
void convert_saved_game(ConvertContext& ctx, const std::string& target_name,
                        const std::string& source_name);
// The same, converting BG1 joinable characters with the "CRE/BG1" converter
// of `converters`.
void convert_saved_game(ConvertContext& ctx, const std::string& target_name,
                        const std::string& source_name, const ConverterTable& converters);

// The header and the non-party character table with their reference fields.
const std::vector<ReferenceSection>& saved_game_reference_sections();
// The familiar block of a "GAMEV2.0" saved game (at the offset in 0x68).
const ReferenceSection& familiar_reference_section();

}  // namespace vexmoor
