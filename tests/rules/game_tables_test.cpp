/*
 * Checks the code that reads game tables and answers rule questions from them. The first tests
 * parse table text directly, and the spell limit tests go on from parsed tables to the number of
 * spells a set of class levels allows. The remaining tests use a RulesFixture, whose target files
 * are looked up through the context: spell tables, display names, and action and trigger numbers.
 * Loaded spell tables stay in that context, so a test that needs other tables must start with a
 * new fixture.
 */
#include "rules/game_tables.h"

#include <gtest/gtest.h>

#include "common/bytes.h"
#include "common/error.h"
#include "rules/rules_fixture.h"
#include "support/failure_text.h"

namespace vexmoor {
namespace {

using testing::failure_text;
using testing::RulesFixture;

// One row per "|": name, then ":" and the values joined by ",".
std::string dump(const GameTable& table) {
  std::string out;
  for (const GameTableRow& row : table.rows()) {
    if (!out.empty()) out += "|";
    out += row.name + ":";
    // Puts a comma before every value but the first. An empty last value therefore stays visible:
    // "ROW 1 2 " with its trailing blank gives "ROW:1,2,".
    for (size_t i = 0; i < row.values.size(); ++i) out += (i ? "," : "") + row.values[i];
  }
  return out;
}

// The second and third lines become one row when a third line exists, so "0" and "  A  B" give
// "0:A,B". Runs of blanks count as one separator, but a blank at the start of a later row makes
// the row name empty: "\tROW  1" gives ":ROW,1".
TEST(GameTable, RowsOfTheTableText) {
  struct Case {
    const char* text;
    const char* rows;
  } cases[] = {
      {"2DA V1.0\n0\n  A  B\nROW 1 2\n", "2DA:V1.0|0:A,B|ROW:1,2"},
      {"2DA V1.0\r\n\r\n0\r\nA\tB\r\n", "2DA:V1.0|0:A,B"},  // empty lines vanish first
      {"2DA V1.0\nSECOND LINE\n", "2DA:V1.0|SECOND:LINE"},  // two lines are not joined
      {"2DA V1.0\n0\nA\nROW 1 2 \n", "2DA:V1.0|0:A|ROW:1,2,"},
      {"2DA V1.0\n0\nA\n\tROW  1\n", "2DA:V1.0|0:A|:ROW,1"},
      {"\n\nONLY\n", "ONLY:"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(dump(parse_game_table(c.text)), c.rows) << c.text;
}

TEST(GameTable, ALookupFindsTheLastRowOfAName) {
  GameTable table = parse_game_table("2DA V1.0\n0\nA\nROW 1\nOTHER 5\nROW 2\n");
  ASSERT_NE(table.find("ROW"), nullptr);
  EXPECT_EQ(*table.find("ROW"), (std::vector<std::string>{"2"}));
  EXPECT_EQ(table.find("row"), nullptr);
  // The earlier ROW is hidden from lookups but not removed. The five rows are the signature, the
  // joined "0 A", ROW, OTHER and ROW.
  EXPECT_EQ(table.rows().size(), 5u);
}

// The label line is joined to the "0" before it, which leaves a row named 0 with the values 1 to
// 9. That is the row a class level of 0 must not pick up.
std::string limit_table(const std::string& rows) { return "2DA V1.0\n0\n1 2 3 4 5 6 7 8 9\n" + rows; }

SpellLimits sample_limits() {
  SpellLimits limits;
  auto table = [](const std::string& rows) {
    return spell_limit_table(parse_game_table(limit_table(rows)));
  };
  // The first number is the class level and the nine after it are the counts for spell levels 1 to
  // 9. A cleric of level 2 has 2 and 1.
  limits.tables["CLR"] = table("1 1 0 0 0 0 0 0 0 0\n2 2 1 0 0 0 0 0 0 0\n");
  limits.tables["WIZ"] = table("1 1 0 0 0 0 0 0 0 0 7 7\n");  // more than nine values
  // Both rows offer a bonus at spell level 2, where a cleric of level 1 has no spells. That count
  // must stay 0, while the one at spell level 1 grows from 1 to 2.
  limits.tables["BON"] = table("1 1 1 1\n2 1 1 0 0 0 0 0 0 0\n");  // a short bonus row
  return limits;
}

TEST(MaxSpells, AddsClassRowsAndBonusesWhereTheClassGivesSpells) {
  SpellLimits limits = sample_limits();
  using Levels = std::array<int64_t, 9>;
  // With cleric 1 and wizard 1 together the class rows give 1 + 1 and the bonuses 2 more, hence 4.
  // Classes without a table or a matching row add nothing and are no error, so the fighter does
  // not change the cleric's result.
  struct Case {
    CreatureClassLevels classes;
    Levels expected;
  } cases[] = {
      {{{kCleric, 1}}, {2, 0, 0, 0, 0, 0, 0, 0, 0}},
      {{{kCleric, 2}}, {3, 2, 0, 0, 0, 0, 0, 0, 0}},
      {{{kFighter, 5}, {kCleric, 1}}, {2, 0, 0, 0, 0, 0, 0, 0, 0}},
      {{{kCleric, 1}, {kWizard, 1}}, {4, 0, 0, 0, 0, 0, 0, 0, 0}},
      {{{kCleric, 7}}, {}},   // no row for the level
      {{{kDruid, 1}}, {}},    // no table for the class
      {{{kRogue, 10}}, {}},
      // Level 0 has no row: the header's column labels are not counts.
      {{{kCleric, 0}}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(max_spells_per_level(limits, c.classes), c.expected)
        << c.classes.front().first << " " << c.classes.front().second;
  }
}

// Found by fuzzing: counts near the largest 64-bit value overflowed while
// they were added up.
TEST(MaxSpells, ACountThatDoesNotFitIsTheTablesError) {
  auto table = [](const std::string& rows) {
    return spell_limit_table(parse_game_table(limit_table(rows)));
  };
  // Fits in 64 signed bits once, but twice is more than the limit of 9223372036854775807.
  const std::string huge = "6666666666666666666";
  SpellLimits limits;
  limits.tables["CLR"] = table("1 1 " + huge + "\n");
  limits.tables["WIZ"] = table("1 1 " + huge + "\n");
  limits.tables["BON"] = table("2 0 " + huge + "\n");
  // The message names the table whose count no longer fitted. Two wizard entries overflow on the
  // wizard table alone. A single cleric entry still fits, and the bonus on top of it does not, so
  // the bonus table is named.
  struct Case {
    CreatureClassLevels classes;
    const char* message;
  } cases[] = {
      {{{kWizard, 1}, {kWizard, 1}}, "MXSPLWIZ.2DA: the spell count of spell level 2 does not fit"},
      {{{kCleric, 1}}, "MXSPLBON.2DA: the spell count of spell level 2 does not fit"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(failure_text<Failure>([&] { max_spells_per_level(limits, c.classes); }), c.message);
  // A negative count of the same size brings the sum back to exactly 0, which is a valid result
  // and not an overflow.
  limits.tables["BON"] = table("2 0 -" + huge + "\n");
  EXPECT_EQ(max_spells_per_level(limits, {{kCleric, 1}})[1], 0);
}

TEST(MaxSpells, TablesAreReadOnceAllEightExist) {
  RulesFixture f;
  // No table exists yet, so the call fails. The failure must not be remembered, because the same
  // context has to succeed once the files are there.
  EXPECT_THROW(max_spells_per_level(f.ctx, {{kCleric, 1}}), NotFound);
  // All eight tables are written although the question is about a cleric. Row 1 of the bonus table
  // adds nothing here, so the expected count is 1 and not 2.
  for (const char* label : {"WIZ", "SOR", "RGR", "PAL", "DRD", "CLR", "BRD", "BON"})
    f.target_file(std::string("MXSPL") + label + ".2DA", limit_table("1 1 0 0 0 0 0 0 0 0\n"));
  EXPECT_EQ(max_spells_per_level(f.ctx, {{kCleric, 1}}),
            (std::array<int64_t, 9>{1, 0, 0, 0, 0, 0, 0, 0, 0}));
  // Kept: a changed table is not read again during the run.
  f.target_file("MXSPLCLR.2DA", limit_table("1 5 0 0 0 0 0 0 0 0\n"));
  EXPECT_EQ(max_spells_per_level(f.ctx, {{kCleric, 1}})[0], 1);
}

// Makes a zero-filled resource that ends right after its string number. That is enough for a name
// lookup, which finds the number at offset 12 in items and creatures and at offset 8 in spells.
Bytes resource_with_strref(size_t offset, int32_t strref) {
  Bytes bytes(offset + 4, '\0');
  write_u32(bytes, offset, static_cast<uint32_t>(strref));
  return bytes;
}

TEST(DisplayNames, AreTheTargetTextOrSpecial) {
  RulesFixture f;
  // Four entries, so the valid numbers are 0 to 3, and the 4 used by FAR.ITM is the first one past
  // the end.
  f.games.target.dialog = {TlkEntry{0, "", 0, 0, "<NO TEXT>"}, TlkEntry{1, "", 0, 0, "Long Sword"},
                           TlkEntry{1, "", 0, 0, "Fireball"}, TlkEntry{1, "", 0, 0, "Guard"}};
  f.target_file("SW1H01.ITM", resource_with_strref(12, 1));
  f.target_file("SPWI304.SPL", resource_with_strref(8, 2));
  f.target_file("GUARD.CRE", resource_with_strref(12, 3));
  f.target_file("NONAME.ITM", resource_with_strref(12, -1));
  f.target_file("FAR.ITM", resource_with_strref(12, 4));
  // 11 bytes long, so there is nothing to read at offset 12.
  f.target_file("SHORT.ITM", "ITM V1  abc");
  EXPECT_EQ(target_item_name(f.ctx, "SW1H01"), "Long Sword");
  EXPECT_EQ(target_spell_name(f.ctx, "SPWI304"), "Fireball");
  EXPECT_EQ(target_creature_name(f.ctx, "GUARD"), "Guard");
  // Four different failures with the same answer: no string, a number past the end, a file that is
  // too short and no file. Just the missing file leaves a line in the error file.
  for (const char* item : {"NONAME", "FAR", "SHORT", "MISSING"})
    EXPECT_EQ(target_item_name(f.ctx, item), "Special") << item;
  EXPECT_EQ(f.error_file("ITM"),
            " MISSING: resource not found in target: resource [MISSING.ITM] not found\n");

  // An item converted in this run names a string that is only queued yet.
  f.ctx.new_strings.set_next_new_strref(4);
  f.ctx.new_strings.queue_new_string(StringSpec{"Flail +1", "", "", ""});
  f.ctx.new_strings.queue_new_string(StringSpec{"Dagger +2", "", "", ""});
  f.target_file("NEW.ITM", resource_with_strref(12, 5));
  // The same unchanged file gave "Special" above. The answer must therefore be worked out anew and
  // not kept from the first call.
  EXPECT_EQ(target_item_name(f.ctx, "FAR"), "Flail +1");
  EXPECT_EQ(target_item_name(f.ctx, "NEW"), "Dagger +2");
}

TEST(TargetNumbers, ComeFromTheTargetTablesAndAMissingSymbolEndsTheProgram) {
  RulesFixture f;
  f.target_file("ACTION.IDS", "IDS V1.0\n0 NoAction()\n3 Attack(O:Target*)\n");
  f.target_file("TRIGGER.IDS", "IDS V1.0\n0x4023 True()\n");
  EXPECT_EQ(target_action_number(f.ctx, "Attack"), 3);
  EXPECT_EQ(target_trigger_number(f.ctx, "True"), 0x4023);
  try {
    target_action_number(f.ctx, "Dance");
    FAIL() << "expected the program to end";
  } catch (const ExitRequest& exit) {
    EXPECT_EQ(exit.status(), 1);
  }
  EXPECT_NE(f.console().find("ERROR: PROGRAMMER: Dance is not a Target action"),
            std::string::npos);
  // A table that cannot be read is a failure for the caller, not an exit.
  RulesFixture bare;
  EXPECT_THROW(target_trigger_number(bare.ctx, "True"), NotFound);
}

}  // namespace
}  // namespace vexmoor
