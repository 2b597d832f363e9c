// Translation of effects, the 48-byte records that items and spells carry.
//
// An effect's opcode is translated through the pseudo identifier files
// SRCOP and TARGOP; then, by the Target opcode's symbol, the one field that
// names a resource, a string or a portrait icon is converted like any other
// reference. An
// effect whose opcode has no Target counterpart is left out of its
// container (a wrong opcode would silently turn it into another effect),
// with a rule line in the "OPCODE" error file for the user to complete.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "common/bytes.h"
#include "rules/rules_context.h"

namespace vexmoor {

inline constexpr size_t kEffectRecordSize = 48;

// The fields of one effect, in file order (which is also the sort order).
struct EffectRecord {
  uint16_t opcode = 0;
  uint8_t target = 0;
  uint8_t power = 0;
  int32_t parameter1 = 0;
  int32_t parameter2 = 0;
  uint8_t timing_mode = 0;
  uint8_t resistance = 0;
  uint32_t duration = 0;
  uint8_t probability1 = 0;
  uint8_t probability2 = 0;
  std::string resource;  // up to 8 characters
  uint32_t dice_count = 0;
  uint32_t dice_sides = 0;
  uint32_t saving_throw_type = 0;
  int32_t saving_throw_bonus = 0;
  // Bytes 0x2C-0x2F of the slot (the special field): they travel with the
  // effect when effects are sorted, but take no part in the order.
  uint32_t special = 0;

  auto sort_key() const {
    return std::tie(opcode, target, power, parameter1, parameter2, timing_mode, resistance,
                    duration, probability1, probability2, resource, dice_count, dice_sides,
                    saving_throw_type, saving_throw_bonus);
  }
  auto operator<=>(const EffectRecord& other) const { return sort_key() <=> other.sort_key(); }
  bool operator==(const EffectRecord& other) const { return sort_key() == other.sort_key(); }
};

// The record at `offset`; fails when it does not fit in the data.
EffectRecord read_effect_record(std::string_view data, size_t offset);
// Writes the record over the 48 bytes at `offset` of an existing buffer.
void write_effect_record(Bytes& data, size_t offset, const EffectRecord& effect);

// The converted effect of container `container` (named in messages), as a
// sequence of zero or one effects. The opcode's SRCOP symbol (its number
// when there is none) is asked as "srcop"; an answer of "None" leaves the
// effect out silently, an answer the Target's TARGOP lacks leaves it out
// with "~SYMBOL.srcop~ [ ~~ ] // left out of CONTAINER" in the "OPCODE"
// error file. An opcode with no reference to convert writes a "VERIFY" line
// there. A reference whose conversion fails becomes "10KEG" for a creature
// and "None" for anything else. The portrait icon of "Display_portrait_icon"
// (its second parameter) goes through convert_icon.
std::vector<EffectRecord> convert_effect(RulesContext& ctx, const std::string& container,
                                         const EffectRecord& effect);

// Whether items and spells patched in place (for the Target's engine, in
// the Source's format) have their effects converted by convert_effect:
// always for an IWD2 Target, whose opcodes are numbered apart; for another
// Target when the Source has SRCOP and the Target TARGOP. Otherwise their
// opcodes are kept as they are, which the first call logs in one line.
bool translates_effect_opcodes(RulesContext& ctx);

// Every effect converted, sorted by opcode and then by all fields in order.
std::vector<EffectRecord> convert_effects(RulesContext& ctx, const std::string& container,
                                          const std::vector<EffectRecord>& effects);

}  // namespace vexmoor
