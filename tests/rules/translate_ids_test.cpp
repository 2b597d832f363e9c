// Identifier values, projectiles and icons between the games.

#include "rules/translate_ids.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/error.h"
#include "gamefiles/not_found.h"
#include "rules/translate_fixture.h"
#include "support/failure_text.h"

namespace vexmoor::testing {
namespace {

// Checks how numbers from identifier files pass between the games: the Source number gives a
// symbol, a rule may replace it, and the symbol gives the Target number. SetUp writes small pairs
// of files in which some symbols are shared and others are missing from the Target. What a missing
// symbol leads to depends on the category: 0 with a report, NotFound, a substitute symbol, or the
// old number with a rule line to complete.
class TranslateIdsTest : public TranslateTest {
 protected:
  void SetUp() override {
    source.add_override("CLASS.IDS", "IDS V1.0\n1 MAGE\n2 FIGHTER\n");
    // The numbers match the Source but the lines are swapped, so translating by line position
    // would turn 1 into 2.
    target.add_override("CLASS.IDS", "IDS V1.0\n2 FIGHTER\n1 MAGE\n");
    // Arrow is in both games under different numbers, while FIREBALL_SRC needs a rule to reach a
    // Target symbol.
    source.add_override("PROJECTL.IDS", "IDS V1.0\n1 Arrow\n5 FIREBALL_SRC\n");
    target.add_override("PROJECTL.IDS", "IDS V1.0\n3 Arrow\n9 BIGFIRE\n");
    source.add_override("SRCICON.IDS", "IDS V1.0\n10 HASTED\n11 SLOWED\n");
    target.add_override("TARGICON.IDS", "IDS V1.0\n40 HASTED\n");
    source.add_override("RACE.IDS", "IDS V1.0\n1 HUMAN\n");
    target.add_override("RACE.IDS", "IDS V1.0\n1 HUMAN\n");
    source.add_override("TIME.IDS", "IDS V1.0\n7 NIGHT\n");
    target.add_override("TIME.IDS", "IDS V1.0\n2 DAWN\n");
    source.add_override("SPECIFIC.IDS", "IDS V1.0\n4 BOSS\n");
    target.add_override("SPECIFIC.IDS", "IDS V1.0\n1 GOOD_GUY\n");
    load();
  }
};

TEST_F(TranslateIdsTest, ValuesGoThroughTheirSymbols) {
  RulesContext rc = rules();
  // No lookup at all for 0: the games have no such file.
  EXPECT_EQ(translate_ids_value(rc, 0, "NOSUCH", "NOSUCH", IdsReport::On), 0);
  EXPECT_EQ(translate_ids_value(rc, 1, "CLASS", "CLASS", IdsReport::On), 1);
  // A rule redirects the symbol, asked under the Source file's name in lower case.
  ctx.rules.rule_table.add_rule("MAGE", "class", "FIGHTER");
  // The rule counts although 1 was translated before it was added, so the earlier answer must not
  // be reused.
  EXPECT_EQ(translate_ids_value(rc, 1, "CLASS", "CLASS", IdsReport::On), 2);
  EXPECT_EQ(error_file("IDS"), "");
}

TEST_F(TranslateIdsTest, MissingTargetSymbolIsReportedOrFails) {
  RulesContext rc = rules();
  // 77 has no Source symbol and is asked for as "77".
  EXPECT_EQ(translate_ids_value(rc, 77, "RACE", "RACE", IdsReport::On), 0);
  EXPECT_EQ(error_file("IDS"), "[RACE.IDS] cannot find Source's [77] in Target (from Source 77)\n");
  EXPECT_EQ(
      failure_text<NotFound>([&] { translate_ids_value(rc, 77, "RACE", "RACE", IdsReport::Off); }),
      "not found");
  // A class the Target lacks is answered FIGHTER by the "class" category.
  EXPECT_EQ(translate_ids_value(rc, 77, "CLASS", "CLASS", IdsReport::On), 2);
}

TEST_F(TranslateIdsTest, TimeAndSpecificPassNumbersWithoutSymbolsThrough) {
  RulesContext rc = rules();
  EXPECT_EQ(translate_ids_value(rc, 3, "TIME", "TIME", IdsReport::On), 3);
  EXPECT_EQ(translate_ids_value(rc, 12, "SPECIFIC", "SPECIFIC", IdsReport::On), 12);
  // A real symbol the Target lacks cannot pass.
  EXPECT_THROW(translate_ids_value(rc, 7, "TIME", "TIME", IdsReport::On), NotFound);
  // BOSS is missing just as NIGHT is. Both throw even with reports on and write nothing to the IDS
  // file, so a caller must be ready for NotFound in these two categories.
  EXPECT_THROW(translate_ids_value(rc, 4, "SPECIFIC", "SPECIFIC", IdsReport::On), NotFound);
  EXPECT_EQ(error_file("IDS"), "");
}

TEST_F(TranslateIdsTest, ProjectilesCountFromOneAndWriteARuleLineWhenUntranslatable) {
  RulesContext rc = rules();
  // The value is one above the number in the file: 2 means 1, which is Arrow, 3 in the Target, and
  // that is returned as 4.
  EXPECT_EQ(convert_projectile(rc, 2), 4);  // Arrow: 1 -> 3
  // Neither FIREBALL_SRC nor a Source symbol for 8 is in the Target.
  EXPECT_EQ(convert_projectile(rc, 6), 6);
  EXPECT_EQ(convert_projectile(rc, 9), 9);
  // The lines hold file numbers, so the values 6 and 9 appear as 5 and 8. With no Source symbol
  // the number itself stands on the left.
  EXPECT_EQ(error_file("PROJECTL"),
            "~FIREBALL_SRC.projectl~ [ ~5.projectl~ ]\n"
            "~8.projectl~ [ ~8.projectl~ ]\n");
}

TEST_F(TranslateIdsTest, CompletedRuleLineFixesTheProjectile) {
  ctx.rules.rule_table.add_rule("FIREBALL_SRC", "projectl", "BIGFIRE");
  RulesContext rc = rules();
  // The value 6 means 5, FIREBALL_SRC; the rule gives BIGFIRE, 9, which is returned as 10.
  EXPECT_EQ(convert_projectile(rc, 6), 10);
  EXPECT_EQ(error_file("PROJECTL"), "");
}

TEST_F(TranslateIdsTest, IconsWriteTheirRuleLineToTheIconFile) {
  RulesContext rc = rules();
  // Icons have no shift by one: 10 is HASTED, and HASTED is 40.
  EXPECT_EQ(convert_icon(rc, 10), 40);
  EXPECT_EQ(convert_icon(rc, 11), 11);
  // 40 has no Source symbol but is HASTED in the Target, so the rule line offers that name, while
  // 11 is offered as a bare number.
  EXPECT_EQ(convert_icon(rc, 40), 40);
  EXPECT_EQ(error_file("ICON"),
            "~SLOWED.srcicon~ [ ~11.targicon~ ]\n"
            "~40.srcicon~ [ ~HASTED.targicon~ ]\n");
}

TEST(IdsTypeFile, NamesTheFileOfEachTypeNumber) {
  // Numbers on either side of 2 to 8 give an empty name and no failure, so the caller has to test
  // for it.
  const std::vector<std::pair<int, std::string>> cases = {
      {2, "OBJECT"},   {3, "GENERAL"}, {4, "RACE"},     {5, "CLASS"}, {6, "SPECIFIC"},
      {7, "GENDER"},   {8, "ALIGNMNT"}, {0, ""},        {1, ""},      {9, ""},
      {-2, ""},
  };
  for (const auto& [number, file] : cases) EXPECT_EQ(ids_type_file(number), file) << number;
}

}  // namespace
}  // namespace vexmoor::testing
