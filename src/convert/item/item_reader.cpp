// The item and spell readers, walked through the converters' item layout.
#include "convert/item/item_reader.h"

#include "common/byte_patcher.h"
#include "common/format.h"
#include "convert/item/item_format.h"
#include "convert/item/item_record.h"
#include "gamefiles/tlk.h"
#include "rules/translate_effects.h"

namespace vexmoor {

namespace {

// The names to show values by, if any, and the text being built.
struct Listing {
  // Null when there is nothing to look names up in; symbol and strref then show the bare number.
  // The pointer is borrowed and must outlive the listing.
  ReaderNames* names;
  std::string text;

  // Gives the symbol with a leading space, or an empty string without names or a matching entry,
  // so a caller can append it straight after the number.
  std::string symbol(std::initializer_list<const char*> files, int32_t number) {
    const IdsEntry* entry = names ? names->find(files, number) : nullptr;
    return entry ? " " + entry->symbol : "";
  }

  // Pads the name to 26 columns so the values line up; the longest name used here,
  // unidentified_description, has 24 characters and still leaves two spaces.
  void field(const char* name, const std::string& value) {
    text += format("%-26s%s\n", name, value.c_str());
  }
  void strref(const char* name, int32_t value) {
    if (names == nullptr) return field(name, std::to_string(value));
    field(name, std::to_string(value) + " " + describe_strref_one_line(names->game.dialog, value));
  }

  // Items and spells share this line. The saving throw bonus carries its sign: 2 dice of 6 show as
  // 2d6, save type 4 with bonus -2 as 4-2 and with bonus 0 as 4+0. The temporary strings passed
  // through c_str live until the whole statement ends.
  void effect(const std::string& indent, const EffectRecord& e) {
    text += format(
        "%seffect %u%s: target %u power %u p1 %d p2 %d timing %u resistance %u duration %u "
        "probability %u-%u resource [%s] dice %ud%u save %u%+d\n",
        indent.c_str(), e.opcode, symbol({"TARGOP", "SRCOP"}, e.opcode).c_str(), e.target,
        e.power, e.parameter1, e.parameter2, e.timing_mode, e.resistance, e.duration,
        e.probability1, e.probability2, e.resource.c_str(), e.dice_count, e.dice_sides,
        e.saving_throw_type, e.saving_throw_bonus);
  }
};

// Text to follow the type number, with its own leading space; a type outside 1 to 4 adds nothing,
// so the number stands alone.
const char* ability_type_name(uint8_t type) {
  switch (type) {
    case 1: return " (melee)";
    case 2: return " (ranged)";
    case 3: return " (magical)";
    case 4: return " (launcher)";
    default: return "";
  }
}

// What the listing shows is read here, and only here can it fail.
ItemRecord read_listed_item(const std::string& name, std::string_view data) {
  // Taking substr from 0 accepts a view shorter than 8 bytes and returns what there is, so a
  // truncated or empty file fails the signature test instead of being read past its end.
  const std::string_view signature = data.substr(0, 8);
  if (signature != kItemSignatureV1 && signature != kItemSignatureV2)
    throw Failure(name + ".ITM: not an ITM V1 or V2.0 file");
  // A good signature does not prove that the header is whole; read_item checks the length before
  // it reads a field, and then the tables.
  return read_item(data, name + ".ITM");
}

void list_item(Listing& l, const std::string& name, std::string_view data) {
  const std::string signature(data.substr(0, 8));
  ItemRecord item = read_listed_item(name, data);
  l.field("signature", signature);
  l.strref("unidentified_name", item.unidentified_name);
  l.strref("identified_name", item.identified_name);
  l.field("flags", format("0x%04X", item.flags));
  l.field("category", std::to_string(item.category) + l.symbol({"TARGCAT"}, item.category));
  l.field("usability", format("0x%08X", item.usability));
  l.field("appearance", item.appearance);
  l.field("kit_usability", format("%u %u %u %u", item.kit_usability1, item.kit_usability2,
                                  item.kit_usability3, item.kit_usability4));
  l.field("proficiency", std::to_string(item.proficiency));
  l.field("price", std::to_string(item.price));
  l.field("stack", std::to_string(item.stack));
  l.field("icon", item.icon);
  l.field("ground_icon", item.ground_icon);
  l.field("lore", std::to_string(item.lore));
  l.field("weight", std::to_string(item.weight));
  // Both descriptions are bare numbers here, unlike the names above; with names at hand, the text
  // of the identified one follows at the end.
  l.field("unidentified_description", std::to_string(item.unidentified_description));
  l.field("identified_description", std::to_string(item.identified_description));
  l.field("description_icon", item.description_icon);
  l.field("enchantment", std::to_string(item.enchantment));
  l.text += format("equipping effects: %zu\n", item.equipping_effects.size());
  for (const EffectRecord& e : item.equipping_effects) l.effect("  ", e);
  for (size_t i = 0; i < item.abilities.size(); ++i) {
    const ItemAbility& a = item.abilities[i];
    l.text += format(
        "ability %zu: type %u%s use_icon [%s] range %u speed %d to_hit %d damage %ud%u%+d "
        "type %u flags 0x%04X armor_marker %u, %zu effects\n",
        i, a.type, ability_type_name(a.type), a.use_icon.c_str(), a.range, a.speed, a.to_hit,
        a.dice_count, a.dice_sides, a.damage_bonus, a.damage_type, a.flags, a.armor_marker,
        a.effects.size());
    for (const EffectRecord& e : a.effects) l.effect("  ", e);
  }
  // The full text needs the game's dialog table, so without names the listing ends after the
  // abilities.
  if (l.names == nullptr) return;
  l.text += "identified description:\n";
  int32_t description = item.identified_description;
  const TlkTable& dialog = l.names->game.dialog;
  // The sign is tested before the cast, which would turn a negative number into a huge index. A
  // description of -1, or one at or past the table's size, is shown as invalid with its number and
  // is not an error.
  if (description >= 0 && static_cast<size_t>(description) < dialog.size())
    l.text += std::string(dialog[static_cast<size_t>(description)].text.view()) + "\n";
  else
    l.text += format("<Invalid Strref %d>\n", description);
}

// Unlike an item, a spell is listed straight from its bytes with no record in between, so a table
// that does not fit is found partway; the exception then drops the unfinished text.
void list_spell(Listing& l, const std::string& name, std::string_view bytes) {
  Bytes data(bytes);  // the patcher walks a mutable buffer
  if (!data.starts_with(kSpellSignature)) throw Failure(name + ".SPL: not an SPL V1 file");
  // Must come before the header reads below: the furthest of them is the 2-byte count at 0x70,
  // which ends exactly at 0x72.
  if (data.size() < kSpellHeaderSize) throw Failure(name + ".SPL: SPL is too small");
  BytePatcher spell(data, name + ".SPL");
  l.strref("unidentified_name", spell.i32(kSpellUnidentifiedName));
  l.strref("identified_name", spell.i32(kSpellIdentifiedName));
  l.field("casting_sound", spell.resref_at(kSpellCastingSound));
  l.field("icon", spell.resref_at(kSpellIcon));
  l.strref("description", spell.i32(kSpellDescription));
  // Held in 64 bits so that adding first * 48 cannot wrap: a wrapped sum could land back inside
  // the file and pass for a valid offset.
  const uint64_t table = spell.u32(kSpellEffectOffset);
  // With the table at 0x9A, entry 2 starts at 0x9A + 2 * 48 = 0xFA.
  auto list_effects = [&](const std::string& section, uint64_t first, uint64_t count) {
    spell.for_each_at(section, table + first * kEffectSize, count, kEffectSize,
                      [&](BytePatcher& e, size_t) { l.effect("  ", read_effect_record(e.view(), 0)); });
  };
  l.text += format("casting effects: %u\n", spell.u16(kSpellCastingEffectCount));
  // The casting effects are taken from entry 0; the first index stored in the header is not read.
  list_effects("casting effects", 0, spell.u16(kSpellCastingEffectCount));
  spell.for_each(
      "abilities", kSpellAbilityOffset, kSpellAbilityCount, kSpellAbilitySize,
      [&](BytePatcher& a, size_t index) {
        // Here the stored first index chooses the effects, whereas read_item counts through the
        // table in order. Two abilities that name the same range therefore both list it.
        uint16_t count = a.u16(kAbilityEffectCount), first = a.u16(kAbilityFirstEffect);
        l.text += format("ability %zu: use_icon [%s] first effect %u, %u effects\n", index,
                         a.resref_at(kAbilityUseIcon).c_str(), first, count);
        list_effects("effects of ability " + std::to_string(index), first, count);
      },
      2);
}

}  // namespace

std::string describe_item(std::string_view bytes, const std::string& name, ReaderNames* names) {
  Listing listing{names, {}};
  list_item(listing, name, bytes);
  return listing.text;
}

void check_item(std::string_view bytes, const std::string& name) {
  read_listed_item(name, bytes);
}

std::string describe_spell(std::string_view bytes, const std::string& name, ReaderNames* names) {
  Listing listing{names, {}};
  list_spell(listing, name, bytes);
  return listing.text;
}

}  // namespace vexmoor
