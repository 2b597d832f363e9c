// The table string-reference step: the text rebuild and the step over the
// games.

#include "driver/table_strrefs.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/files.h"
#include "support/two_game_run.h"

namespace vexmoor {
namespace {

TEST(TranslateTableStrrefs, RebuildsLinesAndFieldsAndConvertsLargeNumbers) {
  // A fixed shift makes converted fields easy to tell: 10500 becomes 507 and 10000 becomes 7.
  auto convert = [](int32_t strref) { return strref - 10000 + 7; };
  struct Case {
    std::string in, out;
  };
  // A run of blanks becomes one space, each kept line ends in a space and a newline, and empty
  // lines vanish. Conversion starts at 10000: 9999 and -10001 stay, +10002 gives 9. Fields that
  // are not whole numbers, such as 10500abc and 1e5, are copied, and a number too large for 32
  // bits becomes -1.
  const std::vector<Case> cases = {
      {"  10500 foo 999", " 507 foo 999 \n"},
      {"A\t\t10000  9999\r\n\r\nB -10001 +10002", "A 7 9999 \nB -10001 9 \n"},
      {"ROW 10500abc 1e5 ", "ROW 10500abc 1e5  \n"},
      {"\n\nX\n", "X \n"},
      {"BIG 99999999999", "BIG -1 \n"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(translate_table_strrefs(c.in, convert), c.out) << c.in;
}

class TableStrrefsTest : public testing::TwoGameRunTest {
 protected:
  // Strings 0 to 10000 make 10000 the last valid Source strref and the smallest one converted. The
  // Target already holds the same text under another number. Loading is left to the tests, so they
  // can add files first.
  void SetUp() override {
    for (int i = 0; i < 10001; ++i) source.add_string("Line " + std::to_string(i));
    target.add_string("<NO TEXT>");
    target_line = target.add_string("Line 10000");
    source.add_override("CHARSND.2DA", "2DA V1.0\n*\n  NAME\nA 10000 10\n");
    source.add_override("ISLOFF.2DA", "2DA V1.0\n*\nB 10000\n");
  }

  int32_t target_line = 0;
};

TEST_F(TableStrrefsTest, SavesTheTableWithTargetStrrefsIntoTheTargetOverride) {
  load();
  // The lower-case name still finds CHARSND.2DA, and the saved file takes the caller's spelling.
  convert_table_strrefs(ctx, "charsnd");
  EXPECT_EQ(testing::read_file(dir / "bg2/override/charsnd.2DA"),
            "2DA V1.0 \n* \n NAME \nA " + std::to_string(target_line) + " 10 \n");
  EXPECT_TRUE(console.str().starts_with("Converting 2DA's with strrefs...\n"));
  // The text was found in the Target's table, so no new string is needed.
  EXPECT_TRUE(ctx.new_strings.queued_new_strings().empty());
}

TEST_F(TableStrrefsTest, IslandTablesNeedTheExpansion) {
  load();
  convert_table_strrefs(ctx, "ISLOFF");
  EXPECT_EQ(console.str(), "Converting 2DA's with strrefs...\n");
  EXPECT_FALSE(file_exists(dir / "bg2/override/ISLOFF.2DA"));

  // The content is no real archive: the file's presence is enough to enable the table.
  source.add_file("data/expareas.bif", "expansion");
  load();
  convert_table_strrefs(ctx, "ISLOFF");
  EXPECT_EQ(testing::read_file(dir / "bg2/override/ISLOFF.2DA"),
            "2DA V1.0 \n* \nB " + std::to_string(target_line) + " \n");
}

TEST_F(TableStrrefsTest, ExpansionIsFoundInAnySpelling) {
  source.add_file("Data/ExpAreas.BIF", "expansion");
  load();
  convert_table_strrefs(ctx, "ISLOFF");
  EXPECT_EQ(testing::read_file(dir / "bg2/override/ISLOFF.2DA"),
            "2DA V1.0 \n* \nB " + std::to_string(target_line) + " \n");
}

// Unlike an island table without the expansion, which is passed over quietly, an absent table is
// an error.
TEST_F(TableStrrefsTest, MissingSourceTableFails) {
  load();
  EXPECT_THROW(convert_table_strrefs(ctx, "NOSUCH"), NotFound);
}

}  // namespace
}  // namespace vexmoor
