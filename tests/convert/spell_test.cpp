// Spells: strings, sound and icons, the effects of abilities and casting,
// the SPPR105 field, and damaged spells.

#include "convert/spell.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/bytes.h"
#include "support/failure_text.h"
#include "support/item_fixture.h"
#include "support/two_game_run.h"

namespace vexmoor::testing {
namespace {

// Writes spells built by FixtureSpell into the Source override, converts them and reads fields of
// the result at their byte offsets. The strings are added before load(), and first_new is taken
// after it, because it is the number the next string added to the Target will get. Finding
// first_new in a field therefore means that its text was carried over, and finding hello means
// that the field was left alone.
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
  // Reference 0 comes out as -1 and adds no string to the Target.
  EXPECT_EQ(read_i32(out, 0x0C), -1);
  EXPECT_EQ(read_resref(out, 0x10), "_CAST1");
  EXPECT_EQ(read_resref(out, 0x3A), "_SPICON");
  EXPECT_EQ(read_i32(out, 0x50), first_new);
  EXPECT_EQ(read_resref(out, 0x72 + 4), "_ABICON");
  // The effect table holds the casting effect first and then the ability's two, each 48 bytes
  // long. Opcode 67 has its resource converted by the WOLF rule, opcode 139 its parameter1 as a
  // string. Each use of Hello gives first_new, so the text is added once.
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
  // Entry 1 lies past the counted effects, so its parameter1 still holds the Source's number.
  EXPECT_EQ(read_i32(out, table + 48 + 4), hello);
}

TEST_F(SpellTest, Sppr105GetsItsFieldOnlyWhenTheFileHoldsIt) {
  FixtureSpell spell;
  spell.abilities.resize(1);
  Bytes out = convert("sppr105", spell.bytes());
  // The field at 0x98 is the last two bytes of the first ability, which runs from 0x72 to 0x9A.
  EXPECT_EQ(read_u16(out, 0x98), 243);
  EXPECT_EQ(read_u16(convert("SPPR106", spell.bytes()), 0x98), 0);

  FixtureSpell bare;  // header only: no bytes at 0x98
  dir.write("bg1/override/SPPR105.SPL", bare.bytes());
  ctx.games.source.folders.clear();
  // A rule left for SPPR105 would answer the request without converting the new file.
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
  // The layout is 114 bytes of header, 40 of ability and 3 effects of 48, 298 in all. The effects
  // end with the file, so a cut at any length loses bytes that the counts promise.
  for (size_t length = 0; length < whole.size(); ++length)
    EXPECT_THROW(convert("CUT", whole.substr(0, length)), Failure) << length;
  Bytes bytes = whole;
  // 0x70 counts the casting effects: 9 * 48 = 432 bytes from 0x9A (154) would end at 586.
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
  // With the effect table moved to 8, the casting effect is entry 0 and ability 0 starts at entry
  // 1, so the message gives 8 + 48 = 0x38.
  for (const auto& c : over_header) {
    Bytes moved = whole;
    write_u32(moved, c.field, c.offset);
    EXPECT_EQ(failure_text([&] { convert("BAD", moved); }), c.failure);
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "bg2/override/BAD.SPL"));
}

}  // namespace
}  // namespace vexmoor::testing
