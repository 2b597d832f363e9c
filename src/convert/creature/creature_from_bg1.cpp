// BG1 creatures for BG2: both games read CRE V1.0, so the Source bytes are
// patched in place, field by field, and written out.
#include <string_view>

#include "common/error.h"
#include "common/format.h"
#include "common/latin1.h"
#include "convert/creature/creature_converters.h"
#include "convert/readback.h"
#include "convert/resource_patcher.h"
#include "rules/naming.h"
#include "rules/translate_names.h"

namespace vexmoor {

namespace {

constexpr std::string_view kSignature = "CRE V1.0";
constexpr size_t kLongName = 0x08;
constexpr size_t kShortName = 0x0C;
constexpr size_t kExperienceValue = 0x14;
constexpr size_t kAnimation = 0x28;
constexpr size_t kSmallPortrait = 0x34;
constexpr size_t kLargePortrait = 0x3C;
constexpr size_t kSounds = 0xA4;
constexpr size_t kSoundCount = 100;
constexpr size_t kRareSounds = 0x130;      // slots 35 and 36
constexpr size_t kRareSoundsKept = 0x1A0;  // slots 63 and 64
constexpr size_t kScripts = 0x248;         // override, class, race, general, default
constexpr size_t kScriptCount = 5;
constexpr size_t kDeathVariable = 0x280;
constexpr size_t kDeathVariableUsed = 16;
constexpr size_t kItemsOffset = 0x2BC;
constexpr size_t kItemsCount = 0x2C0;
constexpr size_t kItemSize = 20;
constexpr size_t kDialogue = 0x2CC;
constexpr size_t kHeaderSize = 0x2D4;

constexpr uint32_t kBg1OnlyAnimation = 0x7101;
constexpr uint32_t kBg2Animation = 0x7100;
constexpr int32_t kNoSound = -1;

size_t sound_slot(size_t slot) { return kSounds + 4 * slot; }

// The four chanting voices of the temple district and their chanter share
// one prepared override script, "_CHANT", and a fixed death variable.
bool chanter(const std::string& source_name) {
  static constexpr std::string_view kChanters[] = {"VOINOR", "VOISOU", "VOIWES", "VOIEAS",
                                                   "CHANTE"};
  std::string upper = to_upper_latin1(source_name);
  for (std::string_view name : kChanters)
    if (upper == name) return true;
  return false;
}

void check_signature(const BytePatcher& cre) {
  if (!cre.holds(0, 8) || cre.bytes(0, 8) != kSignature)
    throw Failure("not a valid CRE 1.0 file (wrong sig");
}

void convert_death_variable(ConvertContext& ctx, ResourcePatcher& cre,
                            const std::string& source_name) {
  std::string variable = to_lower_latin1(cre.text(kDeathVariable, kDeathVariableUsed));
  variable_of_cre(ctx.rules, variable, source_name);
  // The fixed names are padded like any other: six bytes written over a
  // longer variable or script name would leave its tail behind them.
  cre.set_text(kDeathVariable, kDeathVariableUsed,
               chanter(source_name) ? to_lower_latin1(source_name) : variable);
}

// Imoen's portraits are prepared files of the program's data.
void convert_portraits(ResourcePatcher& cre, const std::string& source_name) {
  if (to_upper_latin1(source_name) == "IMOEN") {
    cre.set_bytes(kSmallPortrait, "_MOENS");
    cre.set_u8(kSmallPortrait + 6, 0);
    cre.set_bytes(kLargePortrait, "_MOENL");
    cre.set_u8(kLargePortrait + 6, 0);
    return;
  }
  cre.resref(kSmallPortrait, "BMP");
  cre.resref(kLargePortrait, "BMP");
}

void convert_sounds(ConvertContext& ctx, ResourcePatcher& cre) {
  if (ctx.settings.keep_rare_sounds)
    cre.set_bytes(kRareSoundsKept, std::string(cre.bytes(kRareSounds, 8)));
  for (size_t slot = 0; slot < kSoundCount; ++slot) cre.strref(sound_slot(slot));
  // BG2 plays the battle cries and selection sounds from more slots than
  // BG1 filled: spread BG1's over them.
  std::string battle_cry(cre.bytes(sound_slot(9), 4));
  for (size_t slot = 10; slot <= 13; ++slot) cre.set_bytes(sound_slot(slot), battle_cry);
  cre.set_bytes(sound_slot(35), std::string(cre.bytes(sound_slot(32), 12)));
  // Slots BG2 plays that BG1 used for other sounds.
  for (size_t slot : {38u, 31u, 62u}) cre.set_i32(sound_slot(slot), kNoSound);
}

void convert_scripts(ResourcePatcher& cre, const std::string& source_name) {
  size_t first = 0;
  if (chanter(source_name)) {
    cre.set_resref(kScripts, "_CHANT");
    first = 1;
  }
  for (size_t i = first; i < kScriptCount; ++i) cre.resref(kScripts + 8 * i, "BCS");
}

void convert_items(ResourcePatcher& cre) {
  // Items laid over the header would have their names written over it.
  if (cre.u32(kItemsCount) > 0 && cre.u32(kItemsOffset) < kHeaderSize)
    throw Failure(format("%s: section items (at 0x%X) lies in the header (its first %zu bytes)",
                         cre.what().c_str(), cre.u32(kItemsOffset), kHeaderSize));
  cre.for_each("items", kItemsOffset, kItemsCount, kItemSize,
               [](ResourcePatcher& item, size_t) { item.resref(0, "ITM"); });
}

}  // namespace

void convert_creature_from_bg1(ConvertContext& ctx, const std::string& target_name,
                               const std::string& source_name) {
  Bytes bytes = load_source_resource(ctx.rules, source_name, "CRE");
  ResourcePatcher cre(ctx, bytes, source_name + ".CRE");
  check_signature(cre);
  convert_death_variable(ctx, cre, source_name);
  cre.set_u32(kExperienceValue, (cre.u32(kExperienceValue) + 1) & 0xFFFFFFFFu);
  cre.strref(kLongName);
  cre.strref(kShortName);
  convert_portraits(cre, source_name);
  if (cre.u16(kAnimation) == kBg1OnlyAnimation) cre.set_u16(kAnimation, kBg2Animation);
  convert_sounds(ctx, cre);
  convert_scripts(cre, source_name);
  cre.resref(kDialogue, "DLG");
  convert_items(cre);
  save_converted_resource(ctx, target_name, "CRE", bytes);
}

}  // namespace vexmoor
