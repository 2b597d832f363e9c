#include "rules/translate_effects.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <string_view>

#include "common/error.h"
#include "rules/translate_ids.h"
#include "rules/translate_strings.h"
#include "scripts/ids_cache.h"

namespace vexmoor {

namespace {

// What an opcode's resource or string field refers to, by Target symbol.
enum class EffectReference { None, Resource, Strref, Portrait, Icon };

// One row of the opcode table. The type is the resource type asked of the dispatcher, and it stays
// empty for strings, which are converted by number instead.
struct OpcodeReference {
  std::string_view symbol;
  EffectReference kind;
  std::string_view type;  // for resources
};

constexpr OpcodeReference kOpcodeReferences[] = {
    {"Cast_spell", EffectReference::Resource, "SPL"},
    {"Cast_spell_scroll", EffectReference::Resource, "SPL"},
    {"Give_innate_ability", EffectReference::Resource, "SPL"},
    {"Learn_spell", EffectReference::Resource, "SPL"},
    {"Remove_spell", EffectReference::Resource, "SPL"},
    {"Create_inventory_item", EffectReference::Resource, "ITM"},
    {"Create_item", EffectReference::Resource, "ITM"},
    {"Create_item_in_slot", EffectReference::Resource, "ITM"},
    {"Disallow_item", EffectReference::Resource, "ITM"},
    {"Remove_inventory_item", EffectReference::Resource, "ITM"},
    {"Remove_item", EffectReference::Resource, "ITM"},
    {"Polymorph", EffectReference::Resource, "CRE"},
    {"Summon_creature", EffectReference::Resource, "CRE"},
    {"Unsummon_creature", EffectReference::Resource, "CRE"},
    {"Replace_self", EffectReference::Resource, "CRE"},
    {"Set_AI_script", EffectReference::Resource, "BCS"},
    {"Play_sound", EffectReference::Resource, "WAV"},
    {"Play_movie", EffectReference::Resource, "MVE"},
    {"Change_name", EffectReference::Strref, ""},
    {"Display_string", EffectReference::Strref, ""},
    {"Change_portrait", EffectReference::Portrait, "BMP"},
    // The second parameter is a portrait icon, numbered by each game.
    {"Display_portrait_icon", EffectReference::Icon, ""},
};

// A linear search; the result points into the constant table, so it stays valid for the whole run.
// Null means the opcode has no known reference.
const OpcodeReference* reference_of(std::string_view symbol) {
  for (const OpcodeReference& reference : kOpcodeReferences)
    if (reference.symbol == symbol) return &reference;
  return nullptr;
}

// An effect the Target cannot carry is left out of its container, with a
// rule line the user completes with the Target symbol (or None, to leave it
// out on purpose) and copies into a rule file. `source_symbol` is the
// opcode's SRCOP symbol, or its number when SRCOP has none.
std::vector<EffectRecord> left_out(RulesContext& ctx, const std::string& container,
                                   const std::string& source_symbol) {
  ctx.common.out.report_error("OPCODE", "~%s.srcop~ [ ~~ ] // left out of %s\n",
                              source_symbol.c_str(), container.c_str());
  return {};
}

// The converted reference, or the placeholder of its type when the
// conversion fails (the dispatcher has reported it), as for resource-name
// fields: one bad reference never drops the item or spell that holds it.
std::string converted_reference(RulesContext& ctx, const std::string& name,
                                std::string_view type) {
  try {
    return ctx.convert_resource(name, std::string(type));
  } catch (const std::exception&) {
    pass_on_unexpected_exception();
    return type == "CRE" ? "10KEG" : "None";
  }
}

}  // namespace

EffectRecord read_effect_record(std::string_view data, size_t offset) {
  // The reader is narrowed to one record, so the reads below are counted from the record's start.
  // They add up to exactly 48 bytes: the resource begins at byte 20 and the special field at byte
  // 44.
  ByteReader in = ByteReader(data, "effect").sub(offset, kEffectRecordSize);
  EffectRecord effect;
  effect.opcode = in.u16();
  effect.target = in.u8();
  effect.power = in.u8();
  effect.parameter1 = in.i32();
  effect.parameter2 = in.i32();
  effect.timing_mode = in.u8();
  effect.resistance = in.u8();
  effect.duration = in.u32();
  effect.probability1 = in.u8();
  effect.probability2 = in.u8();
  effect.resource = in.resref();
  effect.dice_count = in.u32();
  effect.dice_sides = in.u32();
  effect.saving_throw_type = in.u32();
  effect.saving_throw_bonus = in.i32();
  effect.special = in.u32();
  return effect;
}

// Mirrors read_effect_record field by field. The record is built whole and then written once, so a
// field added to one function must be added at the same place in the other.
void write_effect_record(Bytes& data, size_t offset, const EffectRecord& effect) {
  Bytes record;
  record.reserve(kEffectRecordSize);
  record += le16(effect.opcode);
  record += static_cast<char>(effect.target);
  record += static_cast<char>(effect.power);
  // The casts to unsigned keep the bit pattern, so -1 is stored as four FF bytes and reads back as
  // -1.
  record += le32(static_cast<uint32_t>(effect.parameter1));
  record += le32(static_cast<uint32_t>(effect.parameter2));
  record += static_cast<char>(effect.timing_mode);
  record += static_cast<char>(effect.resistance);
  record += le32(effect.duration);
  record += static_cast<char>(effect.probability1);
  record += static_cast<char>(effect.probability2);
  // The field must fill exactly 8 bytes whatever the length of the name, or all later fields would
  // shift.
  record += fit_text(effect.resource, 8);
  record += le32(effect.dice_count);
  record += le32(effect.dice_sides);
  record += le32(effect.saving_throw_type);
  record += le32(static_cast<uint32_t>(effect.saving_throw_bonus));
  record += le32(effect.special);
  write_bytes(data, offset, record);
}

std::vector<EffectRecord> convert_effect(RulesContext& ctx, const std::string& container,
                                         const EffectRecord& effect) {
  const std::string source_symbol =
      ids_symbol_of_number(ctx.common, ctx.ids, ctx.source(), "SRCOP", effect.opcode);
  std::string answer = ctx.convert_resource(source_symbol, "srcop");
  if (answer == "None") return {};
  // A missing or damaged opcode file fails the container: it is no fact
  // about this effect.
  const IdsEntry* target_entry =
      get_ids(ctx.common, ctx.ids, ctx.target(), "TARGOP").find_symbol(answer);
  // An opcode field holds 16 bits; a larger Target number is no opcode.
  if (target_entry == nullptr || target_entry->number < 0 || target_entry->number > 0xFFFF)
    return left_out(ctx, container, source_symbol);

  EffectRecord converted = effect;
  converted.opcode = static_cast<uint16_t>(target_entry->number);
  const std::string& symbol = target_entry->symbol;
  const OpcodeReference* reference = reference_of(symbol);
  if (reference == nullptr) {
    ctx.common.out.report_error("OPCODE", "VERIFY %s %d %d [%s]\n", symbol.c_str(),
                                converted.parameter1, converted.parameter2, container.c_str());
    return {converted};
  }
  switch (reference->kind) {
    case EffectReference::Resource:
      converted.resource = converted_reference(ctx, converted.resource, reference->type);
      break;
    case EffectReference::Strref:
      converted.parameter1 = convert_strref(ctx, converted.parameter1);
      break;
    case EffectReference::Portrait:
      // The second parameter 1 asks for the large portrait, whose name ends in L.
      if (converted.parameter2 == 1 && !converted.resource.empty()) converted.resource.back() = 'L';
      converted.resource = converted_reference(ctx, converted.resource, reference->type);
      break;
    case EffectReference::Icon:
      converted.parameter2 = convert_icon(ctx, converted.parameter2);
      break;
    case EffectReference::None:
      break;
  }
  return {converted};
}

bool translates_effect_opcodes(RulesContext& ctx) {
  if (ctx.target_variant == GameVariant::IWD2) return true;
  std::optional<bool>& decided = ctx.rules.effect_opcodes_translated;
  if (!decided) {
    const bool source_file = ctx.ids.find_ids(ctx.common, ctx.source(), "SRCOP") != nullptr;
    const bool target_file = ctx.ids.find_ids(ctx.common, ctx.target(), "TARGOP") != nullptr;
    decided = source_file && target_file;
    if (!*decided) {
      const char* missing = !source_file && !target_file
                                ? "no SRCOP.IDS in the Source and no TARGOP.IDS in the Target"
                            : !source_file ? "no SRCOP.IDS in the Source"
                                           : "no TARGOP.IDS in the Target";
      ctx.common.out.log_and_print("Effect opcodes are kept as they are: %s\n", missing);
    }
  }
  return *decided;
}

std::vector<EffectRecord> convert_effects(RulesContext& ctx, const std::string& container,
                                          const std::vector<EffectRecord>& effects) {
  return ctx.common.timers.time_section("EFF", [&] {
    std::vector<EffectRecord> result;
    result.reserve(effects.size());
    for (const EffectRecord& effect : effects) {
      std::vector<EffectRecord> converted = convert_effect(ctx, container, effect);
      result.insert(result.end(), converted.begin(), converted.end());
    }
    // Sorting has to follow the conversion, because the order uses Target opcodes: Source opcodes
    // 5 and 9 that become 40 and 12 come out as 12, 40.
    std::sort(result.begin(), result.end());
    return result;
  });
}

}  // namespace vexmoor
