#include "convert/item/item_format.h"

#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "common/format.h"
#include "rules/translate_effects.h"

namespace vexmoor {

namespace {

enum class EffectField { Resource, Strref };

struct OpcodeReference {
  uint16_t opcode;
  EffectField field;
  const char* type;  // for resources
};

// The field each opcode makes a reference; BG1 and BG2 number their
// opcodes alike, so only the references change.
constexpr OpcodeReference kOpcodeReferences[] = {
    {67, EffectField::Resource, "CRE"},  {68, EffectField::Resource, "CRE"},
    {135, EffectField::Resource, "CRE"}, {151, EffectField::Resource, "CRE"},
    {82, EffectField::Resource, "BCS"},  {103, EffectField::Strref, ""},
    {139, EffectField::Strref, ""},      {107, EffectField::Resource, "BMP"},
    {111, EffectField::Resource, "ITM"}, {112, EffectField::Resource, "ITM"},
    {122, EffectField::Resource, "ITM"}, {123, EffectField::Resource, "ITM"},
    {143, EffectField::Resource, "ITM"}, {180, EffectField::Resource, "ITM"},
    {174, EffectField::Resource, "WAV"},
};

const OpcodeReference* reference_of(uint16_t opcode) {
  for (const OpcodeReference& reference : kOpcodeReferences)
    if (reference.opcode == opcode) return &reference;
  return nullptr;
}

}  // namespace

void convert_effect_in_place(ResourcePatcher& effect) {
  const OpcodeReference* reference = reference_of(effect.u16(kEffectOpcode));
  if (reference == nullptr) return;
  if (reference->field == EffectField::Strref)
    effect.strref(kEffectParameter1);
  else
    effect.resref(kEffectResource, reference->type);
}

namespace {

// Entries laid over the header would have their conversion rewrite it (the
// signature or a count becoming a resource name).
void check_past_header(const ResourcePatcher& container, const EffectContainerLayout& layout,
                       const std::string& section, uint64_t offset, uint64_t count) {
  if (count > 0 && offset < layout.header_size)
    throw Failure(format("%s: section %s (at 0x%llX) lies in the header (its first %zu bytes)",
                         container.what().c_str(), section.c_str(),
                         static_cast<unsigned long long>(offset), layout.header_size));
}

// A range of the effect table, by index.
struct EffectRange {
  uint64_t first = 0;
  uint64_t count = 0;
  uint64_t end() const { return first + count; }
};

// The effects as the ranges name them: each effect once, with its Target
// form (none when it is left out).
struct TranslatedEffects {
  uint64_t table = 0;  // offset of the effect table
  std::vector<EffectRange> abilities;
  EffectRange own;
  std::map<uint64_t, std::vector<EffectRecord>> by_index;

  bool all_kept() const {
    return std::all_of(by_index.begin(), by_index.end(),
                       [](const auto& entry) { return entry.second.size() == 1; });
  }
  // The table's extent: up to the last effect a range names.
  uint64_t extent() const {
    uint64_t last = own.end();
    for (const EffectRange& range : abilities) last = std::max(last, range.end());
    return last;
  }
};

// Converts the use icons and every effect a range names, in the order of
// the plain walk (each ability, then the own effects).
TranslatedEffects translate_effects(ConvertContext& ctx, Bytes& data, const std::string& name,
                                    const EffectContainerLayout& layout) {
  ResourcePatcher container(ctx, data, name + "." + layout.type);
  TranslatedEffects effects;
  effects.table = container.u32(layout.effect_offset);
  check_past_header(container, layout, "abilities", container.u32(layout.ability_offset),
                    container.u16(layout.ability_count));
  auto translate_range = [&](const std::string& section, uint64_t first, uint64_t count) {
    check_past_header(container, layout, section, effects.table + first * kEffectSize, count);
    container.check_section(section, effects.table + first * kEffectSize, count, kEffectSize);
    for (uint64_t index = first; index < first + count; ++index) {
      if (effects.by_index.contains(index)) continue;
      EffectRecord effect = read_effect_record(data, effects.table + index * kEffectSize);
      effects.by_index[index] = convert_effect(ctx.rules, name, effect);
    }
    return EffectRange{first, count};
  };
  container.for_each(
      "abilities", layout.ability_offset, layout.ability_count, layout.ability_size,
      [&](ResourcePatcher& ability, size_t index) {
        ability.resref(kAbilityUseIcon, "BAM");
        effects.abilities.push_back(translate_range("effects of ability " + std::to_string(index),
                                                    ability.u16(kAbilityFirstEffect),
                                                    ability.u16(kAbilityEffectCount)));
      },
      2);
  effects.own = translate_range("effects", 0, container.u16(layout.own_effect_count));
  return effects;
}

// Writes the effect table anew from the kept effects and points the header
// and the abilities at it.
void rewrite_effect_table(ConvertContext& ctx, Bytes& data, const std::string& name,
                          const EffectContainerLayout& layout, TranslatedEffects& effects) {
  Bytes table;
  uint64_t written = 0;
  auto append = [&](const EffectRange& range) {
    EffectRange kept{written, 0};
    for (uint64_t index = range.first; index < range.end(); ++index)
      for (const EffectRecord& effect : effects.by_index[index]) {
        table.append(kEffectRecordSize, '\0');
        write_effect_record(table, table.size() - kEffectRecordSize, effect);
        ++kept.count;
        ++written;
      }
    return kept;
  };
  const EffectRange own = append(effects.own);
  std::vector<EffectRange> abilities;
  for (const EffectRange& range : effects.abilities) abilities.push_back(append(range));

  const std::string what = name + "." + layout.type;
  const uint64_t old_begin = effects.table;
  const uint64_t old_end = old_begin + effects.extent() * kEffectSize;
  {
    ResourcePatcher container(ctx, data, what);
    const uint64_t abilities_at = container.u32(layout.ability_offset);
    const uint64_t abilities_end = abilities_at + abilities.size() * layout.ability_size;
    // Abilities inside the old table would be overwritten by the new one.
    if (!abilities.empty() && abilities_at < old_end && old_begin < abilities_end)
      throw Failure(what + ": the abilities overlap the effect table");
    container.for_each(
        "abilities", layout.ability_offset, layout.ability_count, layout.ability_size,
        [&](ResourcePatcher& ability, size_t index) {
          ability.set_u16(kAbilityFirstEffect, abilities[index].first);
          ability.set_u16(kAbilityEffectCount, abilities[index].count);
        },
        2);
    container.set_u16(layout.first_own_effect, own.first);
    container.set_u16(layout.own_effect_count, own.count);
    // A section after the table moves with its end, an empty one too: left
    // where it was, it could point past the end of the shorter file. An
    // empty one inside the old table stays within the new one.
    const uint64_t new_end = old_begin + table.size();
    if (abilities_at >= old_end)
      container.set_u32(layout.ability_offset, abilities_at - old_end + new_end);
    else if (abilities.empty() && abilities_at > new_end)
      container.set_u32(layout.ability_offset, new_end);
  }
  data.replace(old_begin, old_end - old_begin, table);
}

void translate_abilities_and_effects(ConvertContext& ctx, Bytes& data, const std::string& name,
                                     const EffectContainerLayout& layout) {
  TranslatedEffects effects = translate_effects(ctx, data, name, layout);
  if (!effects.all_kept()) {
    rewrite_effect_table(ctx, data, name, layout, effects);
    return;
  }
  for (const auto& [index, converted] : effects.by_index)
    write_effect_record(data, effects.table + index * kEffectSize, converted.front());
}

void convert_abilities_and_effects_in_place(ResourcePatcher& container,
                                            const EffectContainerLayout& layout) {
  const uint64_t effects_at = container.u32(layout.effect_offset);
  auto past_header = [&](const std::string& section, uint64_t offset, uint64_t count) {
    check_past_header(container, layout, section, offset, count);
  };
  past_header("abilities", container.u32(layout.ability_offset),
              container.u16(layout.ability_count));
  auto convert_effect = [](ResourcePatcher& effect, size_t) { convert_effect_in_place(effect); };
  container.for_each(
      "abilities", layout.ability_offset, layout.ability_count, layout.ability_size,
      [&](ResourcePatcher& ability, size_t index) {
        ability.resref(kAbilityUseIcon, "BAM");
        uint64_t first = ability.u16(kAbilityFirstEffect);
        std::string section = "effects of ability " + std::to_string(index);
        past_header(section, effects_at + first * kEffectSize, ability.u16(kAbilityEffectCount));
        container.for_each_at(section, effects_at + first * kEffectSize,
                              ability.u16(kAbilityEffectCount), kEffectSize, convert_effect);
      },
      2);
  past_header("effects", effects_at, container.u16(layout.own_effect_count));
  container.for_each_at("effects", effects_at, container.u16(layout.own_effect_count),
                        kEffectSize, convert_effect);
}

}  // namespace

void convert_abilities_and_effects(ConvertContext& ctx, Bytes& data, const std::string& name,
                                   const EffectContainerLayout& layout) {
  if (translates_effect_opcodes(ctx.rules)) {
    translate_abilities_and_effects(ctx, data, name, layout);
    return;
  }
  ResourcePatcher container(ctx, data, name + "." + layout.type);
  convert_abilities_and_effects_in_place(container, layout);
}

}  // namespace vexmoor
