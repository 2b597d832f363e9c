// IWD2's own saved-game format ("GAMEV2.2"), written from a converted BG2
// saved game.
//
// The header keeps its size (0xB4) and most of its fields; the party and
// non-party character records grow from 0x160 to 0x340 bytes in IWD2's
// arrangement of quick slots, and each embedded creature is IWD2's (CRE
// V2.2). The file is laid out again: header, party records and their
// creatures, non-party records and theirs, global variables, journal,
// pocket-plane locations, familiar block. BG2's stored locations, familiar
// extras and party inventory have no IWD2 form and are left out.
//
// A character record, as IWD2's own saved games lay it out:
//   0x000-0x08B  as BG2 (selection, order, creature offset and size,
//                creature name, orientation, area, position, view, action,
//                happiness, interaction counts)
//   0x08C-0x09B  quick weapons: weapon and off-hand slot words, sets 1-4
//   0x09C-0x0AB  their ability ("usable") words
//   0x0AC-0x0F3  nine quick-spell names; 0x0F4-0x0FC their class bytes
//   0x0FE-0x103  three quick-item slot words; 0x104-0x109 their abilities
//   0x10A-0x151  nine quick innates; 0x152-0x199 nine quick songs
//   0x19A-0x1BD  nine quick-slot dwords
//   0x1BE-0x1DD  name (32 bytes)
//   0x1DE        talk count (dword)
//   0x1E2-0x255  character statistics (0x74 bytes, as BG2's)
//   0x256-0x25D  sound set
//   0x25E-0x27D  voice set (32 bytes)
//   0x27E-0x33F  feat toggles, selected weapon and unknown: zero
// The documentation puts the talk count at 0x1C2, inside the name; the
// fields after the name follow it in the order the documentation gives,
// which is where IWD2's own saved games have them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/byte_patcher.h"
#include "common/bytes.h"
#include "convert/convert_context.h"
#include "convert/reference_layout.h"

namespace vexmoor {

inline constexpr size_t kIwd2CharacterSize = 0x340;

// The GAMEV2.2 form of the converted GAMEV2.0 saved game `game` (without
// its familiar block; `familiars` is the BG2 block, of which IWD2 keeps the
// nine names). Party members' creature and area and every quick spell are
// converted here; each character with an embedded creature gets its Target
// creature (CRE V2.2) embedded. `what` names the saved game in failures.
Bytes write_saved_game_v22(ConvertContext& ctx, const std::string& what, std::string_view game,
                           std::string_view familiars);

// Fails, naming the saved game and the section, unless the BG2 sections the
// GAMEV2.2 form carries over (party members, global variables, journal,
// pocket-plane locations) fit: checked before anything is converted.
void check_saved_game_v22_sections(const BytePatcher& game);

// The IWD2 record of one BG2 character record, references unconverted and
// no creature embedded (offset and size 0).
Bytes iwd2_character_record(std::string_view bg2_record);

// The header, the two character tables and the familiar block of a
// GAMEV2.2 saved game with their reference fields.
const std::vector<ReferenceSection>& saved_game_v22_reference_sections();

// Fails unless every embedded creature of the GAMEV2.2 saved game lies in
// the file and reads as an IWD2 creature.
void check_embedded_creatures(std::string_view game, const std::string& what);

}  // namespace vexmoor
