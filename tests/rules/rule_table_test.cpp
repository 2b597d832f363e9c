/*
 * Checks that the rule table keeps a stack of values for each pair of name and category, with
 * lookups answering from the newest value and removals uncovering the one below.
 */
#include "rules/rule_table.h"

#include <gtest/gtest.h>

namespace vexmoor {
namespace {

TEST(RuleTable, ValuesFormAStackPerKey) {
  RuleTable table;
  EXPECT_EQ(table.find_rule("X", "CRE"), std::nullopt);
  table.add_rule("X", "CRE", "OLD");
  table.add_rule("X", "CRE", "NEW");
  EXPECT_EQ(table.find_rule("X", "CRE"), "NEW");

  table.replace_rule("X", "CRE", "NEWER");  // overwrites the newest only
  EXPECT_EQ(table.stack_of("X", "CRE"), (std::vector<std::string>{"OLD", "NEWER"}));

  table.remove_rule("X", "CRE");
  EXPECT_EQ(table.find_rule("X", "CRE"), "OLD");
  table.remove_rule("X", "CRE");
  EXPECT_EQ(table.find_rule("X", "CRE"), std::nullopt);
  // Popping the last value also drops the key, so the size returns to zero.
  EXPECT_EQ(table.size(), 0u);
  table.remove_rule("X", "CRE");  // nothing to pop: no effect

  table.replace_rule("Y", "ITM", "Z");  // adds when there is none
  EXPECT_EQ(table.find_rule("Y", "ITM"), "Z");
}

TEST(RuleTable, KeysAreExactAndPairsDoNotRunTogether) {
  RuleTable table;
  table.add_rule("AB", "C", "first");
  // Both pairs join to the same text ABC, so a table keyed on plain concatenation would mix them
  // up.
  table.add_rule("A", "BC", "second");
  table.add_rule("chaotic", "align", "lower");
  EXPECT_EQ(table.find_rule("AB", "C"), "first");
  EXPECT_EQ(table.find_rule("A", "BC"), "second");
  EXPECT_EQ(table.find_rule("CHAOTIC", "align"), std::nullopt);
  EXPECT_EQ(table.find_rule("chaotic", "ALIGN"), std::nullopt);
  ASSERT_NE(table.peek_rule("chaotic", "align"), nullptr);
  EXPECT_EQ(*table.peek_rule("chaotic", "align"), "lower");
}

}  // namespace
}  // namespace vexmoor
