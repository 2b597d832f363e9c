// The BG1-to-BG2 batch steps and the AI-script step: the tables they write,
// the converters they run directly, the executable patch and the backups
// that a second run keeps.

#include "driver/batch_steps.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/error.h"
#include "common/files.h"
#include "driver/run_context.h"
#include "rules/naming.h"
#include "support/failure_text.h"
#include "support/two_game_run.h"

namespace vexmoor {
namespace {

using testing::failure_text;
using testing::read_file;

// Runs inside the Target folder, as the program does; every directly run
// converter is recorded as "KEY source>target", and the names in `failing`
// fail.
class BatchStepsTest : public testing::TwoGameRunTest {
 protected:
  // Tests add their files to source and target before calling this. It loads both games first and
  // only then enters the Target folder and replaces the converters.
  void start() {
    load();
    cwd_ = std::make_unique<testing::ScopedCwd>(dir / "bg2");
    for (const char* key : {"DLG", "CRE/BG1", "ITM/BG1", "SPL", "BCS"}) {
      // The key is copied into a string that each lambda captures by value, since the loop
      // variable is gone when the converter runs.
      std::string name = key;
      ctx.dispatcher.set_converter(key, [this, name](ConvertContext&, const std::string& target,
                                                     const std::string& source) {
        // The call is recorded before the failure is thrown, so failed conversions appear in calls
        // as well.
        calls.push_back(name + " " + source + ">" + target);
        for (const std::string& bad : failing)
          if (bad == source) throw Failure("broken " + source);
      });
    }
  }
  std::string table(const std::string& file) { return read_file(dir / ("bg2/override/" + file)); }
  bool console_has(const std::string& text) {
    return console.str().find(text) != std::string::npos;
  }

  std::vector<std::string> calls;
  std::vector<std::string> failing;
  // Held by pointer because the folder can be entered only after loading. As a member of the
  // derived class it is destroyed before the members of the base fixture.
  std::unique_ptr<testing::ScopedCwd> cwd_;
};

TEST_F(BatchStepsTest, ExecutablePatchOfEachKnownSize) {
  struct Case {
    int64_t size;
    bool movies;
    int64_t intro, terminator, value;
  };
  // An offset of -1 means that this edit must not happen. Without movies the name is left out but
  // the two zero bytes are still written, and for the last size only the value changes even when
  // movies are on. In the first row the name takes 6 bytes from 7199772, so the terminator follows
  // directly at 7199778.
  const std::vector<Case> cases = {
      {7417902, true, 7199772, 7199778, 6654320},
      {7417902, false, -1, 7199778, 6654320},
      {7839790, true, 7613296, 7613302, 7041624},
      {7843886, true, -1, -1, 7037552},
  };
  for (const Case& c : cases) {
    // The filler is neither zero nor part of the written text, so a stray write or an absent zero
    // byte shows up in the comparison.
    Bytes bytes(static_cast<size_t>(c.size), '\xAA');
    ASSERT_TRUE(patch_executable_bytes(bytes, c.movies)) << c.size;
    Bytes expected(static_cast<size_t>(c.size), '\xAA');
    if (c.intro >= 0) expected.replace(static_cast<size_t>(c.intro), 6, "_INTRO");
    if (c.terminator >= 0) expected.replace(static_cast<size_t>(c.terminator), 2, std::string(2, '\0'));
    // Writes the number 1 as four little-endian bytes. The explicit length is needed because the
    // literal contains zero bytes, at the first of which a plain conversion would stop.
    expected.replace(static_cast<size_t>(c.value), 4, std::string("\1\0\0\0", 4));
    // Compared inside EXPECT_TRUE because EXPECT_EQ would put buffers of over seven million bytes
    // into the failure message.
    EXPECT_TRUE(bytes == expected) << c.size << " movies " << c.movies;
  }
  // A size outside the table returns false and must leave the buffer untouched.
  Bytes unknown(1000, 'x');
  EXPECT_FALSE(patch_executable_bytes(unknown, true));
  EXPECT_EQ(unknown, Bytes(1000, 'x'));
}

TEST_F(BatchStepsTest, ExecutableIsPatchedInPlaceAndTheFirstBackupIsKept) {
  Bytes original(7417902, '\0');
  original[0] = 'M';
  target.add_file("BGMain.exe", original);
  source.add_file("movies/MovieCD1.bif", "archive");
  start();
  // The mode is set before the patch so that the check below can tell whether the patched file
  // keeps its execute permission.
  std::filesystem::permissions(dir / "bg2/BGMain.exe", std::filesystem::perms(0755));
  patch_executable(ctx);
  EXPECT_EQ(std::filesystem::status(dir / "bg2/BGMain.exe").permissions(),
            std::filesystem::perms(0755));
  Bytes patched = read_file(dir / "bg2/BGMain.exe");
  // Covers both movie edits at once: six bytes of name at 7199772 and the two zero bytes behind
  // it.
  EXPECT_EQ(patched.substr(7199772, 8), std::string("_INTRO\0\0", 8));
  EXPECT_TRUE(read_file(dir / "bg2/vexmoor/backup/bgmain.exe") == original);
  // The .vexmoor-new file must not be left beside the program once the step has finished.
  EXPECT_FALSE(file_exists(dir / "bg2/BGMain.exe.vexmoor-new"));

  // A second run patches the patched file again; the backup stays the original.
  patch_executable(ctx);
  EXPECT_TRUE(read_file(dir / "bg2/BGMain.exe") == patched);
  EXPECT_TRUE(read_file(dir / "bg2/vexmoor/backup/bgmain.exe") == original);
}

TEST_F(BatchStepsTest, UnknownExecutableIsLeftAloneButBackedUp) {
  target.add_file("BGMain.exe", "not a known build");
  start();
  // The backup is made even though the size is unknown and nothing is patched. The console text is
  // compared as a whole, so a further message would fail the test.
  patch_executable(ctx);
  EXPECT_EQ(console.str(),
            "Patching BGMain and backing it up...\n"
            "Unknown version of BGMain.exe, skipping XP patch & movie renaming\n");
  EXPECT_EQ(read_file(dir / "bg2/BGMain.exe"), "not a known build");
  EXPECT_EQ(read_file(dir / "bg2/vexmoor/backup/bgmain.exe"), "not a known build");
}

// "NAME v1 v2 ..." with `count` values, the first ones given.
std::string table_row(const std::string& name, std::vector<std::string> values, size_t count,
                      const std::string& filler) {
  while (values.size() < count) values.push_back(filler);
  // Padding only adds values: a row that already has count or more of them keeps them all and
  // never uses the filler.
  std::string row = name;
  for (const std::string& v : values) row += " " + v;
  return row + "\n";
}

// Builds the expected column heading: indent blanks, then each label padded to width, except the
// last, which ends the line without padding. labels(2, 20, 12, 12) starts with 12 blanks, then "2"
// and 11 blanks, and ends in "20". No label may be longer than width, since the unsigned
// subtraction would wrap.
std::string labels(int first, int last, int width, int indent) {
  std::string text(static_cast<size_t>(indent), ' ');
  for (int label = first; label < last; ++label) {
    std::string cell = std::to_string(label);
    text += cell + std::string(static_cast<size_t>(width) - cell.size(), ' ');
  }
  return text + std::to_string(last) + "\n";
}

TEST_F(BatchStepsTest, ExperienceBonusIsDividedOnceAcrossRuns) {
  target.add_biff_file("data\\D.bif", "XPBONUS", "2DA",
                       "2DA V1.0\n0\n 1 2\n" +
                           table_row("LEVEL", {"2500", "999", "5", "1000", "-2500"}, 40, "10") +
                           "SHORT 1 2\n");
  start();
  balance_experience_bonus(ctx);
  // Values from 1000 up are divided by 100 and the others by 10, dropping the fraction: 2500 gives
  // 25, 1000 gives 10, 999 gives 99, 5 gives 0 and -2500 gives -250. The filler 10 becomes 1. The
  // heading is rebuilt as 1 to 40, whatever the input had there.
  std::string expected = "2DA V1.0\n0\n" + labels(1, 40, 5, 14) + "LEVEL         25   99   0    10   -250 ";
  for (int i = 5; i < 39; ++i) expected += "1    ";
  expected += "1    \n";
  EXPECT_EQ(table("xpbonus.2da"), expected);
  EXPECT_TRUE(console_has("Skipping row [SHORT] of XPBONUS.2DA: 2 values, 40 needed\n"));

  // The Target's XPBONUS is now the step's own output in the override; the
  // next run divides the saved original again, not that.
  balance_experience_bonus(ctx);
  // Dividing the step's own output again would show here as 2 in place of 25.
  EXPECT_EQ(table("xpbonus.2da"), expected);
  EXPECT_NE(read_file(dir / "bg2/vexmoor/backup/xpbonus.2da").find("LEVEL 2500 999"),
            std::string::npos);
}

TEST_F(BatchStepsTest, ExperienceBonusStopsAtANonNumber) {
  std::vector<std::string> values(40, "100");
  // Unlike a row that is too short, which is skipped with a message, a value that is not a number
  // ends the whole step.
  values[7] = "x";
  target.add_biff_file("data\\D.bif", "XPBONUS", "2DA",
                       "2DA V1.0\n0\n 1\n" + table_row("LEVEL", values, 40, ""));
  start();
  EXPECT_EQ(failure_text([&] { balance_experience_bonus(ctx); }), "XPBONUS: [x] is not a number");
}

TEST_F(BatchStepsTest, RandomItemTableKeepsChancesAndRandomEntriesAndConvertsTheItems) {
  source.add_biff_file("data\\D.bif", "RNDMAGIC", "2DA",
                       "2DA V1.0\n*\n A B\n" +
                           table_row("LONGROWNAME", {"POTN08*5", "RNDMAG02", "SW1H01", "*", "RING01"}, 19, "*") +
                           "TINY SW1H01\n");
  start();
  // RING01 fails to convert but its cell is still renamed to _RING01; the failure shows only on
  // the console.
  failing = {"RING01"};
  convert_random_item_table(ctx, "RNDMAGIC", "rndmagic.2da");

  // The row name is cut to 8 characters and each cell is padded to 12. POTN08*5 keeps its cell as
  // it was, although the item before the star is converted, and a random entry such as RNDMAG02 is
  // neither renamed nor converted.
  std::string expected = "2DA V1.0\n*\n" + labels(2, 20, 12, 12) +
                         "LONGROWN    POTN08*5    RNDMAG02    _SW1H01     *           _RING01     ";
  for (int i = 5; i < 19; ++i) expected += "*           ";
  EXPECT_EQ(table("rndmagic.2da"), expected + "\n");
  EXPECT_EQ(calls, (std::vector<std::string>{"ITM/BG1 POTN08>_POTN08", "ITM/BG1 SW1H01>_SW1H01",
                                             "ITM/BG1 RING01>_RING01"}));
  EXPECT_TRUE(console_has("Could not convert RING01.ITM.  Skipping\n"));
  EXPECT_TRUE(console_has("Skipping row [TINY] of RNDMAGIC.2DA: 1 values, 19 needed\n"));
}

TEST_F(BatchStepsTest, RandomTreasurePassesOverGoldAndRandomTablesButRandomScrollsConvertsAll) {
  // Both tables get the same rows, so the different numbers of calls come from the steps alone.
  const std::string rows = "2DA V1.0\n*\n A B\n" +
                           table_row("ROW", {"100", "rndtr05", "*", "SCRL01", "AMUL01"}, 19, "250");
  source.add_biff_file("data\\D.bif", "RNDTREAS", "2DA", rows);
  source.add_biff_file("data\\D.bif", "RNDSCROL", "2DA", rows);
  start();
  failing = {"AMUL01"};
  convert_random_treasure(ctx);
  // Numbers, the star and rndtr05 are passed over, which leaves two of the 19 cells.
  EXPECT_EQ(calls, (std::vector<std::string>{"ITM/BG1 SCRL01>_SCRL01", "ITM/BG1 AMUL01>_AMUL01"}));
  EXPECT_TRUE(console_has("Could not convert AMUL01.ITM.  Skipping.\n"));

  calls.clear();
  convert_random_scrolls(ctx);
  // The scroll step calls the converter for each of the 19 cells, numbers and star included.
  // SCRL01 and AMUL01 run a second time because direct runs are not remembered.
  EXPECT_EQ(calls.size(), 19u);
  // The two steps word this message differently: .itm in lower case and no full stop here, .ITM
  // and a full stop above.
  EXPECT_TRUE(console_has("Could not convert AMUL01.itm.  Skipping\n"));
}

TEST_F(BatchStepsTest, DialogueTablesSkipTheirHeadingRowsAndConvertEachDialogue) {
  // The row beginning with a blank has an empty name: it is logged, but it is neither written nor
  // converted. HALF has one value where two are needed.
  source.add_biff_file("data\\D.bif", "PDIALOG", "2DA",
                       "2DA V1.0\n***\n POST_DIALOG_FILE JOIN_DIALOG_FILE\n"
                       "AJANTIS AJANTP AJANTJ\n"
                       " NONAME NOJOIN\n"
                       "HALF ONLYPOST\n");
  source.add_biff_file("data\\D.bif", "INTERDIA", "2DA",
                       "2DA V1.0\n***\n FILE\nIMOEN BIMOEN\n");
  start();
  convert_post_dialogue_table(ctx);
  // The name is padded to 12 characters, and each value takes 20 columns here, 13 blanks and the 7
  // characters of _AJANTP.
  EXPECT_EQ(table("pdialog.2da"),
            " 2DA V1.0\n 0\n\t\tPOST_DIALOG_FILE\tJOIN_DIALOG_FILE\n"
            "AJANTIS     " + std::string(13, ' ') + "_AJANTP" + std::string(13, ' ') + "_AJANTJ\n");
  EXPECT_TRUE(console_has("AJANTIS name, AJANTP dialogue, AJANTJ dialogue.\nAdding AJANTP and AJANTJ.\n"));
  EXPECT_TRUE(console_has(" name, NONAME dialogue, NOJOIN dialogue.\n"));
  EXPECT_TRUE(console_has("Skipping row [HALF] of PDIALOG.2DA: 1 values, 2 needed\n"));

  convert_interaction_dialogue_table(ctx);
  EXPECT_EQ(table("interdia.2da"), " 2DA V1.0\n 0\n\t\tFILE\nIMOEN       " + std::string(13, ' ') + "_BIMOEN\n");
  EXPECT_EQ(calls, (std::vector<std::string>{"DLG AJANTP>_AJANTP", "DLG AJANTJ>_AJANTJ",
                                             "DLG BIMOEN>_BIMOEN"}));
}

TEST_F(BatchStepsTest, NpcLevelsKeepEmptyEarlyColumnsAndConvertTheJoinableCharacters) {
  source.add_biff_file("data\\D.bif", "NPCLEVEL", "2DA",
                       "2DA V1.0\n****\n 2 3 4 5 6 7\n"
                       "IMOENLONG **** **** IMOEN2 IMOEN4 IMOEN6 ****\n");
  start();
  // This rule is what gets IMOEN4 converted; IMOEN2 and IMOEN6 have none and are only renamed in
  // the table.
  ctx.rules.rule_table.add_rule("IMOEN4", "variable_of_cre", "imoen_dead");
  convert_npc_level_table(ctx);
  // The first two value columns keep their **** as it is, whereas the same text in the last column
  // gets the prefix and becomes _****.
  EXPECT_EQ(table("npclevel.2da"),
            "2DA V1.0\n****\n            2           3           4           5           6           7\n"
            "IMOENLON    ****        ****        _IMOEN2     _IMOEN4     _IMOEN6     _****       \n");
  EXPECT_EQ(calls, std::vector<std::string>{"CRE/BG1 IMOEN4>_IMOEN4"});

  // With the expansion the table has 19 value columns: this row is too short.
  source.add_file("data/ExpAreas.BIF", "archive");
  // Writes the new archive to disk after loading; the next call already sees it and expects the
  // wider table.
  source.write(dir / "bg1");
  convert_npc_level_table(ctx);
  // The only row is skipped, yet the file is still written with its heading, replacing the result
  // of the first call.
  EXPECT_EQ(table("npclevel.2da"), "2DA V1.0\n****\n" + labels(2, 20, 12, 12));
  EXPECT_TRUE(console_has("Skipping row [IMOENLONG] of NPCLEVEL.2DA: 6 values, 19 needed\n"));
}

TEST_F(BatchStepsTest, AllSpellsSkipLinesWithoutANumberAndGoOnAfterAFailure) {
  // The first digit chooses the prefix and the other three follow it: 1101 becomes SPPR101 and
  // 2104 becomes SPWI104. A blank or a tab may end the number.
  source.add_biff_file("data\\D.bif", "SPELL", "IDS",
                       "IDS V1.0\n1101 CLERIC_BLESS\n\n2104\tWIZARD_MAGIC_MISSILE\n");
  start();
  failing = {"SPPR101"};
  convert_all_spells(ctx);
  EXPECT_EQ(calls, (std::vector<std::string>{"SPL SPPR101>SPPR101", "SPL SPWI104>SPWI104"}));
  // The lines are matched as one piece, so the empty line in the file must produce no message of
  // its own.
  EXPECT_TRUE(console_has("SPELL.IDS: no spell number in [IDS V1.0], skipping\n"
                          "SPPR101.SPL is used here\n"
                          "Could not convert SPPR101.SPL.  Skipping\n"
                          "SPWI104.SPL is used here\n"))
      << console.str();
}

TEST_F(BatchStepsTest, MoviesMissingFromTheSourceAreReportedAndTheOthersLinked) {
  source.add_biff_file("data\\M.bif", "INTRO", "MVE", "movie");
  start();
  convert_movies(ctx);
  ASSERT_EQ(ctx.rules.link_queue.size(), 1u);
  // A movie is not run through a converter; it is queued as a link from _INTRO to the Source's
  // INTRO.
  EXPECT_EQ(ctx.rules.link_queue.requests()[0], (LinkRequest{"_INTRO", "INTRO", "MVE"}));
  std::string report = error_file("MOVIE");
  EXPECT_NE(report.find("Could not find movie BEREGOST, skipping...\n"), std::string::npos);
  EXPECT_NE(report.find("Could not find movie WYVERN, skipping...\n"), std::string::npos);
}

TEST_F(BatchStepsTest, SavedGameBackupIsWrittenOnce) {
  target.add_override("BALDUR.GAM", "first");
  start();
  back_up_saved_game(ctx);
  // Changes the file between the two calls, so a backup written twice would hold this text instead
  // of "first".
  dir.write("bg2/override/BALDUR.GAM", "changed by a run");
  back_up_saved_game(ctx);
  EXPECT_EQ(read_file(dir / "bg2/vexmoor/backup/baldur.gam"), "first");
}

TEST_F(BatchStepsTest, AiScriptStepPutsBackTheSourcesOwnFileWhateverItsCase) {
  source.add_file("scripts/Guard.bs", "the AI script");
  source.add_override("GUARD.BCS", "the Source's own script");
  start();
  std::string seen;
  // This converter loads and saves through the normal resource functions, so it sees the file the
  // step has put into the Source override and not the Source's own GUARD.BCS.
  ctx.dispatcher.set_converter("BCS", [&](ConvertContext& run, const std::string& target,
                                          const std::string& name) {
    RulesContext& rules = run.rules;
    seen = load_source_resource(rules, name, "BCS");
    save_target_resource(rules, target, "BCS", "converted " + seen);
  });
  make_directories(dir / "bg2/scripts");
  convert_ai_script(ctx, "Guard");

  EXPECT_EQ(seen, "the AI script");
  // The converter saved into the override as BCS; the step must have moved the result to the
  // scripts folder as a BS file.
  EXPECT_EQ(read_file(dir / "bg2/scripts/_GUARD.BS"), "converted the AI script");
  EXPECT_FALSE(file_exists(dir / "bg2/override/_GUARD.BCS"));
  // Lists the folder instead of testing one name: a leftover copy spelled Guard.bcs would count as
  // a second file where case matters.
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(dir / "bg1/override"))
    left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"GUARD.BCS"});
  EXPECT_EQ(read_file(dir / "bg1/override/GUARD.BCS"), "the Source's own script");
  // The entry for the temporary copy must be gone too, or later lookups could still count on a
  // file that has been removed.
  EXPECT_TRUE(ctx.config.source_override.installed.empty());

  // A script the Source lacks does nothing.
  console.str("");
  convert_ai_script(ctx, "nobody");
  EXPECT_EQ(console.str(), "");
}

TEST_F(BatchStepsTest, AiScriptCopyIsRemovedWhenTheSourceHadNoFileOfThatName) {
  source.add_file("scripts/WIZARD.BS", "script");
  start();
  // The recording converter writes no output here, and the step must still finish and clean up its
  // copy.
  convert_ai_script(ctx, "wizard");
  EXPECT_EQ(calls, std::vector<std::string>{"BCS wizard>_WIZARD"});
  EXPECT_FALSE(file_exists(dir / "bg1/override/wizard.bcs"));
  EXPECT_TRUE(ctx.config.source_override.installed.empty());
}

}  // namespace
}  // namespace vexmoor
