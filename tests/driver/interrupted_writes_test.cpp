// Every copy that a later run (or the user) takes for complete is written to
// a temporary file and renamed: a write that fails half-way leaves the old
// file, or no file, under the final name, and no temporary file behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "common/error.h"
#include "common/files.h"
#include "driver/config_test_env.h"
#include "driver/settings_files.h"
#include "driver/source_override.h"
#include "rules/naming.h"
#include "support/file_size_limit.h"

namespace vexmoor::testing {
namespace {

// Room for the small files (the old contents, the record of installed
// files), none for the new contents.
constexpr rlim_t kLimit = 1024;
const std::string kOld = "old text";
const std::string kNew(4096, 'n');

// Names in the folder that are temporary files.
std::vector<std::string> temporaries(const std::string& folder) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::string name = entry.path().filename().string();
    if (name.find(kTemporarySuffix) != std::string::npos) found.push_back(name);
  }
  return found;
}

TEST(InterruptedWrites, LeaveTheOldFileOrNone) {
  struct Row {
    const char* name;
    std::string final_file;  // below the test folder
    bool had_old;            // the final file existed before
    std::function<void(ConfigHarness&)> write;
  };
  const Row rows[] = {
      {"a replacing write", "a.bin", true,
       [](ConfigHarness&) { write_file_replacing("a.bin", kNew); }},
      {"a replacing write of a new file", "b.bin", false,
       [](ConfigHarness&) { write_file_replacing("b.bin", kNew, Durability::Unsynced); }},
      {"a copy over an older copy", "copy/x.cre", true,
       [](ConfigHarness& h) { copy_file(h.ctx.common, "big.cre", "copy/x.cre"); }},
      {"the saved original of an installed file", "vexmoor/copyback/X.CRE", false,
       [](ConfigHarness& h) { install_into_source_override(h.ctx, "big.cre", "x.cre"); }},
      {"an installed file", "bg1/override/NEW.CRE", false,
       [](ConfigHarness& h) { install_into_source_override(h.ctx, "big.cre", "new.cre"); }},
      {"a backup", "backups/7/dialog.tlk", false,
       [](ConfigHarness& h) {
         h.ctx.common.backups.set_backup_directory(h.ctx.common.out, "backups", 7);
         h.ctx.common.backups.backup_if_needed(h.ctx.common.out, "dialog.tlk");
       }},
      {"the settings backup", "vexmoor/backup/BG2baldur.ini", false,
       [](ConfigHarness& h) { rewrite_target_settings(h.ctx); }},
      {"a saved Target resource", "bg2/override/_X.CRE", true,
       [](ConfigHarness& h) {
         RulesContext rules = h.ctx.rules_context();
         save_target_resource(rules, "_X", "CRE", kNew);
       }},
  };
  for (const Row& row : rows) {
    ConfigHarness h;
    h.dir.write("big.cre", kNew);
    h.dir.write("dialog.tlk", kNew);
    h.dir.write("bg1/override/X.CRE", kNew);  // the Source's own, too big to save
    h.dir.write("bg2/baldur.ini", kNew);
    h.dir.write("bg2/override/.keep", "");
    h.ctx.config.source_directory = h.dir / "bg1";
    h.ctx.config.target_directory = h.dir / "bg2";
    h.ctx.games.target.directory = h.dir / "bg2";
    if (row.had_old) h.dir.write(row.final_file, kOld);
    std::string failure;
    {
      FileSizeLimit limit(kLimit);
      failure = failure_of([&] { row.write(h); });
    }
    EXPECT_NE(failure, "") << row.name;
    std::string final_path = h.dir / row.final_file;
    if (row.had_old)
      EXPECT_TRUE(read_file(final_path) == kOld) << row.name << ": the old file was changed";
    else
      EXPECT_FALSE(std::filesystem::exists(final_path)) << row.name;
    std::string folder = std::filesystem::path(final_path).parent_path().string();
    if (std::filesystem::is_directory(folder)) {
      EXPECT_EQ(temporaries(folder), std::vector<std::string>{}) << row.name;
    }
  }
}

// The Source's settings file: its backup is complete, then the rewrite fails.
TEST(InterruptedWrites, TheSettingsRewriteKeepsTheUsersFile) {
  ConfigHarness h;
  std::string settings = "[Program Options]\n3D Acceleration=1\n";
  h.dir.write("bg2/baldur.ini", settings);
  h.dir.write("vexmoor/backup/BG2baldur.ini", settings);  // an earlier run's backup
  h.ctx.config.target_directory = h.dir / "bg2";
  {
    FileSizeLimit limit(10);
    EXPECT_NE(failure_of([&] { rewrite_target_settings(h.ctx); }), "");
  }
  EXPECT_EQ(h.dir.read("bg2/baldur.ini"), settings);
  EXPECT_EQ(temporaries(h.dir / "bg2"), std::vector<std::string>{});
}

}  // namespace
}  // namespace vexmoor::testing
