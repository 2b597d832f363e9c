// The feats of a mutated creature: an ordered rule table, each rule giving
// its feat when its condition holds and the creature lacks the feat, walked
// from the top again after every feat given.
#include <algorithm>
#include <array>
#include <exception>

#include "common/error.h"
#include "convert/creature/creature_mutation_steps.h"

namespace vexmoor::mutation {

namespace {

// Holds the record by reference, so the rules see each feat and weapon rank as soon as it is
// given. The melee answer is stored because finding it takes a lookup per item, and giving feats
// does not change the items.
struct FeatView {
  const CreatureRecord& record;
  bool melee_weapon;
  int lvl(int c) const { return level_of(record, c); }
  int dexterity() const { return record.abilities[kDexterity]; }
};

bool caster(const FeatView& v) {
  return v.lvl(kWizard) >= 7 || v.lvl(kSorcerer) >= 8 || v.lvl(kCleric) >= 7 ||
         v.lvl(kDruid) >= 7 || v.lvl(kBard) >= 7 || v.lvl(kPaladin) >= 15 ||
         v.lvl(kRanger) >= 15;
}
bool any_caster(const FeatView& v) {
  return v.lvl(kWizard) >= 1 || v.lvl(kSorcerer) >= 1 || v.lvl(kCleric) >= 1 ||
         v.lvl(kDruid) >= 1 || v.lvl(kBard) >= 3;
}
bool melee(const FeatView& v) { return v.melee_weapon; }
bool dextrous_melee(const FeatView& v) { return v.melee_weapon && v.dexterity() >= 15; }
bool fighter_8(const FeatView& v) { return v.lvl(kFighter) >= 8; }
bool rogue_10(const FeatView& v) { return v.lvl(kRogue) >= 10; }
bool more_dexterous(const FeatView& v) {
  return v.dexterity() > v.record.abilities[kStrength];
}
// The upper bound ends this rule: every use raises the rank by one, and at 3 the walk passes on to
// the rules below.
bool weapon_training(const FeatView& v) {
  return v.lvl(kFighter) >= 4 && v.record.weapon_rank < 3;
}
bool fighter_2(const FeatView& v) { return v.lvl(kFighter) >= 2; }
bool holy_6(const FeatView& v) {
  return v.lvl(kCleric) >= 6 || v.lvl(kPaladin) >= 6 || v.lvl(kRanger) >= 6;
}
bool barbarian_or_paladin(const FeatView& v) {
  return v.lvl(kBarbarian) >= 1 || v.lvl(kPaladin) >= 1;
}
bool always(const FeatView&) { return true; }
bool dexterity_13(const FeatView& v) { return v.dexterity() >= 13; }

// Negative like the -2 that fills unused places, so neither can be taken for a feat number, but
// distinct from it because give_feats tests for it.
constexpr int kWeaponRank = -1;  // the rule raises `weapon_rank` instead of giving a feat

struct FeatRule {
  bool (*applies)(const FeatView&);
  std::array<int, 3> feats;  // the first one not yet taken is given
  int rank;
};

// Order is priority: with few feats left, only the upper rules that apply are served. The row with
// three feats gives 34, 35 and 26 on successive passes, before the rows below it get a turn.
const FeatRule kFeatRules[] = {
    {caster, {65, -2, -2}, 1},          {caster, {0, -2, -2}, 1},
    {caster, {51, -2, -2}, 1},          {caster, {2, -2, -2}, 1},
    {any_caster, {60, -2, -2}, 1},      {any_caster, {61, -2, -2}, 1},
    {any_caster, {62, -2, -2}, 1},      {any_caster, {63, -2, -2}, 1},
    {any_caster, {64, -2, -2}, 1},      {melee, {70, -2, -2}, 1},
    {dextrous_melee, {1, -2, -2}, 1},   {fighter_8, {30, -2, -2}, 1},
    {rogue_10, {31, -2, -2}, 1},        {more_dexterous, {71, -2, -2}, 1},
    {weapon_training, {kWeaponRank, -2, -2}, 1},
    {fighter_2, {14, -2, -2}, 1},       {holy_6, {28, -2, -2}, 1},
    {barbarian_or_paladin, {29, -2, -2}, 1},
    {always, {34, 35, 26}, 1},          {dexterity_13, {16, -2, -2}, 1},
    {always, {69, -2, -2}, 5},
};

// Looks at the number only, not the rank, so a feat held at any rank is not raised further.
bool has_feat(const CreatureRecord& record, int feat) {
  return std::any_of(record.feats.begin(), record.feats.end(),
                     [&](const auto& pair) { return pair.first == feat; });
}

bool carries_melee_weapon(ConvertContext& ctx, const CreatureRecord& record) {
  for (const CreatureItem& item : record.items) {
    if (item.slot != 10) continue;
    try {
      if (ctx.convert_resource(item.name, "is_melee_weapon") == "yes") return true;
    } catch (const std::exception&) {
      pass_on_unexpected_exception();
      // An unanswerable question counts as no.
    }
  }
  return false;
}

}  // namespace

// Spends `remaining` on the rule table. For example, with 3 feats, fighter level 4, weapon rank 1
// and no earlier rule applying, feat 49 takes the first and two weapon ranks take the rest.
void give_feats(ConvertContext& ctx, const std::string& source_name, CreatureRecord& record,
                int remaining) {
  auto give = [&](int feat, int rank) {
    // A rule may ask for more than is left: rank 5 with 3 remaining gives 3.
    int given = std::min(rank, remaining);
    record.feats.emplace_back(feat, given);
    remaining -= given;
  };
  give(49, 1);
  FeatView view{record, carries_melee_weapon(ctx, record)};
  // Each pass either spends at least one feat or leaves the loop, so it ends.
  while (remaining > 0) {
    bool given = false;
    for (const FeatRule& rule : kFeatRules) {
      if (!rule.applies(view)) continue;
      if (rule.feats[0] == kWeaponRank) {
        ++record.weapon_rank;
        --remaining;
        given = true;
        break;
      }
      auto feat = std::find_if(rule.feats.begin(), rule.feats.end(),
                               [&](int f) { return f >= 0 && !has_feat(record, f); });
      // All feats of this rule are taken, so the next rule gets its chance.
      if (feat == rule.feats.end()) continue;
      give(*feat, rule.rank);
      given = true;
      break;
    }
    if (!given) {
      ctx.out().report_error("INFO", "CRE: FEATS: %s.CRE had %d feats left\n",
                             source_name.c_str(), remaining);
      break;
    }
  }
  // Added after the loop and not charged to `remaining`, so every creature gets it, even one with
  // feats left over.
  record.feats.emplace_back(4, 20);
}
}  // namespace vexmoor::mutation
