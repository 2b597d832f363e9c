// Resource-name fields and creature death variables.

#include "rules/translate_names.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/error.h"
#include "rules/translate_fixture.h"

namespace vexmoor::testing {
namespace {

// Checks eight-byte name fields inside binary data and the tie between a creature and its death
// variable. Converting a field in place writes a placeholder when the conversion fails, while
// reading it passes the failure on. Death variables are kept in the rule table under the
// creature's name, and a second, different one ends the program.
class TranslateNamesTest : public TranslateTest {
 protected:
  void SetUp() override {
    source.add_biff_file("data\\S.bif", "SPLASH", "BAM", "bam");
    load();
  }
};

TEST_F(TranslateNamesTest, NameFieldsAreConvertedInPlaceAndFailuresGetPlaceholders) {
  RulesContext rc = rules();
  struct Case {
    std::string field, type, written;
  };
  // Creatures and items have no converter yet, so their conversions fail.
  const std::vector<Case> cases = {
      {fit_text("splash", 8), "BAM", fit_text("_SPLASH", 8)},
      {fit_text("GUARD", 8), "CRE", fit_text("10KEG", 8)},
      {fit_text("SW1H01", 8), "ITM", fit_text("None", 8)},
      {fit_text("none", 8), "ITM", fit_text("None", 8)},
      {fit_text("", 8), "CRE", fit_text("", 8)},
      {"ABCDEFGH", "WAV", "_BCDEFGH"},
  };
  for (const Case& c : cases) {
    // The text around the field shows a write that starts too early, runs too far or changes the
    // length.
    Bytes data = "head" + c.field + "tail";
    convert_resref_field(rc, data, 4, c.type);
    EXPECT_EQ(data, "head" + c.written + "tail") << c.field << "." << c.type;
  }
  // read_resref_field leaves failures to its caller.
  EXPECT_EQ(read_resref_field(rc, fit_text("SPLASH", 8), 0, "BAM"), "_SPLASH");
  EXPECT_THROW(read_resref_field(rc, fit_text("GUARD", 8), 0, "CRE"), Failure);
}

TEST_F(TranslateNamesTest, DeathVariableOfACreature) {
  RulesContext rc = rules();
  variable_of_cre(rc, "KILLED_X", "guard");
  // Later passes register the same pair again.
  variable_of_cre(rc, "killed_x", "GUARD");
  // One entry in lower case remains, so the repeated pair was recognised in spite of its different
  // case.
  EXPECT_EQ(ctx.rules.rule_table.stack_of("GUARD", "variable_of_cre"),
            std::vector<std::string>{"killed_x"});
  try {
    variable_of_cre(rc, "KILLED_Y", "Guard");
    FAIL() << "no exit";
  } catch (const ExitRequest& exit) {
    EXPECT_EQ(exit.status(), 1);
  }
  // The creature and the new variable appear as they were passed, the earlier variable in the
  // lower case it was stored in.
  EXPECT_EQ(console.str(),
            "ERROR: VARIABLE_OF_CRE: trying to associate two variables with Guard.CRE: "
            "[KILLED_Y] [killed_x]\n");
}

}  // namespace
}  // namespace vexmoor::testing
