// The fields of one side of `vexmoor-inspect diff`, read with the readers
// the other inspect verbs use, so the comparison shows what those verbs
// show:
//
//   - areas, tilesets, saved games, world maps, stores: the reference
//     layout of the format's version (convert/reference_layout), each
//     section's count and offset, every named reference field, and with
//     `with_bytes` the bytes between them in four-byte words;
//   - creatures (both formats), items, spells: the lines of the creature,
//     item and spell readers, split into their fields;
//   - compiled scripts: every trigger, response and action of every block
//     as script source, with the game's own identifiers;
//   - dialogues: every state and reply with its texts, triggers, actions,
//     journal entry and link;
//   - tables (2DA, IDS): one field per row, by the row's first word;
//   - anything else (carried-over images, sounds, tilesets): its size and a
//     digest of its bytes.
//
// Strrefs are shown with their text in the side's own string table.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/bytes.h"
#include "common/common.h"
#include "convert/reference_layout.h"
#include "gamefiles/game.h"
#include "inspect/diff_listing.h"

namespace vexmoor::inspect {

struct DiffSide {
  Common& common;
  Game& game;
  std::string name;  // upper case, without the extension
  std::string type;  // upper case
  Bytes bytes;
};

// The fields of the side's resource, by its type. `with_bytes` adds the
// quiet fields of the bytes between the named ones (for two resources of one
// layout, where the same offset means the same field). A resource its reader
// does not take fails with the reader's message.
DiffFields fields_of(DiffSide& side, bool with_bytes);

// Script blocks paired by their triggers' names rather than by their
// numbers: the Target's fields of a block are keyed by the number of the
// Source block it came from, and a block the conversion added is keyed
// "Target block N". (A converted script may gain blocks the Source has not.)
void match_script_blocks(const DiffFields& source, DiffFields& target);

// A CRE V2.2 made from a CRE V1.0 keeps its sounds in other slots: the
// Target's "sounds slot N" fields are keyed by the Source slot the
// conversion took each from, and a slot it did not fill is keyed
// "sounds Target slot N".
void match_sound_slots(DiffFields& target);

// Each reader's fields, for the types above. The fields of a fixed-layout
// resource are keyed by section and field name (unnamed fields by type and
// offset), so two layouts of one format line up wherever each puts a field.
DiffFields reference_fields(std::string_view bytes, const std::string& what,
                            const std::vector<ReferenceSection>& sections,
                            const TlkTable* strings, bool with_bytes);
DiffFields listing_fields(std::string_view listing);
DiffFields item_listing_fields(std::string_view listing);
DiffFields table_fields(std::string_view text);
DiffFields opaque_fields(std::string_view bytes);

}  // namespace vexmoor::inspect
