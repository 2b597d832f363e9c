// BG2 creatures rebuilt for IWD2 end to end: the file written, the
// variants that write nothing, the stage reports, and reproducible draws.
#include "convert/creature/creature_converters.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "common/bytes.h"
#include "common/files.h"
#include "support/creature_run.h"
#include "support/failure_text.h"

namespace vexmoor {
namespace {

using testing::BgCreature;
using testing::failure_text;
using testing::read_file;

// Tests the rebuilding of a BG2 creature in the IWD2 format through its stages of reading,
// mutating and writing. The cases add fighter() or a damaged copy of it as an override, then call
// load_with_draws(), which loads the games and sets short lists of random choices, and then
// convert. They check the written file, the console or the CRE error file. A failing stage both
// adds a line to that error file and passes the failure on to the caller. The draws come from
// ctx.random, so the same seed must give the same bytes.
constexpr int kFighterClass = 2;

class CreatureFromBg2Test : public testing::CreatureRunTest {
 protected:
  // An unarmed fighter 12 with wild colours: every random draw of a
  // creature happens for it.
  static BgCreature fighter() {
    BgCreature cre;
    // The seven colour bytes from 0x2C are first set to 1 to 7, then the first, fourth and seventh
    // are raised to 200, 140 and 150, the ones that get drawn. The text has to be set first, or it
    // would overwrite them.
    cre.set_u8(0x273, kFighterClass).set_u8(0x234, 12).set_u8(0x272, 1).set_u8(0x271, 1)
        .set_u16(0x28, 0x6000).set_u16(0x24, 30).set_u16(0x26, 30)
        .set_text(0x2C, "\x01\x02\x03\x04\x05\x06\x07")
        .set_u8(0x2C, 200).set_u8(0x2F, 140).set_u8(0x32, 150)
        .set_text(0x280, "KILLED_GUARD").set_text(0x2CC, "GUARDD").set_text(0x268, "GDEF")
        .item("HELM01", 0);
    return cre;
  }

  void load_with_draws() {
    load_bg2_to_iwd2();
    // The lists are filled after loading so that they are in place when the converter draws. The
    // three tiers get the same names, so the results do not hang on the tier chosen. A list with
    // one entry, such as the slings, gives the same item for any seed.
    ctx.rules.random_skin = {10, 11, 12, 13};
    ctx.rules.random_hair = {20, 21, 22, 23};
    for (size_t tier = 0; tier < 3; ++tier) {
      ctx.rules.random_bow[tier] = {"BOW1", "BOW2"};
      ctx.rules.random_arrow[tier] = {"ARROW1", "ARROW2"};
      ctx.rules.random_sling[tier] = {"SLING1"};
      ctx.rules.random_bullet[tier] = {"BULLET1"};
      ctx.rules.random_xbow[tier] = {"XBOW1"};
      ctx.rules.random_bolt[tier] = {"BOLT1", "BOLT2"};
      ctx.rules.random_melee[tier] = {"SWORD1", "SWORD2", "SWORD3"};
    }
  }

  Bytes convert_with_seed(uint32_t seed) {
    // Reseeding comes before the context is built, so the draws start from the same point on each
    // call. A second call writes over the first file, which is why the bytes are returned.
    ctx.random.reseed(seed);
    ConvertContext run = convert_context();
    convert_creature_from_bg2(run, "_GUARD", "GUARD");
    return read_file(override_file("_GUARD.CRE"));
  }
};

TEST_F(CreatureFromBg2Test, WritesTheRebuiltCreature) {
  source.add_override("GUARD.CRE", fighter().bytes());
  load_with_draws();
  EXPECT_EQ(ctx.convert_resource("guard", "CRE"), "_GUARD");
  Bytes out = read_file(override_file("_GUARD.CRE"));
  EXPECT_EQ(out.substr(0, 8), "CRE V2.2");
  // 0x62E is 1582, the length of the header, so this offset points straight behind it.
  EXPECT_EQ(read_u32(out, 0x3BA), 0x62Eu);
  EXPECT_EQ(read_u8(out, 0x8F), 9);      // fighter 9
  EXPECT_EQ(read_u8(out, 0x93), 3);      // rogue 3
  EXPECT_EQ(read_u8(out, 0x8A), 12);
  EXPECT_EQ(read_u16(out, 0x3B6), (1u << 4) | (1u << 8));
  // The Source's 30 hit points are not carried over: 9 levels at 10 and 3 levels at 6 give 108.
  EXPECT_EQ(read_u16(out, 0x24), 90 + 18);  // fighter 9 and rogue 3 hit points
  EXPECT_EQ(read_text_field(out, 0x394, 16), "killed_guard");
  EXPECT_EQ(read_resref(out, 0x626), "_GUARDD");
  EXPECT_EQ(read_resref(out, 0x294), "_GDEF");
  // The Source creature has the helmet alone; the other three items are drawn because it is
  // unarmed.
  EXPECT_EQ(read_u32(out, 0x61A), 4u);  // helmet, launcher, ammunition, melee weapon
  EXPECT_EQ(read_u32(out, 0x61E), out.size());
  EXPECT_NE(console.str().find("[" + override_file("_GUARD.CRE") + "] saved, " +
                               std::to_string(out.size()) + " bytes\n"),
            std::string::npos);
}

TEST_F(CreatureFromBg2Test, OtherTargetsWriteNothing) {
  Bytes bad_sig = fighter().bytes();
  // Byte 7 is the last one of the signature, so CRE V1.0 becomes CRE V1.9.
  bad_sig[7] = '9';
  source.add_override("GUARD.CRE", fighter().bytes());
  source.add_override("BADSIG.CRE", bad_sig);
  load_with_draws();
  ctx.config.target_variant = GameVariant::BG2;
  ConvertContext run = convert_context();
  convert_creature_from_bg2(run, "_GUARD", "GUARD");
  EXPECT_FALSE(file_exists(override_file("_GUARD.CRE")));
  EXPECT_FALSE(ctx.rules.rule_table.find_rule("GUARD", "variable_of_cre"));
  // The Source creature is read and checked even for a target that gets no file, so a wrong
  // signature still fails here.
  EXPECT_EQ(failure_text([&] { convert_creature_from_bg2(run, "_BADSIG", "BADSIG"); }),
            "not a valid CRE 1.0 file (wrong sig)");
}

TEST_F(CreatureFromBg2Test, EachStageReportsItsFailure) {
  Bytes past_end = fighter().bytes();
  // 1000 memorized spells of 12 bytes would need 12000 bytes from 0x2D4 (724), but the file ends
  // at 824.
  write_u32(past_end, 0x2B4, 1000);
  source.add_override("BROKEN.CRE", past_end);
  source.add_override("GUARD.CRE", fighter().bytes());
  // The kit file is read first by the mutation, the template by the writer.
  source.add_override("KIT.IDS", "IDS V1.0\n0x4000 TRUECLASS(\n");
  load_with_draws();
  ConvertContext run = convert_context();
  // The error file grows in the order of these two calls, so BROKEN has to come first in the text
  // expected below. File names are padded on the left to 12 characters.
  std::string reading = failure_text([&] { convert_creature_from_bg2(run, "_BROKEN", "BROKEN"); });
  std::string mutating = failure_text([&] { convert_creature_from_bg2(run, "_GUARD", "GUARD"); });
  EXPECT_EQ(mutating, "expected a parameter or ')', found [the end of the file]");
  EXPECT_EQ(error_file("CRE"),
            "[  BROKEN.CRE] error reading Source CRE: " + reading + "\n"
            "[   GUARD.CRE] error mutating CRE: " + mutating + "\n");
  EXPECT_EQ(reading,
            "BROKEN.CRE: section memorized spells (1000 entries of 12 bytes at 0x2D4) does not fit "
            "the file (824 bytes)");
  EXPECT_FALSE(file_exists(override_file("_GUARD.CRE")));
}

TEST_F(CreatureFromBg2Test, WritingStageReportsItsFailure) {
  source.add_override("GUARD.CRE", fighter().bytes());
  // The signature is right but the text has just 18 bytes, so it is the length that fails.
  target.add_override("CHARBASE.CRE", "CRE V2.2 too short");
  load_with_draws();
  ConvertContext run = convert_context();
  EXPECT_EQ(failure_text([&] { convert_creature_from_bg2(run, "_GUARD", "GUARD"); }),
            "CHARBASE.CRE is not a CRE V2.2 file with its 1582-byte header");
  EXPECT_EQ(error_file("CRE"),
            "[   GUARD.CRE] error preparing Target CRE: CHARBASE.CRE is not a CRE V2.2 file with "
            "its 1582-byte header\n");
}

TEST_F(CreatureFromBg2Test, TheSeedFixesEveryDraw) {
  source.add_override("GUARD.CRE", fighter().bytes());
  load_with_draws();
  Bytes first = convert_with_seed(7);
  EXPECT_EQ(convert_with_seed(7), first);

  // Another seed changes the drawn colours and weapons, nothing else.
  Bytes other = convert_with_seed(8);
  // The loop below indexes both files up to the size of the first, so the test must stop here if
  // the sizes differ.
  ASSERT_EQ(other.size(), first.size());
  size_t items = read_u32(first, 0x616);
  std::set<size_t> differing;
  for (size_t i = 0; i < first.size(); ++i)
    if (first[i] != other[i]) differing.insert(i);
  // Without this check a converter that ignored the seed would pass, as the loop below would have
  // nothing to look at.
  EXPECT_FALSE(differing.empty());
  for (size_t i : differing) {
    bool colour = i == 0x2C || i == 0x2F || i == 0x32;
    bool drawn_item = i >= items + 20;  // the helmet comes first and is not drawn
    EXPECT_TRUE(colour || drawn_item) << std::hex << "byte 0x" << i;
  }
}

}  // namespace
}  // namespace vexmoor
