// The IWD2 creature (CRE V2.2) written from a mutated creature record.
//
// The result is the Target template creature "CHARBASE" cut to its fixed
// header (0x62E bytes, ending with the dialogue reference), the record's
// fields written into that header, and every table after it made afresh:
// the 75 spell pages laid back to back from 0x62E in the format's order
// (7 casting classes x 9 levels, 9 domain pages, innate abilities, songs,
// shapes; each page its 16-byte entries and then its 8-byte trailer, empty
// pages included), the 104-byte item-slot table, the 20-byte items and an
// empty effect table, with every offset and count set.
#pragma once

#include <optional>
#include <string>

#include "common/byte_patcher.h"
#include "common/bytes.h"
#include "convert/convert_context.h"
#include "convert/creature/creature_record.h"

namespace vexmoor {

inline constexpr size_t kCre22HeaderSize = 0x62E;
inline constexpr size_t kCre22ItemSize = 20;
inline constexpr size_t kCre22SlotTableSize = 104;
inline constexpr int kCre22SlotCount = 50;

// The Target creature of the record. Fails when CHARBASE is missing or
// shorter than its header, or when a memorised spell is not in LISTSPLL; a
// LISTSPLL row that is not a number ends the program with status 1.
Bytes write_creature_iwd2(ConvertContext& ctx, const std::string& source_name,
                          const CreatureRecord& record);

// Pieces shared with the joinable-character writer of the saved games,
// each on a CRE V2.2 header:
// the seven colours, each above 119 replaced by a random one (skin from
// "random_skin", hair from "random_hair", any other 0..59);
void write_creature_colours(ConvertContext& ctx, BytePatcher& cre, const CreatureRecord& record);
// the Source sound slots at their Target offsets (other slots untouched);
void write_creature_sounds(BytePatcher& cre, const CreatureRecord& record);
// EA, general, race, class, specific and gender at 0x384, the alignment at
// 0x38F, the death variable at 0x394 (16 bytes) and the dialogue at 0x626;
void write_creature_identity(BytePatcher& cre, const CreatureRecord& record);
// the five scripts from 0x294 down in steps of 8, default first;
void write_creature_scripts(BytePatcher& cre, const CreatureRecord& record);
// one 20-byte item entry.
Bytes creature_item_entry(const CreatureItem& item);

// The Source sound slot whose sound the Target sound slot `target_slot`
// (counted from the sound table at 0xAC) takes, or nothing for a slot the
// conversion leaves as the template has it.
std::optional<size_t> source_sound_slot(size_t target_slot);

}  // namespace vexmoor
