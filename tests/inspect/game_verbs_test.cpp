/*
 * Runs the list, extract and string verbs on a small game written to disk and checks status,
 * output and error stream. InspectTest writes that game anew for each of its tests, which then
 * hand its directory to the verbs. A result belongs on the output, a failure gives status 1 with a
 * message and an empty output. The two tests at the end do without the shared game: one provokes a
 * library warning, the other calls the guard around a verb directly.
 */
#include <gtest/gtest.h>

#include "common/error.h"
#include "inspect/inspect_outcome.h"
#include "inspect/verb_support.h"
#include "inspect/verbs.h"
#include "support/fixture_game.h"
#include "support/test_env.h"

namespace vexmoor {
namespace {

using testing::FixtureGame;
using testing::inspect;
using testing::Outcome;
using testing::TempDir;

class InspectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FixtureGame fixture;
    fixture.add_biff_file("data\\A.bif", "AR0100", "ARE", "area bytes");
    // Two tiles of 16 bytes, which the list shows as 32.
    fixture.add_biff_tileset("data\\A.bif", "AR0100", 2, 16);
    // The list must still give the unpacked size, 5 bytes for "spell", and extract the unpacked
    // text.
    fixture.add_biff_file("data\\Packed.bif", "SPWI101", "SPL", "spell").compress_biff("data\\Packed.bif", 4);
    fixture.add_biff_file("data\\A.bif", "EXTRA", "IDS", "archived");
    // Points at file entry 9 of the first archive, which holds just entries 0 and 1. The list
    // shows its size as "?" and goes on, while extracting it is an error.
    fixture.add_key_entry("LOST", "CRE", testing::file_locator(0, 9));
    // The same name exists in A.bif. Extract must return this override text, while the list, which
    // follows the key, names the archive.
    fixture.add_override("EXTRA.IDS", "override");
    fixture.add_string("Hello", "GREET01");
    fixture.add_string("Two\nlines");
    fixture.write(dir.path());
  }
  TempDir dir;
};

TEST_F(InspectTest, List) {
  Outcome run = inspect({"list", dir.path()});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "AR0100.ARE\tdata/A.bif\t10\n"
            "AR0100.TIS\tdata/A.bif\t32\n"
            "SPWI101.SPL\tdata/Packed.bif\t5\n"
            "EXTRA.IDS\tdata/A.bif\t8\n"
            "LOST.CRE\tdata/A.bif\t?\n");
  EXPECT_EQ(run.err, "");
}

TEST_F(InspectTest, Extract) {
  EXPECT_EQ(inspect({"extract", dir.path(), "spwi101.spl"}).out, "spell");
  EXPECT_EQ(inspect({"extract", dir.path(), "EXTRA.IDS"}).out, "override");
  // With a fourth word the bytes go to that file and the output stays empty.
  Outcome to_file = inspect({"extract", dir.path(), "AR0100.ARE", dir / "out.are"});
  EXPECT_EQ(to_file.status, 0);
  EXPECT_EQ(to_file.out, "");
  EXPECT_EQ(dir.read("out.are"), "area bytes");
}

TEST_F(InspectTest, String) {
  EXPECT_EQ(inspect({"string", dir.path(), "0"}).out, "~Hello~ [GREET01]\n");
  EXPECT_EQ(inspect({"string", dir.path(), "1"}).out, "~Two\nlines~\n");
  // A number without a string is answered with a placeholder on the output. A word that is no
  // number, such as "x" in the Errors test, is refused instead.
  EXPECT_EQ(inspect({"string", dir.path(), "-1"}).out, "<Invalid Strref -1>\n");
}

TEST_F(InspectTest, Errors) {
  std::string missing = dir / "nowhere";
  std::string names;
  // Builds the verb list from the table of verbs, so a verb added at the end needs no change in
  // the expected messages. The assertion below pins just the first three names.
  for (const inspect::Verb& verb : inspect::all_verbs()) names += (names.empty() ? "" : ", ") + verb.name;
  ASSERT_EQ(names.rfind("list, extract, string", 0), 0u) << names;
  struct Row {
    std::vector<std::string> words;
    // The complete error stream. Where the library reports a problem itself, its own line comes
    // first and the verb's line with the program name follows.
    std::string err;
  } rows[] = {
      {{}, "usage: vexmoor-inspect VERB ARGS... (verbs: " + names + ")\n"},
      {{"frob"}, "vexmoor-inspect: unknown verb [frob] (verbs: " + names + ")\n"},
      {{"list"}, "vexmoor-inspect: usage: vexmoor-inspect list GAMEDIR\n"},
      {{"list", missing},
       "\nERROR: Unable to find CHITIN.KEY in:\n\t" + missing +
           "\nvexmoor-inspect: Unable to find CHITIN.KEY: run me in an Infinity Engine game "
           "directory\n"},
      {{"extract", dir.path(), "NOPE.CRE"}, "vexmoor-inspect: resource [NOPE.CRE] not found\n"},
      {{"extract", dir.path(), "NOEXT"}, "vexmoor-inspect: expected NAME.EXT, got [NOEXT]\n"},
      {{"extract", dir.path(), "LOST.CRE"},
       "ERROR: BIFF [" + (dir / "data/A.bif") +
           "] has file entries 0--1, cannot extract file at entry 9 (this BIFF and your KEY file "
           "don't match)\nvexmoor-inspect: invalid biff file entry\n"},
      {{"string", dir.path(), "x"}, "vexmoor-inspect: not a strref: [x]\n"},
  };
  for (const Row& row : rows) {
    Outcome run = inspect(row.words);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, row.err);
    EXPECT_EQ(run.out, "");
  }
}

// The library's warnings are part of what the user must see, but never part
// of the result: they go to the error stream, the result to the output.
TEST(InspectWarnings, LibraryLinesGoToTheErrorStreamOnly) {
  TempDir dir;
  FixtureGame fixture;
  fixture.add_biff_file("data\\A.bif", "AR0100", "ARE", "area bytes");
  fixture.add_string("Hello");
  fixture.add_female_table();
  // Gives the female table one entry more than dialog.tlk, which is what makes the library pad the
  // shorter table and warn about it.
  fixture.add_female_only_string("Only she says this");
  fixture.write(dir.path());
  Outcome run = inspect({"string", dir.path(), "0"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "~Hello~\n");
  EXPECT_EQ(run.err, "*** " + dir.path() + "/dialog.tlk has 1 too few entries, padding.\n");
}

TEST(InspectWarnings, AnExitRequestEndsTheVerbWithItsStatus) {
  std::ostringstream err;
  // The status 4 differs from the 1 of an ordinary failure, so it shows that the request's own
  // status is passed on, and without a message.
  EXPECT_EQ(inspect::guarded(err, []() -> int { throw ExitRequest(4); }), 4);
  EXPECT_EQ(err.str(), "");
}

}  // namespace
}  // namespace vexmoor
