// Spells: strings, sound and icons, the effects of abilities and casting,
// the SPPR105 field, and damaged spells; effects with their opcodes
// translated, those the Target lacks left out of a rewritten effect table,
// and opcodes kept where the games' opcode files are missing.

#include "convert/item/spell.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/bytes.h"
#include "support/failure_text.h"
#include "support/item_fixture.h"
#include "support/two_game_run.h"

namespace vexmoor::testing {
namespace {

class SpellTest : public TwoGameRunTest {
 protected:
  void SetUp() override {
    source.add_string("<NO TEXT>");
    hello = source.add_string("Hello");
    load();
    ctx.rules.rule_table.add_rule("WOLF", "CRE", "AS_CRE");
    first_new = static_cast<int32_t>(ctx.games.target.dialog.size());
  }

  Bytes convert(const std::string& name, const Bytes& bytes) {
    dir.write("bg1/override/" + name + ".SPL", bytes);
    ctx.games.source.folders.clear();  // written behind the cached listing
    std::string target = ctx.convert_resource(name, "SPL");
    return dir.read("bg2/override/" + target + ".SPL");
  }

  FixtureEffect effect(uint16_t opcode) {
    FixtureEffect e;
    e.opcode = opcode;
    e.parameter1 = hello;
    e.resource = "WOLF";
    return e;
  }

  int32_t hello = 0, first_new = 0;
};

TEST_F(SpellTest, HeaderReferencesAbilityAndCastingEffects) {
  FixtureSpell spell;
  spell.unidentified_name = hello;
  spell.identified_name = 0;
  spell.casting_sound = "CAST1";
  spell.icon = "SPICON";
  spell.description = hello;
  spell.abilities = {{"ABICON", {effect(67), effect(139)}}};
  spell.casting_effects = {effect(139)};
  Bytes bytes = spell.bytes();
  Bytes out = convert("SPWI101", bytes);
  EXPECT_TRUE(console.str().starts_with("convert: SPWI101.SPL\n" + std::to_string(bytes.size()) +
                                       " is the length of buff\n"))
      << console.str();
  EXPECT_EQ(read_i32(out, 0x08), first_new);
  EXPECT_EQ(read_i32(out, 0x0C), -1);
  EXPECT_EQ(read_resref(out, 0x10), "_CAST1");
  EXPECT_EQ(read_resref(out, 0x3A), "_SPICON");
  EXPECT_EQ(read_i32(out, 0x50), first_new);
  EXPECT_EQ(read_resref(out, 0x72 + 4), "_ABICON");
  size_t table = read_u32(out, 0x6A);
  EXPECT_EQ(read_i32(out, table + 4), first_new);                // casting effect
  EXPECT_EQ(read_resref(out, table + 48 + 0x14), "AS_CRE");      // ability effect 0
  EXPECT_EQ(read_i32(out, table + 96 + 4), first_new);           // ability effect 1
  EXPECT_EQ(out.size(), bytes.size());
}

TEST_F(SpellTest, WithoutCastingEffectsOnlyTheAbilitiesEffectsConvert) {
  FixtureSpell spell;
  spell.abilities = {{"", {effect(139)}}};
  Bytes bytes = spell.bytes();
  // A stray effect after the ability's, counted by nobody.
  bytes += fixture_effect_bytes(effect(139));
  Bytes out = convert("SPPR101", bytes);
  size_t table = read_u32(out, 0x6A);
  EXPECT_EQ(read_i32(out, table + 4), first_new);
  EXPECT_EQ(read_i32(out, table + 48 + 4), hello);
}

TEST_F(SpellTest, Sppr105GetsItsFieldOnlyWhenTheFileHoldsIt) {
  FixtureSpell spell;
  spell.abilities.resize(1);
  Bytes out = convert("sppr105", spell.bytes());
  EXPECT_EQ(read_u16(out, 0x98), 243);
  EXPECT_EQ(read_u16(convert("SPPR106", spell.bytes()), 0x98), 0);

  FixtureSpell bare;  // header only: no bytes at 0x98
  dir.write("bg1/override/SPPR105.SPL", bare.bytes());
  ctx.games.source.folders.clear();
  ctx.rules.rule_table.remove_rule("SPPR105", "SPL");
  EXPECT_EQ(ctx.convert_resource("SPPR105", "SPL"), "SPPR105");
  EXPECT_EQ(dir.read("bg2/override/SPPR105.SPL"), bare.bytes());
}

TEST_F(SpellTest, DamagedSpellsFailCleanly) {
  EXPECT_EQ(failure_text([&] { convert("BAD", "ITM V1  " + Bytes(0x80, '\0')); }),
            "not a valid SPL V1 file (wrong sig)");
  FixtureSpell spell;
  spell.abilities = {{"", {effect(139), effect(12)}}};
  spell.casting_effects = {effect(12)};
  Bytes whole = spell.bytes();
  for (size_t length = 0; length < whole.size(); ++length)
    EXPECT_THROW(convert("CUT", whole.substr(0, length)), Failure) << length;
  Bytes bytes = whole;
  write_u16(bytes, 0x70, 9);
  EXPECT_EQ(failure_text([&] { convert("BAD", bytes); }),
            "BAD.SPL: section effects (9 entries of 48 bytes at 0x9A) does not fit the file "
            "(298 bytes)");

  // Sections laid over the header: converting their entries would write
  // resource names over the signature and counts, and the spell would not
  // read back. They fail first, and nothing is written.
  const struct {
    size_t field;
    uint32_t offset;
    const char* failure;
  } over_header[] = {
      {0x64, 0, "BAD.SPL: section abilities (at 0x0) lies in the header (its first 114 bytes)"},
      {0x6A, 8, "BAD.SPL: section effects of ability 0 (at 0x38) lies in the header (its first "
                "114 bytes)"},
  };
  for (const auto& c : over_header) {
    Bytes moved = whole;
    write_u32(moved, c.field, c.offset);
    EXPECT_EQ(failure_text([&] { convert("BAD", moved); }), c.failure);
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "bg2/override/BAD.SPL"));
}

TEST_F(SpellTest, WithoutTheOpcodeFilesOpcodesAreKeptAndOneLineSaysSo) {
  FixtureSpell spell;
  spell.abilities = {{"", {effect(67), effect(999)}}};
  Bytes out = convert("SPWI101", spell.bytes());
  convert("SPWI102", spell.bytes());
  size_t table = read_u32(out, 0x6A);
  EXPECT_EQ(read_u16(out, table), 67);
  EXPECT_EQ(read_resref(out, table + 0x14), "AS_CRE");
  EXPECT_EQ(read_u16(out, table + 48), 999);
  const std::string line =
      "Effect opcodes are kept as they are: no SRCOP.IDS in the Source and no TARGOP.IDS in the "
      "Target\n";
  size_t first = console.str().find(line);
  ASSERT_NE(first, std::string::npos) << console.str();
  EXPECT_EQ(console.str().find(line, first + 1), std::string::npos) << console.str();
  EXPECT_EQ(error_file("OPCODE"), "");
}

// Opcode files on both sides: every effect goes through the opcode map.
class SpellEffectTranslationTest : public SpellTest {
 protected:
  void SetUp() override {
    source.add_override("SRCOP.IDS",
                        "IDS V1.0\n1 Damage\n2 Display_string\n3 Summon_creature\n4 Play_sound\n"
                        "9 Mystery\n");
    target.add_override("TARGOP.IDS",
                        "IDS V1.0\n12 Damage\n139 Display_string\n67 Summon_creature\n"
                        "174 Play_sound\n");
    SpellTest::SetUp();
  }

  // The opcodes of `count` effects of the table from index `first`.
  static std::vector<int> opcodes(const Bytes& spell, size_t first, size_t count) {
    size_t table = read_u32(spell, 0x6A);
    std::vector<int> result;
    for (size_t i = first; i < first + count; ++i)
      result.push_back(read_u16(spell, table + 48 * i));
    return result;
  }
  // (first effect, effect count) of ability `index`.
  static std::pair<int, int> range(const Bytes& spell, size_t index) {
    size_t at = read_u32(spell, 0x64) + 40 * index;
    return {read_u16(spell, at + 0x20), read_u16(spell, at + 0x1E)};
  }
};

TEST_F(SpellEffectTranslationTest, EachEffectIsTranslatedOnceAndKeepsItsPlace) {
  FixtureSpell spell;
  spell.abilities = {{"ABICON", {effect(1), effect(2)}}, {"", {}}};
  spell.casting_effects = {effect(3)};
  Bytes bytes = spell.bytes();
  // The second ability names the first one's effects too.
  write_u16(bytes, 0x72 + 40 + 0x1E, 2);
  write_u16(bytes, 0x72 + 40 + 0x20, 1);
  Bytes out = convert("SPWI101", bytes);
  ASSERT_EQ(out.size(), bytes.size());
  EXPECT_EQ(opcodes(out, 0, 3), (std::vector<int>{67, 12, 139}));
  size_t table = read_u32(out, 0x6A);
  EXPECT_EQ(read_resref(out, table + 0x14), "AS_CRE");
  EXPECT_EQ(read_i32(out, table + 96 + 4), first_new);
  EXPECT_EQ(read_resref(out, 0x72 + 4), "_ABICON");
  EXPECT_EQ(range(out, 0), std::make_pair(1, 2));
  EXPECT_EQ(range(out, 1), std::make_pair(1, 2));
  // Converted once, however many abilities name it.
  EXPECT_EQ(error_file("OPCODE"), "VERIFY Damage " + std::to_string(hello) + " 0 [SPWI101]\n");
}

TEST_F(SpellEffectTranslationTest, LeftOutEffectsLeaveTheTableAndEveryRangeFollows) {
  // A rule answering None leaves Play_sound out without a report.
  ctx.rules.rule_table.add_rule("PLAY_SOUND", "srcop", "None");
  FixtureSpell spell;
  spell.abilities = {{"", {effect(1), effect(9), effect(3)}}, {"", {effect(9)}}, {"", {effect(4)}}};
  spell.casting_effects = {effect(9), effect(1)};
  Bytes bytes = spell.bytes();
  Bytes out = convert("SPWI102", bytes);
  EXPECT_EQ(out.size(), bytes.size() - 4 * 48);
  EXPECT_EQ(read_u16(out, 0x6E), 0);
  EXPECT_EQ(read_u16(out, 0x70), 1);
  EXPECT_EQ(opcodes(out, 0, 3), (std::vector<int>{12, 12, 67}));
  EXPECT_EQ(range(out, 0), std::make_pair(1, 2));
  EXPECT_EQ(range(out, 1), std::make_pair(3, 0));
  EXPECT_EQ(range(out, 2), std::make_pair(3, 0));
  const std::string verify = "VERIFY Damage " + std::to_string(hello) + " 0 [SPWI102]\n";
  const std::string left_out = "~Mystery.srcop~ [ ~~ ] // left out of SPWI102\n";
  EXPECT_EQ(error_file("OPCODE"), verify + left_out + left_out + left_out + verify);
}

TEST_F(SpellEffectTranslationTest, AbilitiesAfterTheEffectTableMoveWithIt) {
  FixtureSpell spell;
  spell.abilities = {{"ABICON", {effect(9), effect(3)}}};
  spell.casting_effects = {effect(1)};
  Bytes fixture = spell.bytes();
  // Header, effect table, then the abilities.
  const size_t header = 0x72, abilities = 40, effects = 3 * 48;
  Bytes bytes = fixture.substr(0, header) + fixture.substr(header + abilities, effects) +
                fixture.substr(header, abilities);
  write_u32(bytes, 0x6A, header);
  write_u32(bytes, 0x64, header + effects);
  Bytes out = convert("SPWI103", bytes);
  ASSERT_EQ(out.size(), bytes.size() - 48);
  EXPECT_EQ(read_u32(out, 0x64), header + effects - 48);
  EXPECT_EQ(read_resref(out, header + effects - 48 + 4), "_ABICON");
  EXPECT_EQ(range(out, 0), std::make_pair(1, 1));
  EXPECT_EQ(opcodes(out, 0, 2), (std::vector<int>{12, 67}));

  // An empty ability section at the end of the file moves too, and one
  // inside the table stays within it, or the shorter file would not read.
  FixtureSpell no_abilities;
  no_abilities.casting_effects = {effect(1), effect(9), effect(9)};
  Bytes empty = no_abilities.bytes();
  for (size_t at : {empty.size(), header + 2 * 48 + 7}) {
    SCOPED_TRACE(at);
    write_u32(empty, 0x64, at);
    Bytes moved = convert("SPWI105", empty);
    ASSERT_EQ(moved.size(), empty.size() - 2 * 48);
    EXPECT_EQ(read_u32(moved, 0x64), moved.size());
  }

  // Abilities lying inside the effect table cannot keep their place.
  write_u32(bytes, 0x64, header);
  write_u16(bytes, header, 9);
  EXPECT_EQ(failure_text([&] { convert("SPWI104", bytes); }),
            "SPWI104.SPL: the abilities overlap the effect table");
}

TEST_F(SpellEffectTranslationTest, DamagedSpellsFailCleanly) {
  FixtureSpell spell;
  spell.abilities = {{"", {effect(9), effect(1)}}};
  spell.casting_effects = {effect(9)};
  Bytes whole = spell.bytes();
  for (size_t length = 0; length < whole.size(); ++length)
    EXPECT_THROW(convert("CUT", whole.substr(0, length)), Failure) << length;
  EXPECT_NO_THROW(convert("CUT", whole));
}

}  // namespace
}  // namespace vexmoor::testing
