/*
 * Tests the set of backed-up files: one entry per file whatever its spelling, a copy of the
 * contents in the numbered backup directory, and a line in the uninstall record. Tests that write
 * files first make a temporary directory current, so the relative paths resolve there, and then
 * check the disk and the captured console text.
 */
#include "common/backups.h"

#include <gtest/gtest.h>

#include "common/files.h"
#include "support/test_env.h"

namespace vexmoor {
namespace {

using testing::CapturedCommon;
using testing::ScopedCwd;
using testing::TempDir;

TEST(Backups, TwoSpellingsOfOneFileAreOneKey) {
  CapturedCommon c;
  Backups& backups = c.common.backups;
  backups.backup_if_needed(c.common.out, "override/x.cre");
  EXPECT_TRUE(backups.is_backed_up("OVERRIDE\\X.CRE"));
  EXPECT_FALSE(backups.is_backed_up("override/y.cre"));
  EXPECT_EQ(backup_key("override/x.cre"), "OVERRIDE\\X.CRE");
}

TEST(Backups, ABackupDirectoryGetsOneCopyAndTheUninstallRecord) {
  TempDir dir;
  ScopedCwd cwd(dir.path());
  dir.write("override/x.cre", "original");
  dir.write("override/empty.cre", "");
  CapturedCommon c;
  Backups& backups = c.common.backups;
  // The number names both the subdirectory and the record's suffix: backup/3 and UNINSTALL.3.
  backups.set_backup_directory(c.common.out, "backup", 3);
  EXPECT_EQ(backups.backup_directory(), std::optional<std::string>("backup/3"));
  backups.backup_if_needed(c.common.out, "override/x.cre");
  dir.write("override/x.cre", "changed");
  // The file has changed and the path is spelled differently, so a second copy would replace
  // "original" with "changed" in the backup.
  backups.backup_if_needed(c.common.out, "OVERRIDE\\X.CRE");
  backups.backup_if_needed(c.common.out, "override/empty.cre");  // recorded, nothing to copy
  backups.backup_if_needed(c.common.out, "override/new.cre");    // does not exist yet
  EXPECT_EQ(dir.read("backup/3/x.cre"), "original");
  EXPECT_FALSE(file_exists("backup/3/empty.cre"));
  EXPECT_EQ(dir.read("backup/3/UNINSTALL.3"), "override/x.cre\noverride/empty.cre\noverride/new.cre\n");
  // Only the file that was really copied is announced; the empty and the absent one appear in the
  // record alone.
  EXPECT_EQ(c.console.str(), "[override/x.cre] backed up to [backup/3/x.cre]\n");
}

TEST(Backups, ANewBackupDirectoryStartsAFreshSet) {
  TempDir dir;
  ScopedCwd cwd(dir.path());
  dir.write("f.itm", "v1");
  CapturedCommon c;
  Backups& backups = c.common.backups;
  backups.backup_if_needed(c.common.out, "f.itm");  // no directory yet: only remembered
  // Setting the directory has to forget f.itm, or the next call would take it as done and leave
  // bk/1 without a copy.
  backups.set_backup_directory(c.common.out, "bk", 1);
  backups.backup_if_needed(c.common.out, "f.itm");
  EXPECT_EQ(dir.read("bk/1/f.itm"), "v1");
  EXPECT_EQ(dir.read("bk/1/UNINSTALL.1"), "f.itm\n");
}

TEST(Backups, AnUninstallRecordThatCannotBeOpenedIsAWarning) {
  TempDir dir;
  ScopedCwd cwd(dir.path());
  // A plain file named bk stands where the directory should go, so bk/2 cannot be made and opening
  // the record fails.
  dir.write("bk", "a file, not a folder");
  CapturedCommon c;
  c.common.backups.set_backup_directory(c.common.out, "bk", 2);
  EXPECT_EQ(c.console.str(),
            "WARNING: unable to open [bk/2/UNINSTALL.2]: Not a directory\n"
            "Will be unable to UNINSTALL later.\n");
}

TEST(Backups, OpenForWritingBacksUpThenTruncates) {
  TempDir dir;
  ScopedCwd cwd(dir.path());
  dir.write("t.2da", "old contents");
  CapturedCommon c;
  Backups& backups = c.common.backups;
  backups.set_backup_directory(c.common.out, "bk", 0);
  {
    // The inner scope releases the file before its contents are read back.
    auto file = backups.open_for_writing(c.common.out, true, "t.2da", true);
    *file << "new";
  }
  EXPECT_EQ(dir.read("t.2da"), "new");
  EXPECT_EQ(dir.read("bk/0/t.2da"), "old contents");
  // With both flags false the file is opened without entering the backup set.
  auto unbacked = backups.open_for_writing(c.common.out, false, "u.2da", false);
  EXPECT_FALSE(backups.is_backed_up("u.2da"));
  EXPECT_THROW(backups.open_for_writing(c.common.out, false, "no/dir/v", false), Failure);
}

}  // namespace
}  // namespace vexmoor
