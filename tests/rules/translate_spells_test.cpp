// Spell rules from the two games' SPELL.IDS and an IWD2 Target's LISTSPLL.

#include "rules/translate_spells.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/error.h"
#include "rules/spell_numbers.h"
#include "rules/translate_fixture.h"
#include "support/failure_text.h"

namespace vexmoor::testing {
namespace {

// Checks how spells are paired through the symbols of the two SPELL.IDS files and how the rows of
// LISTSPLL become rules for an IWD2 Target. The thousands digit of a spell number gives the kind
// of resource and the other three its index, so numbers turn into resource names before they
// become rules. The fixture leaves load() to each test, because some add files first;
// load_spell_rules then fills the rule table.
TEST(SpellResourceOfNumber, KindAndIndex) {
  const std::vector<std::pair<int, std::string>> cases = {
      {1101, "SPPR101"}, {2104, "SPWI104"}, {3001, "SPIN001"}, {4001, "SPCL001"}, {2999, "SPWI999"}};
  for (const auto& [number, resource] : cases) EXPECT_EQ(spell_resource_of_number(number), resource);
  // 999 and 5000 lie on either side of the four kinds, and -2104 must not be taken for 2104.
  for (int number : {999, 5000, 0, -2104}) {
    EXPECT_EQ(failure_text([&] { spell_resource_of_number(number); }),
              "Spell_to_num_res " + std::to_string(number))
        << number;
  }
}

class TranslateSpellsTest : public TranslateTest {
 protected:
  void SetUp() override {
    // WIZARD_SLEEP differs from the Target's entry in case and number and must still be paired.
    // ONLY_IN_BG1 has no partner and gives no rule.
    source.add_override("SPELL.IDS",
                        "IDS V1.0\n2104 WIZARD_SLEEP\n1101 CLERIC_BLESS\n2999 ONLY_IN_BG1\n");
    target.add_override("SPELL.IDS", "IDS V1.0\n2105 wizard_sleep\n1101 CLERIC_BLESS\n");
  }
};

TEST_F(TranslateSpellsTest, SymbolsBothGamesKnowMapTheSpellResources) {
  load();
  ctx.rules.rule_table.add_rule("SPWI104", "SPL", "FROMRULE");
  RulesContext rc = rules();
  load_spell_rules(rc);
  // The derived rule hides the rule-file entry.
  EXPECT_EQ(ctx.convert_resource("spwi104", "SPL"), "SPWI105");
  // Equal numbers still make a rule, from the name to itself, and find_rule tells that apart from
  // having none.
  EXPECT_EQ(ctx.rules.rule_table.find_rule("SPPR101", "SPL"), "SPPR101");
  EXPECT_FALSE(ctx.rules.rule_table.find_rule("SPWI999", "SPL"));
  EXPECT_FALSE(ctx.rules.rule_table.find_rule("LISTSPLL", "listspll"));
}

TEST_F(TranslateSpellsTest, SpellNumberOutsideTheKindsFails) {
  // The symbol has to be in both files, since one known to a single game makes no rule.
  source.add_override("SPELL.IDS", "IDS V1.0\n999 ODD\n");
  target.add_override("SPELL.IDS", "IDS V1.0\n2101 ODD\n");
  load();
  RulesContext rc = rules();
  EXPECT_THROW(load_spell_rules(rc), Failure);
}

TEST_F(TranslateSpellsTest, IwdTargetNumbersSpellsByTheirListRow) {
  target.add_override("LISTSPLL.2DA",
                      "2DA V1.0\n0\n        RESREF    BARD\n"
                      "1       SPPR101   *\n"
                      "2       SPWI205   1\n"
                      "17      SPIN999   *\n");
  load();
  ctx.config.target_variant = GameVariant::IWD2;
  RulesContext rc = rules();
  load_spell_rules(rc);
  // Each row's own number is the newest rule for its spell.
  EXPECT_EQ(ctx.convert_resource("sppr101", "listspll"), "1");
  EXPECT_EQ(ctx.convert_resource("SPWI205", "listspll"), "2");
  EXPECT_EQ(ctx.convert_resource("SPIN999", "listspll"), "17");
  // A spell without a row gives an empty string and no failure.
  EXPECT_EQ(ctx.convert_resource("SPPR999", "listspll"), "");
}

TEST(ListspllRules, LaterMatchesForTheSameSpellHideEarlierOnes) {
  RuleTable table;
  // The signature and default lines also start with digits, and the class
  // of the pattern runs across lines up to the first spell.
  add_listspll_rules(table, "2DA V1.0\n0\n1 x SPPR101 y\n12 SPWI202 SPWI303\n");
  // The stack lists the oldest rule first: 2 from the signature, 0 from the default line, then the
  // row's own 1, which a lookup returns.
  EXPECT_EQ(table.stack_of("SPPR101", "listspll"), (std::vector<std::string>{"2", "0", "1"}));
  EXPECT_EQ(table.stack_of("SPWI202", "listspll"), std::vector<std::string>{"12"});
  // A number goes with the first spell after it, so 12 belongs to SPWI202 and the second name gets
  // nothing.
  EXPECT_TRUE(table.stack_of("SPWI303", "listspll").empty());
}

}  // namespace
}  // namespace vexmoor::testing
