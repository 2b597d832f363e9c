/*
 * Rewrites in place the references held by the abilities and effects of an item or spell. A table
 * maps an effect's opcode to the field that is a reference, and the walk applies it to each
 * ability's range of effects and then to the container's own. The layout passed in supplies the
 * offsets, so one walk serves both kinds of container. A section that starts inside the header is
 * refused before its entries are changed.
 */
#include "convert/item_format.h"

#include <string>
#include <string_view>

#include "common/error.h"
#include "common/format.h"

namespace vexmoor {

namespace {

// Resource is the name at 0x14 of the effect, Strref the number in parameter 1 at 0x04.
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

// Null means that the opcode has no listed reference, and the effect is then left untouched.
const OpcodeReference* reference_of(uint16_t opcode) {
  for (const OpcodeReference& reference : kOpcodeReferences)
    if (reference.opcode == opcode) return &reference;
  return nullptr;
}

}  // namespace

// For example, opcode 67 converts the name at 0x14 as a CRE, and opcode 103 the strref at 0x04.
void convert_effect_in_place(ResourcePatcher& effect) {
  const OpcodeReference* reference = reference_of(effect.u16(kEffectOpcode));
  if (reference == nullptr) return;
  if (reference->field == EffectField::Strref)
    effect.strref(kEffectParameter1);
  else
    effect.resref(kEffectResource, reference->type);
}

void convert_abilities_and_effects(ResourcePatcher& container,
                                   const EffectContainerLayout& layout) {
  // Widened to 64 bits so that the sums below cannot wrap.
  const uint64_t effects_at = container.u32(layout.effect_offset);
  // Entries laid over the header would have their conversion rewrite it
  // (the signature or a count becoming a resource name).
  auto past_header = [&](const std::string& section, uint64_t offset, uint64_t count) {
    // An empty section passes whatever its offset, so a container without abilities may store 0.
    // With a 0x72-byte header, one entry at 0x40 fails and one at 0x72 passes.
    if (count > 0 && offset < layout.header_size)
      throw Failure(format("%s: section %s (at 0x%llX) lies in the header (its first %zu bytes)",
                           container.what().c_str(), section.c_str(),
                           static_cast<unsigned long long>(offset), layout.header_size));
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
        // With the table at 0x9A, first index 3 gives 0x9A + 144 = 0x12A. A failure here comes
        // after the icon was converted, so the container must not be used after a throw.
        past_header(section, effects_at + first * kEffectSize, ability.u16(kAbilityEffectCount));
        container.for_each_at(section, effects_at + first * kEffectSize,
                              ability.u16(kAbilityEffectCount), kEffectSize, convert_effect);
      },
      2);
  // The own effects start at entry 0; the layout's first_own_effect is not consulted.
  past_header("effects", effects_at, container.u16(layout.own_effect_count));
  container.for_each_at("effects", effects_at, container.u16(layout.own_effect_count),
                        kEffectSize, convert_effect);
}

}  // namespace vexmoor
