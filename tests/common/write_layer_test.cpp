#include "common/write_layer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "support/test_env.h"

namespace vexmoor {
namespace {

using testing::ScopedCwd;
using testing::TempDir;

using testing::files_below;

TEST(WriteLayer, OnDiskEveryCallActsOnTheFileSystem) {
  TempDir dir;
  ScopedCwd cwd(dir.path());
  dir.write("override/old.cre", "old");
  WriteLayer writes;
  EXPECT_FALSE(writes.write("override/new.cre", "new"));
  EXPECT_TRUE(writes.write("override/old.cre", "replaced"));
  EXPECT_TRUE(writes.rename("override/new.cre", "moved.bs"));
  EXPECT_TRUE(writes.remove("override/old.cre"));
  EXPECT_EQ(files_below(dir.path()), (std::map<std::string, std::string>{{"moved.bs", "new"}}));
  EXPECT_EQ(writes.held("moved.bs"), WriteLayer::Held::Nothing);
  EXPECT_EQ(writes.file_count(), 0u);
}

// One file however its path is spelt: relative or full, "." and "..", and
// letter case, as the games' own look-ups take names.
TEST(WriteLayer, InMemoryKeepsFilesUnderOneSpellingOfTheirPath) {
  TempDir dir;
  ScopedCwd cwd(dir.path());
  dir.write("override/old.cre", "old");
  WriteLayer writes;
  writes.keep_in_memory();
  EXPECT_FALSE(writes.write("override/X.CRE", "one"));
  EXPECT_TRUE(writes.write("override/old.cre", "two"));
  const std::string full = std::filesystem::current_path().string();
  for (const std::string& spelling :
       {std::string("override/x.cre"), full + "/Override/X.cre", std::string("./override//X.CRE"),
        std::string("data/../override/X.CRE")}) {
    ASSERT_NE(writes.find(spelling), nullptr) << spelling;
    EXPECT_EQ(*writes.find(spelling), "one") << spelling;
  }
  EXPECT_EQ(*writes.find("OVERRIDE/OLD.CRE"), "two");
  EXPECT_EQ(writes.find("override/y.cre"), nullptr);
  EXPECT_EQ(writes.file_count(), 2u);
  EXPECT_EQ(writes.byte_count(), 6u);
  // The disk is as it was.
  EXPECT_EQ(files_below(dir.path()),
            (std::map<std::string, std::string>{{"override/old.cre", "old"}}));
}

TEST(WriteLayer, InMemoryRemovalsHideTheDiskAndRenamesMoveWhatEitherHolds) {
  TempDir dir;
  ScopedCwd cwd(dir.path());
  dir.write("override/disk.bcs", "on disk");
  dir.write("override/gone.cre", "to remove");
  WriteLayer writes;
  writes.keep_in_memory();

  EXPECT_TRUE(writes.remove("override/gone.cre"));
  EXPECT_EQ(writes.held("override/GONE.CRE"), WriteLayer::Held::Removed);
  EXPECT_FALSE(writes.exists("override/gone.cre"));
  EXPECT_FALSE(writes.remove("override/gone.cre"));
  EXPECT_FALSE(writes.write("override/gone.cre", "back"));  // no longer there
  EXPECT_EQ(*writes.find("override/gone.cre"), "back");

  writes.write("override/kept.bcs", "in memory");
  EXPECT_TRUE(writes.rename("override/kept.bcs", "scripts/KEPT.BS"));
  EXPECT_EQ(*writes.find("scripts/kept.bs"), "in memory");
  EXPECT_EQ(writes.held("override/kept.bcs"), WriteLayer::Held::Removed);
  // A file only the disk holds is read and kept under the new name.
  EXPECT_TRUE(writes.rename("override/disk.bcs", "scripts/DISK.BS"));
  EXPECT_EQ(*writes.find("scripts/disk.bs"), "on disk");
  EXPECT_FALSE(writes.exists("override/disk.bcs"));
  EXPECT_FALSE(writes.rename("override/none.bcs", "scripts/NONE.BS"));

  EXPECT_EQ(files_below(dir.path()),
            (std::map<std::string, std::string>{{"override/disk.bcs", "on disk"},
                                                {"override/gone.cre", "to remove"}}));
}

}  // namespace
}  // namespace vexmoor
