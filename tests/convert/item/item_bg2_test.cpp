// BG2 items for IWD2: the Target item written as ITM V2.0, the facts
// recorded for creatures, the generated identified description, kinds of
// armour and shields, usability, and the reports of damaged items.

#include "convert/item/item_bg2.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/bytes.h"
#include "common/error.h"
#include "convert/item/item_record.h"
#include "support/failure_text.h"
#include "support/item_fixture.h"
#include "support/two_game_run.h"

namespace vexmoor::testing {
namespace {

// Converts built BG2 items to the IWD2 format and checks the written record, the queued texts, the
// facts kept in the rule table and the error files. The fixture defines small opcode, category and
// name tables, loads the games and then sets the two variants. Most tests begin with the same
// sword and change the fields that matter to them. Written items are read either at fixed offsets
// or back through read_item, and description texts are looked up among the strings queued for the
// Target, since an item stores just their strrefs. The usability mapping is tested alone, without
// a game.
FixtureEffect effect(uint16_t opcode, int32_t p1 = 0, int32_t p2 = 0) {
  FixtureEffect e;
  e.opcode = opcode;
  e.parameter1 = p1;
  e.parameter2 = p2;
  return e;
}

class ItemFromBg2Test : public TwoGameRunTest {
 protected:
  void SetUp() override {
    // These four symbols have the same number in both games. Opcode 250, used below, is in neither
    // file.
    const char* ops = "IDS V1.0\n12 Damage\n0 Bonus_to_AC\n44 Strength_bonus\n67 Summon_creature\n";
    // Mystery has no Target counterpart.
    source.add_override("SRCOP.IDS", std::string(ops) + "233 Mystery\n");
    target.add_override("TARGOP.IDS", ops);
    target.add_override("TARGCAT.IDS",
                        "IDS V1.0\n2 Armor\n12 Shield\n20 Long_sword\n26 Quarterstaff\n35 Wand\n"
                        "41 Buckler\n62 Chainmail\n");
    // Read during SetUp, so a derived fixture has to change it before it calls this one.
    if (with_names)
      target.add_override("TARGNAME.IDS",
                          "IDS V1.0\n2 Armor\n12 Shield\n20 Long_Sword\n26 Quarterstaff\n35 Wand\n"
                          "41 Buckler\n62 Chain_Mail\n");
    source.add_string("<NO TEXT>");
    name = source.add_string("Long Sword");
    described = source.add_string("A fine blade.\n\nSTATISTICS:\n\nTHAC0 +1");
    plain = source.add_string("Plain text");
    load();
    ctx.config.source_variant = GameVariant::BG2;
    ctx.config.target_variant = GameVariant::IWD2;
  }

  Bytes convert(const std::string& source_name, const Bytes& bytes) {
    // "bg1" and "bg2" are just the Source and Target folders of the shared fixture; here they hold
    // BG2 and IWD2 data.
    dir.write("bg1/override/" + source_name + ".ITM", bytes);
    ctx.games.source.folders.clear();  // written behind the cached listing
    std::string target_name = ctx.convert_resource(source_name, "ITM");
    return dir.read("bg2/override/" + target_name + ".ITM");
  }

  // The text queued for a new Target strref.
  std::string new_text(int32_t strref) {
    for (const auto& [spec, queued] : ctx.new_strings.queued_new_strings())
      if (queued == strref) return spec.text;
    // A strref that was never queued gives this marker, so a comparison fails with a readable
    // text.
    return "<not queued>";
  }

  FixtureItem sword() {
    FixtureItem item;
    item.unidentified_name = name;
    item.identified_name = name;
    item.category = 20;
    item.flags = 4;
    item.weight = 4;
    item.icon = "ISW1H01";
    item.unidentified_description = plain;
    item.identified_description = described;
    FixtureEffect strength = effect(44, 1);
    // Target 1 is what adds "to the bearer" to the effect's description line.
    strength.target = 1;
    item.equipping_effects = {strength};
    FixtureAbility slash;
    slash.type = 1;
    slash.use_icon = "USW1H01";
    slash.dice_count = 1;
    slash.dice_sides = 8;
    slash.damage_type = 3;
    // Opcode 12 stands before 0 on purpose, so that the sorting of converted effects can be seen.
    slash.effects = {effect(12, 2, 0), effect(0, 1, 0)};
    item.abilities = {slash};
    return item;
  }

  bool with_names = true;
  int32_t name = 0, described = 0, plain = 0;
};

TEST_F(ItemFromBg2Test, WritesTheTargetItemWithItsGeneratedDescription) {
  Bytes out = convert("SW1H01", sword().bytes());
  ASSERT_EQ(out.substr(0, 8), "ITM V2.0");
  // The abilities begin at 0x82, as the V2.0 header is 16 bytes longer than the 0x72 of V1.
  EXPECT_EQ(read_u32(out, 0x64), 0x82u);
  ItemRecord item = read_item(out, "_SW1H01.ITM");
  EXPECT_EQ(item.icon, "_ISW1H01");
  EXPECT_EQ(item.ground_icon, "");
  ASSERT_EQ(item.abilities.size(), 1u);
  EXPECT_EQ(item.abilities[0].use_icon, "_USW1H01");
  ASSERT_EQ(item.abilities[0].effects.size(), 2u);
  // Converted effects are sorted by opcode.
  EXPECT_EQ(item.abilities[0].effects[0].opcode, 0);
  EXPECT_EQ(item.abilities[0].effects[1].opcode, 12);
  ASSERT_EQ(item.equipping_effects.size(), 1u);
  EXPECT_EQ(item.equipping_effects[0].opcode, 44);
  // The ability's first effect has index 1, since the equipping effect takes index 0.
  EXPECT_EQ(read_u16(out, 0x82 + 0x20), 1);

  EXPECT_EQ(new_text(item.identified_name), "Long Sword");
  // Both names come from one Source string and must share one new strref.
  EXPECT_EQ(item.unidentified_name, item.identified_name);
  EXPECT_EQ(new_text(item.unidentified_description), "Plain text");
  // The Source text is kept up to "STATISTICS" and the generated part follows. Damage type 0 has
  // no name in the rule table, so its number is shown as 0x0. The effects are listed in their
  // sorted order, AC before damage.
  EXPECT_EQ(new_text(item.identified_description),
            "A fine blade.\n\n"
            "Long_Sword properties:\nWeight: 4\nEnchantment: +0\n"
            "Feat Required: Martial Weapon, Large Sword\n"
            "\nEquipped effects:\n  Strength Bonus: +1 to the bearer\n"
            "\nMelee weapon ability:\n  Weapon Speed: 0\n  Attack Bonus: +0\n"
            "  Base Damage: 1d8\n  Damage Type: Slashing\n  Strength Damage Bonus: None\n"
            "  Striking effects:\n    AC Bonus: +1 (Generic, cumulative)\n"
            "    0x0 Damage: +2\n");

  // The facts are filed under the Target name. Flag value 4 gives "yes" here, and the next test
  // clears it to get "no".
  EXPECT_EQ(ctx.rules.rule_table.find_rule("_SW1H01", "is_droppable"), "yes");
  EXPECT_EQ(ctx.rules.rule_table.find_rule("_SW1H01", "is_melee_weapon"), "yes");
}

TEST_F(ItemFromBg2Test, WithoutAnIdentifiedDescriptionTheUnidentifiedOneIsUsed) {
  FixtureItem item = sword();
  // With -1 there is no identified text to build on, so the generated part is added to the
  // unidentified one.
  item.identified_description = -1;
  item.flags = 0;
  item.abilities[0].type = 3;
  Bytes out = convert("SW1H02", item.bytes());
  int32_t strref = read_i32(out, 0x54);
  EXPECT_TRUE(new_text(strref).starts_with("Plain text\n\nLong_Sword properties:\n"))
      << new_text(strref);
  EXPECT_EQ(ctx.rules.rule_table.find_rule("_SW1H02", "is_droppable"), "no");
  // For an item that is not a melee weapon no fact is recorded at all; code that asks must expect
  // an empty answer, not "no".
  EXPECT_EQ(ctx.rules.rule_table.find_rule("_SW1H02", "is_melee_weapon"), std::nullopt);
}

TEST_F(ItemFromBg2Test, AReferenceThatFailsToConvertBecomesAPlaceholder) {
  FixtureItem item = sword();
  // NOWOLF.CRE was never written to the Source, so converting the reference fails. The item must
  // still be written, with the placeholder in the effect and the failure listed in the CONVERT
  // file.
  FixtureEffect summon = effect(67);
  summon.resource = "NOWOLF";
  item.abilities[0].effects = {summon};
  Bytes out = convert("SW1H03", item.bytes());
  EXPECT_EQ(read_item(out, "_SW1H03.ITM").abilities[0].effects[0].resource, "10KEG");
  EXPECT_NE(error_file("CONVERT").find("  NOWOLF.CRE : "), std::string::npos) << error_file("CONVERT");
}

// Effects the Target cannot carry (no Target symbol; no Source symbol) are
// left out of wherever they were, and every count and index of the written
// item follows.
TEST_F(ItemFromBg2Test, EffectsLeftOutKeepTheCountsAndIndexesRight) {
  FixtureItem item = sword();
  // Copied before the list is replaced on the next line, since it is taken from that same list.
  FixtureEffect strength = item.equipping_effects[0];
  item.equipping_effects = {effect(233), strength, effect(250)};
  // The copy is made before the first ability gets its new effects, so both start from the sword's
  // ability.
  FixtureAbility second = item.abilities[0];
  item.abilities[0].effects = {effect(12, 2, 0), effect(250), effect(233)};
  second.effects = {effect(233), effect(0, 1, 0)};
  item.abilities.push_back(second);
  // The prefix would make this name nine characters long, so it is cut to eight: _BLAKBLA. The
  // OPCODE lines keep the Source name.
  Bytes out = convert("BLAKBLAD", item.bytes());

  const size_t kAbilities = 0x82;
  // Three of the eight effects are left, one in each list: 130 + 2 * 56 + 3 * 48 = 386 bytes.
  // Their indexes are 0 for equipping, 1 for the first ability and 2 for the second.
  EXPECT_EQ(out.size(), kAbilities + 2 * 56 + 3 * 48);
  EXPECT_EQ(read_u16(out, 0x68), 2);                      // abilities
  EXPECT_EQ(read_u32(out, 0x6A), kAbilities + 2 * 56);  // effect table
  EXPECT_EQ(read_u16(out, 0x70), 1);                      // equipping effects
  EXPECT_EQ(read_u16(out, kAbilities + 0x1E), 1);
  EXPECT_EQ(read_u16(out, kAbilities + 0x20), 1);
  EXPECT_EQ(read_u16(out, kAbilities + 56 + 0x1E), 1);
  EXPECT_EQ(read_u16(out, kAbilities + 56 + 0x20), 2);
  ItemRecord written = read_item(out, "_BLAKBLA.ITM");
  ASSERT_EQ(written.equipping_effects.size(), 1u);
  EXPECT_EQ(written.equipping_effects[0].opcode, 44);
  ASSERT_EQ(written.abilities.size(), 2u);
  ASSERT_EQ(written.abilities[0].effects.size(), 1u);
  EXPECT_EQ(written.abilities[0].effects[0].opcode, 12);
  ASSERT_EQ(written.abilities[1].effects.size(), 1u);
  EXPECT_EQ(written.abilities[1].effects[0].opcode, 0);
  // Equipping effects are converted before those of the abilities, and each list in its Source
  // order. Opcode 250 has no Source symbol, so its number stands in the line instead.
  EXPECT_EQ(error_file("OPCODE"),
            "~Mystery.srcop~ [ ~~ ] // left out of BLAKBLAD\n"
            "VERIFY Strength_bonus 1 0 [BLAKBLAD]\n"
            "~250.srcop~ [ ~~ ] // left out of BLAKBLAD\n"
            "VERIFY Damage 2 0 [BLAKBLAD]\n"
            "~250.srcop~ [ ~~ ] // left out of BLAKBLAD\n"
            "~Mystery.srcop~ [ ~~ ] // left out of BLAKBLAD\n"
            "~Mystery.srcop~ [ ~~ ] // left out of BLAKBLAD\n"
            "VERIFY Bonus_to_AC 1 0 [BLAKBLAD]\n");
}

// A category the Target's TARGCAT lacks is kept, and the description goes
// without what depends on it.
TEST_F(ItemFromBg2Test, ACategoryWithoutATargetKindIsKept) {
  FixtureItem item = sword();
  item.category = 99;
  Bytes out = convert("ODDITY", item.bytes());
  EXPECT_EQ(read_u16(out, 0x1C), 99);
  // Without a display name the "properties:" heading is gone and the text goes straight on to the
  // weight.
  EXPECT_TRUE(new_text(read_i32(out, 0x54)).starts_with("A fine blade.\n\nWeight: 4\n"))
      << new_text(read_i32(out, 0x54));
  EXPECT_EQ(error_file("ITM"),
            "[ODDITY.ITM] description: category 99 has no display name in TARGNAME: properties "
            "line left out\n"
            "[ODDITY.ITM] description: category 99 has no kind in TARGCAT: feat line left out\n");
}

TEST_F(ItemFromBg2Test, ArmourAndShieldsBecomeTheirKindByAppearance) {
  struct Case {
    uint16_t category;
    std::string appearance;
    uint16_t kind;
  };
  // Armour and shields take their kind from the appearance code, 3A giving Chainmail and D1 giving
  // Buckler. The sword shows that category 20 keeps its number.
  const std::vector<Case> cases = {{2, "3A", 62}, {12, "D1", 41}, {20, "SS", 20}};
  for (const Case& c : cases) {
    FixtureItem item;
    item.category = c.category;
    item.appearance = c.appearance;
    Bytes out = convert("ARMR" + c.appearance, item.bytes());
    EXPECT_EQ(read_u16(out, 0x1C), c.kind) << c.appearance;
    EXPECT_EQ(out.substr(0x22, 2), c.appearance);
  }
  FixtureItem odd;
  odd.category = 2;
  odd.appearance = "ZZ";
  console.str("");
  // An armour appearance without a kind ends the run with status 1 and an ERROR line. It does not
  // throw a Failure as a damaged item does, so a caller cannot catch it in the same way.
  EXPECT_EQ(testing::exit_status([&] { convert("PLAT99", odd.bytes()); }), 1);
  EXPECT_TRUE(console.str().ends_with("ERROR: ITM: PLAT99.ITM cat\n")) << console.str();
}

TEST(Iwd2Usability, ClassesAlignmentsAndRacesMoveToTheirTargetBits) {
  struct Case {
    uint32_t bg2, iwd2;
  };
  // A set bit bars its group. One Source bit may become two Target bits, as 11 becomes 0 and 4.
  // Source bits 29 and 30 are classes, so bits 24 to 28 together with bit 31 fill the Target's 24
  // to 29.
  const std::vector<Case> cases = {
      {0, 0},
      {1u << 11, (1u << 0) | (1u << 4)},   // fighter bars barbarians and fighters
      {1u << 18, (1u << 9) | (1u << 10)},  // mage bars sorcerers and wizards
      {(1u << 6) | (1u << 7), (1u << 1) | (1u << 2)},
      {(1u << 30) | (1u << 29), (1u << 3) | (1u << 5)},
      {(1u << 20) | (1u << 21) | (1u << 22), (1u << 6) | (1u << 7) | (1u << 8)},
      {0x3F, 0x3Fu << 12},  // the six alignment bits
      {(1u << 23) | (0x1Fu << 24) | (1u << 31), (1u << 23) | (0x3Fu << 24)},
      {(1u << 8) | (1u << 13) | (1u << 17), 0},  // multi-classes have no Target bit
  };
  for (const Case& c : cases) EXPECT_EQ(iwd2_usability(c.bg2), c.iwd2) << std::hex << c.bg2;
}

TEST_F(ItemFromBg2Test, SingleClassAndWandLikeItemsAreNoted) {
  // The nine single-class bits. Setting all but one leaves one class able to use the item, which
  // is what the USE file reports.
  const uint32_t all_classes = (1u << 6) | (1u << 7) | (1u << 11) | (1u << 18) | (1u << 20) |
                               (1u << 21) | (1u << 22) | (1u << 29) | (1u << 30);
  FixtureItem staff;
  staff.category = 26;
  staff.usability = all_classes & ~(1u << 30);  // druids only
  staff.kit_usability2 = 8;
  Bytes out = convert("STAF99", staff.bytes());
  // The kit byte set to 8 above must be cleared in the Target.
  EXPECT_EQ(read_u8(out, 0x2B), 0);
  FixtureItem wand;
  wand.category = 35;
  wand.usability = all_classes & ~(1u << 18);  // mages only
  wand.abilities.resize(1);
  wand.abilities[0].type = 3;
  convert("WAND99", wand.bytes());
  // The wand is also open to a single class, yet it gets the "like a Wand" line in place of one
  // naming the class. Both lines use the Target name.
  EXPECT_EQ(error_file("USE"),
            "[ _STAF99.ITM] may only be used by Druids\n"
            "[ _WAND99.ITM] may only be used like a Wand\n");
}

TEST_F(ItemFromBg2Test, DamagedItemsAreReportedAndFail) {
  EXPECT_EQ(failure_text([&] { convert("BAD1", "SPL V1  " + Bytes(0x80, '\0')); }),
            "not a valid ITM V1 file (wrong sig)");
  Bytes whole = sword().bytes();
  // Starts at 8 so that the signature is whole and the failures come from the missing data behind
  // it.
  for (size_t length = 8; length < whole.size(); ++length)
    EXPECT_THROW(convert("CUT", whole.substr(0, length)), Failure) << length;
  EXPECT_NO_THROW(convert("CUT", whole));
  // BAD1 failed earlier, yet the first line is about _CUT: a wrong signature is thrown without a
  // line in this file.
  EXPECT_TRUE(error_file("ITM").starts_with(
      "[_CUT.ITM] error reading BG2 ITM: ITM is too small\n"))
      << error_file("ITM");
}

class ItemFromBg2WithoutNamesTest : public ItemFromBg2Test {
 protected:
  void SetUp() override {
    // Has to come before the base SetUp, which decides there whether to write TARGNAME.IDS.
    with_names = false;
    ItemFromBg2Test::SetUp();
  }
};

TEST_F(ItemFromBg2WithoutNamesTest, AFailedAdaptationIsReported) {
  // A category missing from TARGNAME costs just one line of the description, but without the file
  // the whole item fails. The report is compared up to its prefix, as the cause follows it.
  EXPECT_THROW(convert("SW1H01", sword().bytes()), Failure);
  EXPECT_TRUE(error_file("ITM").starts_with("[_SW1H01.ITM] error mutating ITM: "))
      << error_file("ITM");
}

}  // namespace
}  // namespace vexmoor::testing
