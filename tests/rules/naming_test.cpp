/*
 * Pins how Source names become Target names and how the Target's KEY index comes to point at
 * Source archives. The naming tests work on a RulesFixture, whose rules.naming keeps the names
 * given out and two counters, so the order of calls decides the results. The index tests fill both
 * indexes with index_games, queue links with link_source_resource and then run build_target_index;
 * a link that fails becomes a line in the KEY error file, not an exception.
 */
#include "rules/naming.h"

#include <gtest/gtest.h>

#include "common/error.h"
#include "common/files.h"
#include "rules/rules_fixture.h"
#include "support/failure_text.h"

namespace vexmoor {
namespace {

using testing::failure_text;
using testing::RulesFixture;

struct NameCase {
  const char* name;
  const char* type;
  const char* expected;
};

// Each row asks in order on one naming state.
void expect_names(RulesFixture& f, std::initializer_list<NameCase> cases) {
  for (const NameCase& c : cases)
    EXPECT_EQ(target_name(f.ctx, c.name, c.type), c.expected) << c.name << "." << c.type;
}

TEST(TargetName, FollowsTheRuleOfTheTypeAndLength) {
  RulesFixture f;
  // A short name usually gains an underscore (SWORD01 becomes _SWORD01), while an eight-character
  // one gives up its first character for it (ABCDEFGH becomes _BCDEFGH). BMP and MOS replace the
  // first character even when there is room, so PIC becomes _IC. Lower-case input comes back in
  // upper case.
  expect_names(f, {
                      {"dlg", "DLG", "_DLG"},
                      {"SPWI101", "SPL", "SPWI101"},
                      {"SPWI101X", "SPL", "_PWI101X"},
                      {"RNDTRE03", "ITM", "RNDTRE03"},
                      {"RNDTRE07", "ITM", "_NDTRE07"},
                      {"misc07", "ITM", "MISC07"},
                      {"SWORD01", "ITM", "_SWORD01"},
                      {"PORTRAIT", "BMP", "_ORTRAIT"},
                      {"PIC", "BMP", "_IC"},
                      {"MAP", "MOS", "_AP"},
                      // The random-treasure exemption keeps items whole; any other
                      // type still fits eight characters.
                      {"RNDTRE03", "CRE", "_NDTRE03"},
                      {"RNDTRE03", "DLG", "_NDTRE03"},
                      {"RNDTRE03", "SPL", "RNDTRE03"},
                      {"RNDTRE03", "MOS", "_NDTRE03"},
                      {"RNDTRE03", "ARE", "FWDTRE03"},
                      {"ABCDEFGH", "BCS", "_BCDEFGH"},
                  });
}

TEST(TargetName, RemembersEveryChoiceWithoutTouchingTheCounters) {
  RulesFixture f(GameVariant::BG2, GameVariant::IWD2);
  EXPECT_EQ(target_name(f.ctx, "dlg", "DLG"), "_DLG");
  EXPECT_EQ(target_name(f.ctx, "ar0100", "ARE"), "AR0000");
  EXPECT_EQ(target_name(f.ctx, "DLG", "DLG"), "_DLG");
  EXPECT_EQ(target_name(f.ctx, "AR0100", "WED"), "AR0000");
  // The ARE took number 0 and its WED shared that name, so 1 is next; no name collided, so the
  // other counter has not moved.
  EXPECT_EQ(f.rules.naming.next_area_number, 1);
  EXPECT_EQ(f.rules.naming.next_collision_number, 0);
}

TEST(TargetName, CollisionsTakeNumberedNamesGlobalToTheRun) {
  RulesFixture f;
  // Both CRE names would become _BCDEFGH. The later one gets its number between underscores plus
  // its own first five characters, eight in all: _0_XBCDE. CRE and ITM draw on one counter, so the
  // ITM collision gets 1.
  expect_names(f, {
                      {"ABCDEFGH", "CRE", "_BCDEFGH"},
                      {"XBCDEFGH", "CRE", "_0_XBCDE"},
                      {"ABCDEFGH", "ITM", "_BCDEFGH"},  // names are taken per type
                      {"YBCDEFGH", "ITM", "_1_YBCDE"},
                  });
  EXPECT_EQ(f.rules.naming.taken_by("_0_XBCDE", "CRE"), "XBCDEFGH");

  // The number is written in upper-case hexadecimal.
  f.rules.naming.next_collision_number = 10;
  EXPECT_EQ(target_name(f.ctx, "ZBCDEFGH", "CRE"), "_A_ZBCDE");
}

TEST(TargetName, ACollisionWhoseNumberedNameIsTakenFails) {
  RulesFixture f;
  // 0_XBCDE has seven characters and gains an underscore, so it occupies the very name XBCDEFGH
  // would get with collision number 0.
  expect_names(f, {{"0_XBCDE", "CRE", "_0_XBCDE"}, {"ABCDEFGH", "CRE", "_BCDEFGH"}});
  // The number is used up although the call throws; otherwise a retry would meet _0_XBCDE again.
  EXPECT_EQ(failure_text([&] { target_name(f.ctx, "XBCDEFGH", "CRE"); }), "collide!");
  // Nothing was recorded for the failed name: asking again fails again
  // (with the next number, which is free).
  EXPECT_EQ(target_name(f.ctx, "XBCDEFGH", "CRE"), "_1_XBCDE");
}

TEST(TargetName, AreasFollowTheVariants) {
  RulesFixture bg1_to_bg2(GameVariant::BG1, GameVariant::BG2);
  // FW replaces AR and the digits stay. The WED request for ar2600 finds the name already given,
  // so that area is reported once; AR2601 is reported under ARE although only its WED was asked
  // for.
  expect_names(bg1_to_bg2, {{"AR2600", "ARE", "FW2600"}, {"ar2600", "WED", "FW2600"},
                            {"AR2601", "WED", "FW2601"}});
  EXPECT_EQ(bg1_to_bg2.error_file("ARE"),
            "Source AR2600 becomes FW2600\nSource AR2601 becomes FW2601\n");

  RulesFixture bg2_to_iwd2(GameVariant::BG2, GameVariant::IWD2);
  // Numbers follow the order of first request, not the Source digits, so AR0700 becomes AR0001.
  // LONGAREA uses no number and leaves no line in the error file.
  expect_names(bg2_to_iwd2, {{"AR2600", "ARE", "AR0000"},
                             {"AR2600", "WED", "AR0000"},
                             {"AR0700", "ARE", "AR0001"},
                             {"LONGAREA", "ARE", "_ONGAREA"}});  // 8 characters win
  EXPECT_EQ(bg2_to_iwd2.error_file("ARE"),
            "Source AR2600 becomes AR0000\nSource AR0700 becomes AR0001\n");
}

// The answer has one .. for each folder left once . and .. are resolved: /games/./old/../bg2/
// comes down to games and bg2, hence two. A trailing separator adds none, and the result has
// backslashes even for a path with forward slashes.
TEST(RootPaths, GoUpToTheDriveOrTheRoot) {
  struct Case {
    const char* directory;
    const char* up;
  } cases[] = {
      {"C:\\Games\\BG2", "..\\.."},
      {"C:\\Games\\BG2\\", "..\\.."},
      {"c:/Games/BG2", "..\\.."},
      {"C:\\", ""},
      {"/games/bg2", "..\\.."},
      {"/games/./old/../bg2/", "..\\.."},
      {"/", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(path_up_to_root(c.directory), c.up) << c.directory;

  // Without a root there is no way to count the steps up, so these fail, with the input quoted as
  // given.
  for (const char* bad : {"games/bg2", "", "C:", "\\\\server\\share", "./bg2"}) {
    EXPECT_EQ(failure_text([&] { path_up_to_root(bad); }),
              std::string("[") + bad +
                  "] is neither a drive path such as C:\\Games\\BG2 nor an "
                  "absolute path such as /games/bg2")
        << bad;
  }
}

TEST(RootPaths, ArchivePathsReachTheSourceFromTheTarget) {
  EXPECT_EQ(relative_archive_path("C:\\Games\\BG2", "..\\..", "C:\\Games\\BG1/data\\x.bif"),
            "..\\..\\Games\\BG1\\data\\x.bif");
  // Drive letters match in either case, and the doubled separator becomes one.
  EXPECT_EQ(relative_archive_path("c:\\BG2", "..", "C:\\BG1\\CD2\\\\data\\x.bif"),
            "..\\BG1\\CD2\\data\\x.bif");
  EXPECT_EQ(relative_archive_path("/games/bg2", "..\\..", "/games/bg1/data/x.bif"),
            "..\\..\\games\\bg1\\data\\x.bif");

  // Steps up cannot cross from one drive to another, or between a drive path and one starting at
  // /, so both paths need the same kind of root.
  struct Bad {
    const char* target;
    const char* path;
    const char* message;
  } bad[] = {
      {"C:\\BG2", "D:\\BG1\\data\\x.bif",
       "[D:\\BG1\\data\\x.bif] is not on the drive of the Target directory [C:\\BG2]"},
      {"C:\\BG2", "/bg1/data/x.bif",
       "[/bg1/data/x.bif] is not a drive path like the Target directory [C:\\BG2]"},
      {"/games/bg2", "bg1/data/x.bif",
       "[bg1/data/x.bif] is not an absolute path like the Target directory [/games/bg2]"},
  };
  for (const Bad& b : bad) {
    EXPECT_EQ(failure_text([&] { relative_archive_path(b.target, "..", b.path); }), b.message)
        << b.path;
  }
}

// These must be the codes that belong to BAM and WAV, because link_source_resource is given the
// type by name.
constexpr uint16_t kBam = 1000;
constexpr uint16_t kWav = 4;

// Source: x.bif holds A and C (BAM), y.bif holds B (WAV). The Target has one
// archive and its own BAM named TGTOWN.
void index_games(RulesFixture& f, const std::string& source_dir, const std::string& target_dir) {
  f.games.source.directory = source_dir;
  f.games.target.directory = target_dir;
  KeyIndex& source = f.games.source.key;
  source.biffs = {{100, "data\\x.bif", 1}, {200, "data\\y.bif", 1}};
  // The third value returns as file_index() and the last as biff_index(). The file indexes differ,
  // so a copied entry shows which Source entry it came from.
  add_resource(source, {"A", kBam, 3, 0, 0});
  add_resource(source, {"B", kWav, 4, 0, 1});
  add_resource(source, {"C", kBam, 5, 0, 0});
  KeyIndex& target = f.games.target.key;
  target.biffs = {{300, "data\\own.bif", 1}};
  add_resource(target, {"TGTOWN", kBam, 0, 0, 0});
}

std::string describe(const KeyResourceEntry& e) {
  return e.name + "/" + std::to_string(e.type_code) + "/" + std::to_string(e.file_index()) + "/" +
         std::to_string(e.biff_index());
}

TEST(TargetIndex, ListsLinkedResourcesInNewArchiveEntries) {
  RulesFixture f;
  index_games(f, "/games/bg1", "/games/bg2");
  link_source_resource(f.ctx, "_A", "A", "BAM");
  link_source_resource(f.ctx, "_B", "B", "WAV");
  link_source_resource(f.ctx, "_A", "A", "BAM");     // queued once
  link_source_resource(f.ctx, "TGTOWN", "C", "BAM");  // the Target's own name: nothing
  link_source_resource(f.ctx, "_C", "C", "BAM");     // same archive as A
  // The queue compares the Target name too, so this is a new request; the index gets both entries
  // and the KEY error file notes the double link.
  link_source_resource(f.ctx, "_A2", "A", "BAM");    // the same Source entry again
  link_source_resource(f.ctx, "_M", "MISSING", "BAM");
  // Seven calls leave five requests: the repeat and TGTOWN are dropped, while MISSING is queued
  // although the Source has no such entry.
  EXPECT_EQ(f.rules.link_queue.size(), 5u);

  KeyIndex index = build_target_index(f.ctx);
  ASSERT_EQ(index.biffs.size(), 3u);
  EXPECT_EQ(index.biffs[0].file_name, "data\\own.bif");
  // Source archives are appended after the Target's own, so the archive numbers in the Target's
  // entries stay valid.
  EXPECT_EQ(index.biffs[1].file_name, "..\\..\\games\\bg1\\data\\x.bif");
  EXPECT_EQ(index.biffs[1].length, 100u);
  EXPECT_EQ(index.biffs[1].location_flags, 1);
  EXPECT_EQ(index.biffs[2].file_name, "..\\..\\games\\bg1\\data\\y.bif");
  std::vector<std::string> resources;
  for (const KeyResourceEntry& e : index.resources) resources.push_back(describe(e));
  // Links keep their file index but take the new archive number: A was file 3 in Source archive 0
  // and is now file 3 in archive 1, which _C and _A2 reuse.
  EXPECT_EQ(resources, (std::vector<std::string>{"TGTOWN/1000/0/0", "_A/1000/3/1", "_B/4/4/2",
                                                 "_C/1000/5/1", "_A2/1000/3/1"}));
  // The lookup map stays the Target's own.
  EXPECT_EQ(index.lookup.size(index.resources), 1u);
  EXPECT_EQ(f.error_file("KEY"),
            "Double-linking Source's        A.BAM (links to      _A2,       _A)\n"
            "Cannot add  MISSING.BAM to KEY: resource [MISSING.BAM] not in KEY (in Source)\n");
  EXPECT_NO_THROW(encode_key(index));
}

TEST(TargetIndex, TakesArchivesFromTheFirstCdFolderHoldingThem) {
  RulesFixture f;
  index_games(f, "/games/bg1", "/games/bg2");
  f.dir.write("cd2/data/y.bif", "BIFFV1  ");
  f.dir.write("cd1/data/x.bif", "");  // empty: not taken
  f.games.source.cd_paths = {f.dir / "cd1", f.dir / "cd2"};
  link_source_resource(f.ctx, "_B", "B", "WAV");
  KeyIndex index = build_target_index(f.ctx);
  ASSERT_EQ(index.biffs.size(), 2u);
  // The temporary folder's path starts with its own separator, so it directly follows the two
  // steps up from /games/bg2.
  EXPECT_EQ(index.biffs[1].file_name,
            "..\\.." + to_backslashes(f.dir.path()) + "\\cd2\\data\\y.bif");
}

TEST(TargetIndex, AnUnusableTargetDirectoryFailsEveryLinkClearly) {
  RulesFixture f;
  index_games(f, "/games/bg1", "bg2");
  link_source_resource(f.ctx, "_A", "A", "BAM");
  KeyIndex index = build_target_index(f.ctx);
  // The failure text of path_up_to_root ends up in the KEY line, and the Target's own archive and
  // resource remain in the index.
  EXPECT_EQ(index.biffs.size(), 1u);
  EXPECT_EQ(index.resources.size(), 1u);
  EXPECT_EQ(f.error_file("KEY"),
            "Cannot add        A.BAM to KEY: [bg2] is neither a drive path such as "
            "C:\\Games\\BG2 nor an absolute path such as /games/bg2 (in Source)\n");
}

TEST(TargetIndex, ASourceOnAnotherDriveIsRefused) {
  RulesFixture f;
  index_games(f, "D:\\Games\\BG1", "C:\\Games\\BG2");
  link_source_resource(f.ctx, "_A", "A", "BAM");
  KeyIndex index = build_target_index(f.ctx);
  EXPECT_EQ(index.biffs.size(), 1u);
  EXPECT_EQ(f.error_file("KEY"),
            "Cannot add        A.BAM to KEY: [D:\\Games\\BG1/data\\x.bif] is not on the drive of "
            "the Target directory [C:\\Games\\BG2] (in Source)\n");
}

TEST(TargetResources, AreSavedInTheOverrideFolderOnly) {
  RulesFixture f;
  save_target_resource(f.ctx, "_X", "CRE", "abc");
  std::string path = f.dir / "bg2/override/_X.CRE";
  EXPECT_EQ(testing::read_file(path), "abc");
  EXPECT_EQ(f.console(), "[" + path + "] saved, 3 bytes\n");

  save_target_resource_with(f.ctx, "_Y", "ITM", [](Bytes& out) { out += "made"; });
  EXPECT_EQ(testing::read_file(f.dir / "bg2/override/_Y.ITM"), "made");

  // One name climbs out of the override folder and the other goes into a folder below it; both are
  // refused with the same text.
  for (const char* name : {"../_Z", "sub/_Z"}) {
    EXPECT_EQ(failure_text([&] { save_target_resource(f.ctx, name, "CRE", "x"); }),
              "unsafe file name [" + std::string(name) + ".CRE] refused: it would leave [" +
                  f.dir.path() + "/bg2/override]")
        << name;
  }
  EXPECT_FALSE(std::filesystem::exists(f.dir / "bg2/_Z.CRE"));
}

TEST(TargetResources, LoadFailuresGoToTheErrorFileOfTheType) {
  RulesFixture f;
  f.source_file("GUARD.CRE", "CRE V1.0");
  EXPECT_EQ(load_source_resource(f.ctx, "GUARD", "CRE"), "CRE V1.0");
  // GUARD lies only in the Source. The caller gets the exception, and the error file named after
  // the type gets a line with the name padded to eight characters.
  EXPECT_THROW(load_target_resource(f.ctx, "GUARD", "CRE"), NotFound);
  EXPECT_EQ(f.error_file("CRE"),
            "   GUARD: resource not found in target: resource [GUARD.CRE] not found\n");
  // The loader's own report is switched off for these calls.
  EXPECT_EQ(f.console().find("ERROR locating resource"), std::string::npos);
}

// Converters load every name they read from a file through these calls;
// only a resource named on the command line may be read from its own path.
TEST(TargetResources, OnlyAResourceTheUserNamedIsReadFromItsPath) {
  RulesFixture f;
  f.dir.write("elsewhere/GUARD.CRE", "outside");
  std::string name = f.dir / "elsewhere/GUARD";
  EXPECT_THROW(load_source_resource(f.ctx, name, "CRE"), NotFound);
  // The key is made with the type in lower case and still matches the load with CRE. Until it is
  // inserted, the existing file counts as not found.
  f.games.user_named.insert(user_resource_key(name, "cre"));
  EXPECT_EQ(load_source_resource(f.ctx, name, "CRE"), "outside");
}

TEST(CopyFile, CopiesWholeFilesAndReportsUnreadableOnes) {
  RulesFixture f;
  // The length is given because a string built from the literal alone would end at the zero byte.
  f.dir.write("in.bin", std::string("a\0b", 3));
  copy_file(f.captured.common, f.dir / "in.bin", f.dir / "out.bin");
  EXPECT_EQ(testing::read_file(f.dir / "out.bin"), std::string("a\0b", 3));

  EXPECT_THROW(copy_file(f.captured.common, f.dir / "none.bin", f.dir / "out2.bin"), Failure);
  EXPECT_NE(f.console().find("ERROR: error loading [" + f.dir / "none.bin" + "]\n"),
            std::string::npos);
  // A failed read must not leave an empty output file behind.
  EXPECT_FALSE(std::filesystem::exists(f.dir / "out2.bin"));
}

}  // namespace
}  // namespace vexmoor
