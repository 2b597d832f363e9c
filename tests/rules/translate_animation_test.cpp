// Animations made from Source BAMs by convert_animation and
// rename_animation rules.

#include "rules/translate_animation.h"

#include <gtest/gtest.h>

#include <vector>

#include "rules/translate_fixture.h"
#include "rules/translate_ids.h"

namespace vexmoor::testing {
namespace {

// Checks that a symbol with a conversion rule becomes the rule's new symbol and that the Source
// BAMs whose names begin with a listed prefix are queued as links. SetUp fills one Source archive
// with fitting and nearly fitting names and loads the games. The tests then set a rule, convert,
// and compare the queue, flattened to text by links(), and the ANIMATE error file.
class TranslateAnimationTest : public TranslateTest {
 protected:
  void SetUp() override {
    // XMBAS contains MBAS but does not begin with it, and MBA is too short for it, so a match
    // anywhere in the name would show.
    for (const char* name : {"MBASG1", "MBASG1E", "XMBAS", "MBA"})
      source.add_biff_file("data\\A.bif", name, "BAM", "bam");
    // MBASG2 fits the prefix but not the type, so it must be missing from the expected links.
    source.add_biff_file("data\\A.bif", "MBASG2", "WAV", "not an animation");
    load();
  }

  std::vector<std::string> links() {
    std::vector<std::string> result;
    for (const LinkRequest& link : ctx.rules.link_queue.requests())
      result.push_back(link.source_name + ">" + link.target_name + "." + link.type);
    return result;
  }
};

TEST_F(TranslateAnimationTest, SymbolWithoutARuleIsItself) {
  RulesContext rc = rules();
  EXPECT_EQ(convert_animation(rc, "WOLF"), "WOLF");
  EXPECT_TRUE(links().empty());
  EXPECT_EQ(error_file("ANIMATE"), "");
}

TEST_F(TranslateAnimationTest, RenameRuleLinksEveryBamOfItsPrefixes) {
  // Both prefixes fit MBASG1, and each makes its own link with the rest of the name kept: MGBSG1
  // and MZSG1.
  ctx.rules.animation_conversions["BASILISK"] = {"GREATER_BASILISK", {{"MBAS", "MGBS"}, {"MBA", "MZ"}}};
  RulesContext rc = rules();
  EXPECT_EQ(convert_animation(rc, "BASILISK"), "GREATER_BASILISK");
  EXPECT_EQ(links(), (std::vector<std::string>{"MBASG1>MGBSG1.BAM", "MBASG1E>MGBSG1E.BAM",
                                               "MBASG1>MZSG1.BAM", "MBASG1E>MZSG1E.BAM",
                                               "MBA>MZ.BAM"}));
  EXPECT_EQ(error_file("ANIMATE"),
            "For Source [BASILISK] we use Source BAMs to make [GREATER_BASILISK]\n");
}

TEST_F(TranslateAnimationTest, AnimationValuesAskTheDispatcherOnce) {
  source.add_override("ANIMATE.IDS", "IDS V1.0\n0x7F00 BASILISK\n");
  target.add_override("ANIMATE.IDS", "IDS V1.0\n0x7F01 NEW_BASILISK\n");
  load();
  ctx.rules.animation_conversions["BASILISK"] = {"NEW_BASILISK", {{"MBAS", "MBAS"}}};
  RulesContext rc = rules();
  EXPECT_EQ(translate_ids_value(rc, 0x7F00, "ANIMATE", "ANIMATE", IdsReport::On), 0x7F01);
  // The repeated call must give the same number without queueing the links or writing the ANIMATE
  // line a second time.
  EXPECT_EQ(translate_ids_value(rc, 0x7F00, "ANIMATE", "ANIMATE", IdsReport::On), 0x7F01);
  EXPECT_EQ(links(), (std::vector<std::string>{"MBASG1>MBASG1.BAM", "MBASG1E>MBASG1E.BAM"}));
  EXPECT_EQ(error_file("ANIMATE"),
            "For Source [BASILISK] we use Source BAMs to make [NEW_BASILISK]\n");
}

}  // namespace
}  // namespace vexmoor::testing
