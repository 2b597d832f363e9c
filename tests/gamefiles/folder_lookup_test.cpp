#include "gamefiles/folder_lookup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "common/files.h"
#include "support/test_env.h"

namespace vexmoor {
namespace {

using testing::TempDir;

TEST(FolderLookup, EachComponentMatchesWithoutRegardToCase) {
  TempDir dir;
  dir.write("data/Area.bif", "a");
  dir.write("Override/x.cre", "x");
  dir.write("Override/Both.ITM", "both");
  dir.write("Override/BOTH.itm", "both");
  dir.write("Override/sub/Deep.bam", "d");
  struct Row {
    const char* relative;
    std::optional<std::string> found;  // below the folder
  };
  const Row rows[] = {
      {"data/Area.bif", "data/Area.bif"},
      {"data/AREA.BIF", "data/Area.bif"},  // only the file differs
      {"DATA\\Area.bif", "data/Area.bif"},  // only the folder differs
      {"override/X.CRE", "Override/x.cre"},
      {"OVERRIDE/SUB/deep.BAM", "Override/sub/Deep.bam"},
      {"override/both.itm", "Override/BOTH.itm"},  // the first in byte order
      {"override/./x.cre", "Override/x.cre"},
      {"override/missing.cre", std::nullopt},
      {"missing/x.cre", std::nullopt},
      {"override/x.cre/more", std::nullopt},
      {"override/../data/Area.bif", std::nullopt},
  };
  FolderLookup folders;
  for (int pass = 0; pass < 2; ++pass) {  // the second answers from cached listings
    for (const Row& row : rows) {
      std::optional<std::string> expected;
      if (row.found) expected = dir.path() + "/" + *row.found;
      EXPECT_EQ(folders.resolve(dir.path(), row.relative), expected) << row.relative;
    }
  }
}

// A folder is listed the second time it is asked about, and its listing is
// trusted from then on: the program's own changes are noted, others are seen
// after a clear.
TEST(FolderLookup, AListingIsTakenOnceAndKeptTrueByNotes) {
  TempDir dir;
  dir.write("override/a.cre", "a");
  std::string folder = dir / "override";
  FolderLookup folders;
  EXPECT_EQ(folders.resolve(folder, "a.cre"), folder + "/a.cre");  // the exact name only
  dir.write("override/Later.cre", "later");
  EXPECT_EQ(folders.resolve(folder, "LATER.CRE"), folder + "/Later.cre");  // listed now
  dir.write("override/unseen.cre", "made by someone else");
  remove_file(folder + "/a.cre");
  EXPECT_EQ(folders.resolve(folder, "UNSEEN.CRE"), std::nullopt);
  EXPECT_EQ(folders.resolve(folder, "A.CRE"), folder + "/a.cre");
  dir.write("override/mine.cre", "mine");
  folders.note_written(folder, "mine.cre");
  EXPECT_EQ(folders.resolve(folder, "MINE.CRE"), folder + "/mine.cre");
  EXPECT_EQ(folders.resolve(folder, "later.cre"), folder + "/Later.cre");
  // Whether the listing holds a name spelled exactly so (a save then
  // replaces the file without first trying to create it).
  EXPECT_TRUE(folders.lists(folder, "Later.cre"));
  EXPECT_FALSE(folders.lists(folder, "LATER.CRE"));
  EXPECT_TRUE(folders.lists(folder, "mine.cre"));
  EXPECT_FALSE(folders.lists(folder, "unseen.cre"));
  folders.clear();
  EXPECT_TRUE(folders.lists(folder, "unseen.cre"));  // listed anew
  folders.clear();
  for (int ask = 0; ask < 2; ++ask) {
    EXPECT_EQ(folders.resolve(folder, "UNSEEN.CRE"), folder + "/unseen.cre") << ask;
    EXPECT_EQ(folders.resolve(folder, "A.CRE"), std::nullopt) << ask;
  }
}

// A missing folder is asked about once; a folder made later through the
// same cache is found.
TEST(FolderLookup, AMissingFolderIsRememberedUntilMade) {
  TempDir dir;
  FolderLookup folders;
  for (int ask = 0; ask < 3; ++ask)
    EXPECT_EQ(folders.resolve(dir.path(), "Override/x.cre"), std::nullopt) << ask;
  std::string made = folders.made_folder(dir.path(), "override");
  EXPECT_EQ(made, dir / "override");
  dir.write("override/x.cre", "x");
  folders.note_written(made, "x.cre");
  EXPECT_EQ(folders.resolve(dir.path(), "OVERRIDE/X.CRE"), dir / "override/x.cre");
}

TEST(FolderLookup, MadeFoldersAreFoundInAnyCaseOrCreated) {
  TempDir dir;
  dir.write("a/Override/x", "");
  FolderLookup folders;
  EXPECT_EQ(folders.made_folder(dir / "a", "override"), dir / "a/Override");
  EXPECT_EQ(folders.made_folder(dir / "b", "override"), dir / "b/override");
  EXPECT_TRUE(is_directory(dir / "b/override"));
  // A file in the way: the folder cannot be made now, and is made once the
  // way is clear.
  dir.write("c/override", "file");
  EXPECT_EQ(folders.made_folder(dir / "c", "override"), dir / "c/override");
  remove_file(dir / "c/override");
  EXPECT_EQ(folders.made_folder(dir / "c", "override"), dir / "c/override");
  EXPECT_TRUE(is_directory(dir / "c/override"));
}

}  // namespace
}  // namespace vexmoor
