#include "common/write_layer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>

#include "common/error.h"
#include "support/failure_text.h"
#include "support/test_env.h"

namespace vexmoor {
namespace {

using testing::ScopedCwd;
using testing::TempDir;

using testing::failure_text;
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

// Files handed to the background thread: the run reads them at once (from
// memory or, once written, from the disk), a later write of a file wins,
// every new file is named in the record, and the disk ends as a run on one
// thread would leave it.
TEST(WriteLayer, InBackgroundFilesAreReadAtOnceAndEndOnTheDiskAsWritten) {
  TempDir dir;
  ScopedCwd cwd(dir.path());
  dir.write("override/old.cre", "old");
  std::filesystem::create_directories(dir / "vexmoor");
  std::ostringstream screen;
  Output out{screen, screen};
  WriteLayer writes;
  writes.write_in_background();
  std::map<std::string, std::string> expected{{"override/old.cre", "replaced"}};
  std::string record;
  for (int i = 0; i < 300; ++i) {
    std::string name = "F" + std::to_string(i) + ".CRE";
    std::string bytes(static_cast<size_t>(i * 37 % 5000 + 1), static_cast<char>('a' + i % 26));
    EXPECT_FALSE(writes.write("override/" + name, bytes, Durability::Unsynced, false,
                              "vexmoor/added"));
    EXPECT_EQ(writes.load(out, "override/" + name), bytes);
    EXPECT_TRUE(writes.exists("override/" + name));
    expected["override/" + name] = bytes;
    record += name + "\n";
  }
  EXPECT_TRUE(writes.write("override/F7.CRE", "second", Durability::Unsynced, true,
                           "vexmoor/added"));
  EXPECT_TRUE(writes.write("override/old.cre", "replaced", Durability::Unsynced, true,
                           "vexmoor/added"));
  expected["override/F7.CRE"] = "second";
  EXPECT_EQ(writes.load(out, "override/F7.CRE"), "second");
  writes.finish_background_writes();
  EXPECT_FALSE(writes.may_hold_files());
  std::map<std::string, std::string> on_disk = files_below(dir.path(), "vexmoor");
  EXPECT_EQ(on_disk, expected);
  EXPECT_EQ(dir.read("vexmoor/added"), record);
}

// The index and the string tables refer to the converted files: a synced
// write, a removal or a rename waits until every file before it is written,
// and so does a question (the user may stop the run there).
TEST(WriteLayer, InBackgroundEveryOtherChangeWaitsForTheFilesBeforeIt) {
  TempDir dir;
  ScopedCwd cwd(dir.path());
  std::filesystem::create_directories(dir / "override");
  WriteLayer writes;
  writes.write_in_background();
  for (int i = 0; i < 50; ++i)
    writes.write("override/A" + std::to_string(i) + ".CRE", "a", Durability::Unsynced);
  writes.write("chitin.key", "index");
  EXPECT_EQ(files_below(dir.path()).size(), 51u);
  writes.write("override/B.CRE", "b", Durability::Unsynced);
  EXPECT_TRUE(writes.rename("override/B.CRE", "moved.bs"));
  EXPECT_EQ(dir.read("moved.bs"), "b");
  writes.write("override/C.CRE", "c", Durability::Unsynced);
  EXPECT_TRUE(writes.remove("override/C.CRE"));
  EXPECT_FALSE(std::filesystem::exists((dir / "override/C.CRE")));
  // Before a question, too.
  writes.write("override/D.CRE", "d", Durability::Unsynced);
  writes.settle();
  EXPECT_EQ(dir.read("override/D.CRE"), "d");
}

// A write that fails on the thread ends the run as it would have on the
// caller's: the next call (or the last wait) fails with its message, and
// nothing handed over after it is written.
TEST(WriteLayer, InBackgroundAFailedWriteIsReportedAndStopsTheWritesAfterIt) {
  TempDir dir;
  ScopedCwd cwd(dir.path());
  WriteLayer writes;
  writes.write_in_background();
  writes.write("missing/X.CRE", "x", Durability::Unsynced);
  std::string message;
  try {
    for (int i = 0; i < 200; ++i)
      writes.write("after" + std::to_string(i) + ".cre", "y", Durability::Unsynced);
    writes.finish_background_writes();
  } catch (const Failure& failure) {
    message = failure.what();
  }
  EXPECT_NE(message.find("missing/X.CRE"), std::string::npos) << message;
  EXPECT_NE(message.find("No such file or directory"), std::string::npos) << message;
  for (const auto& [path, bytes] : files_below(dir.path()))
    ADD_FAILURE() << path << " was written after the failure";
}

// A writer holding almost nothing waits for room on every file and still
// writes them all, in order.
TEST(BackgroundWriter, WaitsForRoomAndWritesEveryFile) {
  TempDir dir;
  AppendedFiles appended;
  std::map<std::string, std::string> expected;
  {
    BackgroundWriter writer(appended, 1);
    for (int i = 0; i < 100; ++i) {
      std::string path = (dir / "f" + std::to_string(i));
      writer.write(path, path, std::to_string(i), false);
      writer.append((dir / "record"), std::to_string(i) + "\n");
      expected["f" + std::to_string(i)] = std::to_string(i);
    }
    writer.write((dir / "f5"), (dir / "f5"), "last", true);
    expected["f5"] = "last";
    writer.wait();
    EXPECT_FALSE(writer.holds_files());
  }
  std::string record;
  for (int i = 0; i < 100; ++i) record += std::to_string(i) + "\n";
  EXPECT_EQ(dir.read("record"), record);
  expected["record"] = record;
  EXPECT_EQ(files_below(dir.path()), expected);
}

}  // namespace
}  // namespace vexmoor
