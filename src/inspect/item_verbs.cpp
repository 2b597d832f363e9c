// The item and spell verbs of vexmoor-inspect: the header fields by name,
// the abilities, and every effect with its opcode's symbol, so that a
// converted item or spell can be checked by eye. Items show their
// identified description in full.
//
// Opcode and category symbols come from the game's pseudo identifier files
// (TARGOP or SRCOP, TARGCAT), whichever the game has; without one the
// number stands alone.
#include <sstream>

#include "common/byte_patcher.h"
#include "common/common.h"
#include "common/files.h"
#include "common/format.h"
#include "common/latin1.h"
#include "convert/item_format.h"
#include "convert/item_record.h"
#include "gamefiles/game.h"
#include "inspect/verb_support.h"
#include "inspect/verbs.h"
#include "rules/translate_effects.h"
#include "scripts/ids_cache.h"

namespace vexmoor::inspect {

namespace {

using VerbCommon = LibraryCommon;

// NAME from NAME or NAME.EXT, where EXT must be `ext` in any case.
std::optional<std::string> resource_name(const std::string& word, const char* ext) {
  auto [name, given] = split_resource_name(word);
  if (given.empty()) return word.empty() ? std::nullopt : std::optional<std::string>(word);
  if (name.empty() || !equals_ignoring_case(given, ext)) return std::nullopt;
  return name;
}

// The game, its identifier files and the text being built.
struct Listing {
  Common& common;
  Game& game;
  IdsCache ids;
  std::string text;

  std::string symbol(std::initializer_list<const char*> files, int32_t number) {
    for (const char* file : files)
      if (const IdsTable* table = ids.find_ids(common, game, file))
        if (const IdsEntry* entry = table->find_number(number)) return " " + entry->symbol;
    return "";
  }

  void field(const char* name, const std::string& value) {
    text += format("%-26s%s\n", name, value.c_str());
  }
  void strref(const char* name, int32_t value) {
    field(name, std::to_string(value) + " " + describe_strref_one_line(game.dialog, value));
  }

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

const char* ability_type_name(uint8_t type) {
  switch (type) {
    case 1: return " (melee)";
    case 2: return " (ranged)";
    case 3: return " (magical)";
    case 4: return " (launcher)";
    default: return "";
  }
}

void list_item(Listing& l, const std::string& name, const Bytes& data) {
  const std::string signature = data.substr(0, 8);
  if (signature != kItemSignatureV1 && signature != kItemSignatureV2)
    throw Failure(name + ".ITM: not an ITM V1 or V2.0 file");
  ItemRecord item = read_item(data, name + ".ITM");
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
  l.text += "identified description:\n";
  int32_t description = item.identified_description;
  if (description >= 0 && static_cast<size_t>(description) < l.game.dialog.size())
    l.text += std::string(l.game.dialog[static_cast<size_t>(description)].text.view()) + "\n";
  else
    l.text += format("<Invalid Strref %d>\n", description);
}

void list_spell(Listing& l, const std::string& name, Bytes& data) {
  if (!data.starts_with(kSpellSignature)) throw Failure(name + ".SPL: not an SPL V1 file");
  if (data.size() < kSpellHeaderSize) throw Failure(name + ".SPL: SPL is too small");
  BytePatcher spell(data, name + ".SPL");
  l.strref("unidentified_name", spell.i32(kSpellUnidentifiedName));
  l.strref("identified_name", spell.i32(kSpellIdentifiedName));
  l.field("casting_sound", spell.resref_at(kSpellCastingSound));
  l.field("icon", spell.resref_at(kSpellIcon));
  l.strref("description", spell.i32(kSpellDescription));
  const uint64_t table = spell.u32(kSpellEffectOffset);
  auto list_effects = [&](const std::string& section, uint64_t first, uint64_t count) {
    spell.for_each_at(section, table + first * kEffectSize, count, kEffectSize,
                      [&](BytePatcher& e, size_t) { l.effect("  ", read_effect_record(e.view(), 0)); });
  };
  l.text += format("casting effects: %u\n", spell.u16(kSpellCastingEffectCount));
  list_effects("casting effects", 0, spell.u16(kSpellCastingEffectCount));
  spell.for_each(
      "abilities", kSpellAbilityOffset, kSpellAbilityCount, kSpellAbilitySize,
      [&](BytePatcher& a, size_t index) {
        uint16_t count = a.u16(kAbilityEffectCount), first = a.u16(kAbilityFirstEffect);
        l.text += format("ability %zu: use_icon [%s] first effect %u, %u effects\n", index,
                         a.resref_at(kAbilityUseIcon).c_str(), first, count);
        list_effects("effects of ability " + std::to_string(index), first, count);
      },
      2);
}

template <class List>
Verb listing_verb(const char* verb_name, const char* ext, List list) {
  Verb verb{verb_name, std::string(verb_name) + " GAMEDIR NAME." + ext, {}};
  verb.run = [usage = verb.usage, ext, list](const std::vector<std::string>& args,
                                             std::ostream& out, std::ostream& err) {
    if (args.size() != 2) return fail(err, "usage: vexmoor-inspect " + usage);
    std::optional<std::string> name = resource_name(args[1], ext);
    if (!name) return fail(err, "expected NAME." + std::string(ext) + ", got [" + args[1] + "]");
    return guarded(err, [&] {
      VerbCommon v(err);
      Game game = load_game(v.common, {args[0]});
      LoadedResource resource = load_resource(v.common, game, *name, ext);
      Listing listing{v.common, game, {}, {}};
      list(listing, to_upper_latin1(*name), resource.contents);
      out << listing.text;
      return 0;
    });
  };
  return verb;
}

}  // namespace

std::vector<Verb> item_verbs() {
  return {listing_verb("item", "ITM", list_item), listing_verb("spell", "SPL", list_spell)};
}

}  // namespace vexmoor::inspect
