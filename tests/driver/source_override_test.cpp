/*
 * Checks that files installed into the Source's override folder can be undone, also after a run
 * that was cut short. An install saves the Source's own file to "vexmoor/copyback" if there is
 * one, enters the destination in a record on disk and then copies. restore_source puts saved
 * originals back and deletes installed files that replaced nothing. repair_source_override does
 * the same at a later start, working from the record that the earlier run left. Whatever cannot be
 * undone keeps its saved copy and its record for another attempt.
 */
#include "driver/source_override.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/files.h"
#include "driver/config_test_env.h"
#include "driver/kit_choices.h"

namespace vexmoor::testing {
namespace {

// Sets up an empty override folder. The files to install are written by each test to folders of
// its own, such as "first" or "cres".
struct SourceHarness : ConfigHarness {
  explicit SourceHarness(std::string input = "") : ConfigHarness(std::move(input)) {
    ctx.config.source_directory = dir / "bg1";
    make_directories(dir / "bg1/override");
  }
  std::string override_file(const std::string& name) const {
    return dir.read("bg1/override/" + name);
  }
};

TEST(SourceOverride, InstallSavesTheOriginalOnceAndRestorePutsItBack) {
  SourceHarness h;
  h.dir.write("bg1/override/imoen.cre", "source imoen");
  h.dir.write("first/imoen.cre", "first install");
  h.dir.write("second/imoen.cre", "second install");
  h.dir.write("first/new.cre", "brand new");
  install_into_source_override(h.ctx, "first/imoen.cre", "imoen.cre");
  install_into_source_override(h.ctx, "first/new.cre", "new.cre");
  // By now the override holds "first install". Saving again here would lose "source imoen", so an
  // existing saved copy has to be left alone.
  install_into_source_override(h.ctx, "second/imoen.cre", "imoen.cre");
  EXPECT_EQ(h.override_file("imoen.cre"), "second install");
  EXPECT_EQ(h.dir.read("vexmoor/copyback/imoen.cre"), "source imoen");

  restore_source(h.ctx);
  EXPECT_EQ(h.override_file("imoen.cre"), "source imoen");
  EXPECT_FALSE(file_exists(h.dir / "bg1/override/new.cre"));
  // The saved copy goes once it is back in place; if it stayed, a later install would take it for
  // the current original.
  EXPECT_FALSE(file_exists(h.dir / "vexmoor/copyback/imoen.cre"));
  EXPECT_EQ(h.console.str(), "Deleting files that were copied over to the BG1 override folder\n");
}

TEST(SourceOverride, LookUpsIgnoreCaseInsideTheGameFolder) {
  SourceHarness h;
  // Both the folder and the file differ in case from the names the code asks for, which on a file
  // system that tells case apart would lead to a second file beside the first.
  std::filesystem::rename(h.dir / "bg1/override", h.dir / "bg1/Override");
  h.dir.write("bg1/Override/XZAR4.CRE", "source xzar");
  h.dir.write("kit/xzar4.cre", "kit xzar");
  install_into_source_override(h.ctx, "kit/xzar4.cre", "xzar4.cre");
  EXPECT_EQ(h.dir.read("bg1/Override/XZAR4.CRE"), "kit xzar");
  // The listing counts "." and "..", so 3 means exactly one file.
  EXPECT_EQ(list_directory(h.dir / "bg1/Override").size(), 3u) << "no second spelling";
  restore_source(h.ctx);
  EXPECT_EQ(h.dir.read("bg1/Override/XZAR4.CRE"), "source xzar");
}

TEST(SourceOverride, OriginalsLeftByAnInterruptedRunAreKeptAndPutBack) {
  SourceHarness h;
  // The interrupted run installed both files and saved the Source's own.
  h.dir.write("vexmoor/copyback/ajanti.cre", "source ajantis");
  // Nothing in this test installs khalid.cre, so it can come back only if the restore also looks
  // through the copyback folder and not just at its own installs.
  h.dir.write("vexmoor/copyback/khalid.cre", "source khalid");
  h.dir.write("bg1/override/ajanti.cre", "old install");
  h.dir.write("bg1/override/khalid.cre", "old install");
  h.dir.write("cres/ajanti.cre", "new install");
  // The override holds an old install and not the Source's file, so the copy already in copyback
  // must win over what stands there now.
  install_into_source_override(h.ctx, "cres/ajanti.cre", "ajanti.cre");
  EXPECT_EQ(h.dir.read("vexmoor/copyback/ajanti.cre"), "source ajantis");

  restore_source(h.ctx);
  EXPECT_EQ(h.override_file("ajanti.cre"), "source ajantis");
  EXPECT_EQ(h.override_file("khalid.cre"), "source khalid");
  // Only "." and ".." are left, so both saved copies were used up.
  EXPECT_EQ(list_directory(h.dir / "vexmoor/copyback").size(), 2u);
}

TEST(SourceOverride, RestoreReportsWhatItCannotDo) {
  SourceHarness h;
  h.dir.write("bg1/override/imoen.cre", "source imoen");
  h.dir.write("cres/imoen.cre", "installed");
  install_into_source_override(h.ctx, "cres/imoen.cre", "imoen.cre");
  // A folder now stands where the file was: the original cannot be put
  // back, so its saved copy must survive.
  std::filesystem::remove(h.dir / "bg1/override/imoen.cre");
  std::filesystem::create_directory(h.dir / "bg1/override/imoen.cre");
  // A failed copy is reported on the console and does not throw, so one stubborn file does not
  // stop the restore.
  restore_source(h.ctx);
  EXPECT_NE(h.console.str().find("Could not copy back file imoen.cre from vexmoor/copyback\n"),
            std::string::npos)
      << h.console.str();
  EXPECT_EQ(h.dir.read("vexmoor/copyback/imoen.cre"), "source imoen");
}

TEST(SourceOverride, TheRecordOnDiskListsEveryInstallBeforeItsCopy) {
  SourceHarness h;
  h.dir.write("bg1/override/imoen.cre", "source imoen");
  h.dir.write("cres/imoen.cre", "installed imoen");
  h.dir.write("cres/new.cre", "installed new");
  std::string imoen = h.dir / "bg1/override/imoen.cre";
  std::string added = h.dir / "bg1/override/new.cre";
  install_into_source_override(h.ctx, "cres/imoen.cre", "imoen.cre");
  // Each line is the destination, a tab, the saved copy and a line feed. The second field stays
  // empty when there was no original, which tells a restore to delete the file.
  EXPECT_EQ(h.dir.read(kInstalledRecordFile), imoen + "\tvexmoor/copyback/imoen.cre\n");
  // A copy that fails is on the record all the same: the file may be half
  // there.
  EXPECT_NE(failure_of([&] { install_into_source_override(h.ctx, "cres/missing.cre", "new.cre"); }),
            "");
  // Both names are on the record by now, so installing them again adds no lines: four calls, one
  // of them failed, leave two entries.
  install_into_source_override(h.ctx, "cres/new.cre", "new.cre");
  install_into_source_override(h.ctx, "cres/imoen.cre", "imoen.cre");
  EXPECT_EQ(h.dir.read(kInstalledRecordFile),
            imoen + "\tvexmoor/copyback/imoen.cre\n" + added + "\t\n");
  EXPECT_EQ(parse_installed_record(h.dir.read(kInstalledRecordFile)).size(), 2u);

  restore_source(h.ctx);
  // The record is removed when nothing is left to undo, since its presence is what makes a later
  // start repair the folder.
  EXPECT_FALSE(file_exists(h.dir / kInstalledRecordFile));
}

TEST(SourceOverride, RepairPutsBackWhatAKilledRunRecorded) {
  SourceHarness h;
  // What a run killed after its installs leaves.
  h.dir.write("vexmoor/copyback/imoen.cre", "source imoen");
  h.dir.write("bg1/override/imoen.cre", "installed imoen");
  h.dir.write("bg1/override/new.cre", "installed new");
  h.dir.write("bg1/override/own.cre", "the Source's own");
  // Writes the record by hand because this harness has installed nothing itself: the repair has to
  // learn everything from the disk. own.cre is left off it and must survive.
  h.dir.write(kInstalledRecordFile,
              installed_record_text({{h.dir / "bg1/override/imoen.cre", "vexmoor/copyback/imoen.cre"},
                                     {h.dir / "bg1/override/new.cre", ""}}));
  repair_source_override(h.ctx);
  EXPECT_EQ(h.console.str(),
            "An earlier run stopped before it restored the BG1 override folder: restoring it now\n"
            "Deleting files that were copied over to the BG1 override folder\n");
  EXPECT_EQ(h.override_file("imoen.cre"), "source imoen");
  EXPECT_FALSE(file_exists(h.dir / "bg1/override/new.cre"));
  EXPECT_EQ(h.override_file("own.cre"), "the Source's own");
  EXPECT_FALSE(file_exists(h.dir / kInstalledRecordFile));
  // The entries read from the disk must not linger in memory either, or a later restore would work
  // on them again.
  EXPECT_FALSE(h.ctx.config.source_override.anything_installed());

  // Nothing left: a second repair says nothing.
  h.console.str("");
  repair_source_override(h.ctx);
  EXPECT_EQ(h.console.str(), "");
}

TEST(SourceOverride, WhatCannotBePutBackStaysRecorded) {
  SourceHarness h;
  h.dir.write("bg1/override/imoen.cre", "source imoen");
  h.dir.write("cres/imoen.cre", "installed");
  h.dir.write("cres/new.cre", "installed");
  install_into_source_override(h.ctx, "cres/imoen.cre", "imoen.cre");
  install_into_source_override(h.ctx, "cres/new.cre", "new.cre");
  std::filesystem::remove(h.dir / "bg1/override/imoen.cre");
  std::filesystem::create_directory(h.dir / "bg1/override/imoen.cre");
  restore_source(h.ctx);
  // The entry for new.cre is gone because its deletion succeeded, while the blocked one remains.
  // The record is rewritten with what is still to do, not kept whole or dropped whole.
  EXPECT_EQ(h.dir.read(kInstalledRecordFile),
            (h.dir / "bg1/override/imoen.cre") + "\tvexmoor/copyback/imoen.cre\n");
  EXPECT_TRUE(h.ctx.config.source_override.anything_installed());
  // Once the way is clear, a later restore finishes the work.
  std::filesystem::remove(h.dir / "bg1/override/imoen.cre");
  // This works from the saved copy, which the failed attempt above had to leave in place.
  restore_source(h.ctx);
  EXPECT_EQ(h.override_file("imoen.cre"), "source imoen");
  EXPECT_FALSE(file_exists(h.dir / kInstalledRecordFile));
}

TEST(SourceOverride, NamesThatWouldLeaveTheFolderAreRefused) {
  SourceHarness h;
  h.dir.write("cres/x.cre", "x");
  // The name is joined to the override folder, so "../x.cre" would land in "bg1" itself, which the
  // last check looks for. A name with a folder in it, ".." alone and the empty name are refused as
  // well.
  for (const char* name : {"../x.cre", "sub/x.cre", "..", ""})
    EXPECT_NE(failure_of([&] { install_into_source_override(h.ctx, "cres/x.cre", name); }), "")
        << name;
  EXPECT_FALSE(file_exists(h.dir / "bg1/x.cre"));
}

}  // namespace
}  // namespace vexmoor::testing
