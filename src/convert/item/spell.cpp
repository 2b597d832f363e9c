#include "convert/item/spell.h"

#include "common/error.h"
#include "common/latin1.h"
#include "convert/item/item_format.h"
#include "convert/readback.h"
#include "convert/resource_patcher.h"
#include "rules/naming.h"

namespace vexmoor {

namespace {

// BG1's Cure Light Wounds gets BG2's value in the 16-bit field at 0x98 (the
// projectile of its first ability, which follows the header). A shorter
// file has no such field and is left as it is.
constexpr const char* kAnimationFixedSpell = "SPPR105";
constexpr size_t kAnimationFixOffset = 0x98;
constexpr uint16_t kAnimationFixValue = 243;

void patch_header(ConvertContext& ctx, Bytes& data, const std::string& name) {
  ResourcePatcher spell(ctx, data, name + ".SPL");
  spell.strref(kSpellUnidentifiedName);
  spell.strref(kSpellIdentifiedName);
  spell.resref(kSpellCastingSound, "WAV");
  spell.resref(kSpellIcon, "BAM");
  spell.strref(kSpellDescription);
  if (name == kAnimationFixedSpell && spell.holds(kAnimationFixOffset, 2))
    spell.set_u16(kAnimationFixOffset, kAnimationFixValue);
}

}  // namespace

void convert_spell(ConvertContext& ctx, const std::string& target_name,
                   const std::string& source_name) {
  Bytes data = load_source_resource(ctx.rules, source_name, "SPL");
  ctx.out().log_and_print("%d is the length of buff\n", static_cast<int>(data.size()));
  if (!data.starts_with(kSpellSignature)) throw Failure("not a valid SPL V1 file (wrong sig)");
  if (data.size() < kSpellHeaderSize) throw Failure("SPL is too small");
  const std::string name = to_upper_latin1(source_name);
  patch_header(ctx, data, name);
  convert_abilities_and_effects(ctx, data, name, kSpellLayout);
  save_converted_resource(ctx, target_name, "SPL", data);
}

}  // namespace vexmoor
