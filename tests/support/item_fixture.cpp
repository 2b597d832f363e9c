/*
 * Serialises item and spell descriptions into resource bytes. Each `bytes` call sizes a zeroed
 * buffer for the header and ability records, fills fields at fixed offsets and leaves the others
 * 0. Effects gather in a second buffer that is appended last, while a running index ties each
 * ability to its own stretch of that table.
 */
#include "support/item_fixture.h"

namespace vexmoor::testing {

namespace {

// The put helpers overwrite in place without a bounds check, so the buffer must already cover the
// field.
void put8(Bytes& b, size_t at, uint32_t v) { b[at] = static_cast<char>(v & 0xFF); }
void put16(Bytes& b, size_t at, uint32_t v) {
  put8(b, at, v);
  put8(b, at + 1, v >> 8);
}
// Low half first, and low byte first within it: 0x12345678 is stored as 78 56 34 12.
void put32(Bytes& b, size_t at, uint32_t v) {
  put16(b, at, v & 0xFFFF);
  put16(b, at + 2, v >> 16);
}
// Shorter text is padded with NULs and longer text is cut; text of exactly `length` characters
// gets no terminator.
void put_text(Bytes& b, size_t at, const std::string& text, size_t length) {
  for (size_t i = 0; i < length; ++i) b[at + i] = i < text.size() ? text[i] : '\0';
}

}  // namespace

Bytes fixture_effect_bytes(const FixtureEffect& e) {
  Bytes b(48, '\0');
  put16(b, 0x00, e.opcode);
  put8(b, 0x02, e.target);
  put8(b, 0x03, e.power);
  put32(b, 0x04, static_cast<uint32_t>(e.parameter1));
  put32(b, 0x08, static_cast<uint32_t>(e.parameter2));
  put8(b, 0x0C, e.timing_mode);
  put8(b, 0x0D, e.resistance);
  // This four-byte field starts at an offset that is not a multiple of four, so a plain struct
  // copy with its padding would not give this layout.
  put32(b, 0x0E, e.duration);
  put8(b, 0x12, e.probability1);
  put8(b, 0x13, e.probability2);
  put_text(b, 0x14, e.resource, 8);
  put32(b, 0x1C, e.dice_count);
  put32(b, 0x20, e.dice_sides);
  put32(b, 0x24, e.saving_throw_type);
  put32(b, 0x28, static_cast<uint32_t>(e.saving_throw_bonus));
  return b;
}

Bytes FixtureItem::bytes() const {
  const size_t header = 0x72, ability_size = 56;
  Bytes b(header + abilities.size() * ability_size, '\0');
  put_text(b, 0x00, signature, 8);
  put32(b, 0x08, static_cast<uint32_t>(unidentified_name));
  put32(b, 0x0C, static_cast<uint32_t>(identified_name));
  put32(b, 0x18, flags);
  put16(b, 0x1C, category);
  put32(b, 0x1E, usability);
  put_text(b, 0x22, appearance, 2);
  // The four kit bytes sit at every other offset; the bytes between them are other fields and stay
  // 0.
  put8(b, 0x29, kit_usability1);
  put8(b, 0x2B, kit_usability2);
  put8(b, 0x2D, kit_usability3);
  put8(b, 0x2F, kit_usability4);
  put8(b, 0x31, proficiency);
  put32(b, 0x34, price);
  put16(b, 0x38, stack);
  put_text(b, 0x3A, icon, 8);
  put16(b, 0x42, lore);
  put_text(b, 0x44, ground_icon, 8);
  put32(b, 0x4C, weight);
  put32(b, 0x50, static_cast<uint32_t>(unidentified_description));
  put32(b, 0x54, static_cast<uint32_t>(identified_description));
  put_text(b, 0x58, description_icon, 8);
  put32(b, 0x60, static_cast<uint32_t>(enchantment));
  put32(b, 0x64, header);
  put16(b, 0x68, static_cast<uint32_t>(abilities.size()));
  // `b` holds no effects yet, so its size is where the effect table will start: with two
  // abilities, 114 + 2 * 56 = 226.
  put32(b, 0x6A, static_cast<uint32_t>(b.size()));
  put16(b, 0x70, static_cast<uint32_t>(equipping_effects.size()));

  Bytes effects;
  for (const FixtureEffect& e : equipping_effects) effects += fixture_effect_bytes(e);
  // Counts effects, not bytes. With two equipping effects and abilities holding three and one, the
  // abilities' first indexes are 2 and 5.
  size_t index = equipping_effects.size();
  for (size_t i = 0; i < abilities.size(); ++i) {
    const FixtureAbility& a = abilities[i];
    size_t at = header + i * ability_size;
    put8(b, at + 0x00, a.type);
    put_text(b, at + 0x04, a.use_icon, 8);
    put16(b, at + 0x0E, a.range);
    // Negative values keep their two's complement bits: -2 is stored as FE FF.
    put16(b, at + 0x12, static_cast<uint16_t>(a.speed));
    put16(b, at + 0x14, static_cast<uint16_t>(a.to_hit));
    put16(b, at + 0x16, a.dice_sides);
    put16(b, at + 0x18, a.dice_count);
    put16(b, at + 0x1A, static_cast<uint16_t>(a.damage_bonus));
    put16(b, at + 0x1C, a.damage_type);
    put16(b, at + 0x1E, static_cast<uint32_t>(a.effects.size()));
    put16(b, at + 0x20, static_cast<uint32_t>(index));
    put16(b, at + 0x26, a.flags);
    put16(b, at + 0x28, a.armor_marker);
    for (const FixtureEffect& e : a.effects) effects += fixture_effect_bytes(e);
    index += a.effects.size();
  }
  return b + effects;
}

Bytes FixtureSpell::bytes() const {
  // Spells share the item's header size, but their ability records take 40 bytes, so one ability
  // puts the effect table at 114 + 40 = 154.
  const size_t header = 0x72, ability_size = 40;
  Bytes b(header + abilities.size() * ability_size, '\0');
  put_text(b, 0x00, signature, 8);
  put32(b, 0x08, static_cast<uint32_t>(unidentified_name));
  put32(b, 0x0C, static_cast<uint32_t>(identified_name));
  put_text(b, 0x10, casting_sound, 8);
  put16(b, 0x1C, type);
  put32(b, 0x34, level);
  put_text(b, 0x3A, icon, 8);
  put32(b, 0x50, static_cast<uint32_t>(description));
  put32(b, 0x64, header);
  put16(b, 0x68, static_cast<uint32_t>(abilities.size()));
  put32(b, 0x6A, static_cast<uint32_t>(b.size()));
  put16(b, 0x70, static_cast<uint32_t>(casting_effects.size()));
  Bytes effects;
  for (const FixtureEffect& e : casting_effects) effects += fixture_effect_bytes(e);
  size_t index = casting_effects.size();
  for (size_t i = 0; i < abilities.size(); ++i) {
    size_t at = header + i * ability_size;
    put8(b, at + 0x00, abilities[i].type);
    put16(b, at + 0x02, abilities[i].location);
    put_text(b, at + 0x04, abilities[i].use_icon, 8);
    put8(b, at + 0x0C, abilities[i].target);
    put16(b, at + 0x0E, abilities[i].range);
    put16(b, at + 0x10, abilities[i].minimum_level);
    put16(b, at + 0x12, abilities[i].casting_time);
    put16(b, at + 0x1E, static_cast<uint32_t>(abilities[i].effects.size()));
    // An ability without effects still records the current index, with a count of 0, and the next
    // ability starts at the same index.
    put16(b, at + 0x20, static_cast<uint32_t>(index));
    for (const FixtureEffect& e : abilities[i].effects) effects += fixture_effect_bytes(e);
    index += abilities[i].effects.size();
  }
  return b + effects;
}

}  // namespace vexmoor::testing
