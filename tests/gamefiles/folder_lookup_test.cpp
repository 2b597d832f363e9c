#include "gamefiles/folder_lookup.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>

#include "common/files.h"
#include "support/test_env.h"

namespace vexmoor {
namespace {

using testing::TempDir;

// Sets the folder's modification time an hour back, so that its listing is
// taken long after the last change and a later change shows in the time.
void age_folder(const std::string& folder) {
  struct stat info;
  ASSERT_EQ(::stat(folder.c_str(), &info), 0);
  timespec times[2] = {info.st_atim, info.st_mtim};
  times[1].tv_sec -= 3600;
  ASSERT_EQ(::utimensat(AT_FDCWD, folder.c_str(), times, 0), 0);
}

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

TEST(FolderLookup, ChangesAfterAListingWasCachedAreSeen) {
  TempDir dir;
  dir.write("override/a.cre", "a");
  std::string folder = dir / "override";
  age_folder(folder);
  FolderLookup folders;
  EXPECT_EQ(folders.resolve(folder, "A.CRE"), folder + "/a.cre");
  dir.write("override/later.cre", "later");
  EXPECT_EQ(folders.resolve(folder, "LATER.CRE"), folder + "/later.cre");
  remove_file(folder + "/a.cre");
  EXPECT_EQ(folders.resolve(folder, "A.CRE"), std::nullopt);
  // A file the program noted is found without a new listing, beside the
  // ones the listing holds.
  age_folder(folder);
  EXPECT_EQ(folders.resolve(folder, "LATER.CRE"), folder + "/later.cre");
  dir.write("override/mine.cre", "mine");
  folders.note_written(folder, "mine.cre");
  EXPECT_EQ(folders.resolve(folder, "MINE.CRE"), folder + "/mine.cre");
  EXPECT_EQ(folders.resolve(folder, "LATER.CRE"), folder + "/later.cre");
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
