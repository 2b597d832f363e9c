// The joinable-character writer: a mutated creature record written into the
// Target creature (CRE V2.2) prepared for that character.
//
// Unlike the stand-alone creature writer, which builds a creature from the
// Target's generic template, this keeps everything the prepared creature
// holds (levels, hit points, saves, resistances, skills, feats, abilities,
// spell pages) and writes only who the character is: names, status,
// colours, portraits, sounds, scripts, identifiers, alignment, death
// variable and dialogue. The record's items replace the prepared ones: they
// are appended after the template's bytes and the template's own slot table
// points at them.
#pragma once

#include <string>

#include "common/bytes.h"
#include "convert/convert_context.h"
#include "convert/creature/creature_record.h"

namespace vexmoor {

// The Target creature of joinable character `source_name`. Fails unless
// the template is a CRE V2.2 with its whole fixed header and its slot table
// inside the file.
Bytes write_npc_creature(ConvertContext& ctx, const std::string& source_name,
                         const CreatureRecord& record, const Bytes& template_bytes);

}  // namespace vexmoor
