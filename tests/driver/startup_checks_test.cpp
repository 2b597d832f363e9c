// The start-up checks by pair of games: the complete-installation check of
// a BG1 and of a BG2 Source, the patch-level check only for a BG2 Target,
// and the Target settings file of each Target game.
#include "driver/startup_checks.h"

#include <gtest/gtest.h>

#include "common/files.h"
#include "driver/config_test_env.h"
#include "driver/settings_files.h"
#include "gamefiles/game.h"
#include "support/fixture_game.h"

namespace vexmoor::testing {
namespace {

TEST(StartupChecks, BaldursGateTwoSourceNeedsEveryArchiveItsIndexNames) {
  struct Case {
    const char* name;
    const char* placed_at;  // where the second archive is, "" for nowhere
    const char* ini;        // the Source's baldur.ini
    bool passes;
  };
  const Case cases[] = {
      {"in the game folder, another case", "data/25DIALOG.bif", "", true},
      {"in a CD folder of the settings", "CD2/data/25Dialog.bif", "CD2:=@/CD2\r\n", true},
      {"in a CD folder the settings do not name", "CD2/data/25Dialog.bif", "", false},
      {"nowhere", "", "", false},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const std::string bg2 = dir / "bg2";
    FixtureGame g;
    g.add_biff_file("data\\AREA000A.bif", "AR0020", "ARE", "AREAV1.0");
    g.add_biff_file("data\\25Dialog.bif", "BALTH", "DLG", "DLG V1.0");
    g.place_biff("data\\25Dialog.bif", c.placed_at);
    std::string ini = c.ini;
    if (size_t at = ini.find('@'); at != std::string::npos) ini.replace(at, 1, bg2);
    g.add_file("baldur.ini", "[Alias]\r\n" + ini);
    g.write(bg2);
    CapturedCommon common;
    Game game = load_game(common.common, {bg2});
    std::string problem = full_install_problem(GameVariant::BG2, bg2, game);
    if (c.passes) {
      EXPECT_EQ(problem, "") << c.name;
    } else {
      EXPECT_EQ(problem,
                "Your Baldur's Gate II installation is not complete: its index names the archive "
                "data/25Dialog.bif, which is neither in " + bg2 +
                    " nor in a CD folder of its settings.\n\n"
                    "Install the game in full (or copy the archive there from its CD) and try "
                    "again.\n\n")
          << c.name;
    }
    // The BG1 archive is a BG1 Source's check only.
    EXPECT_NE(full_install_problem(GameVariant::BG1, bg2, game), "") << c.name;
  }
}

TEST(StartupChecks, PatchLevelIsCheckedForABaldursGateTwoTargetOnly) {
  TempDir dir;  // no executable at all
  EXPECT_EQ(patch_level_problem(GameVariant::IWD2, dir.path()), "");
  EXPECT_NE(patch_level_problem(GameVariant::BG2, dir.path()), "");
}

TEST(StartupChecks, IcewindDaleTwoTargetRewritesItsOwnSettingsFile) {
  ConfigHarness h;
  h.ctx.config.target_variant = GameVariant::IWD2;
  h.ctx.config.target_directory = h.dir / "iwd2";
  // Without the file: one log line, nothing made and nothing stopped.
  rewrite_target_settings(h.ctx);
  EXPECT_EQ(h.console.str(), "");
  EXPECT_FALSE(file_exists(h.dir / "iwd2/icewind2.ini"));
  EXPECT_FALSE(file_exists(h.dir / "vexmoor/backup/IWD2icewind2.ini"));

  const char* cases[][2] = {
      // A key the file lacks is left alone.
      {"[Program Options]\r\nPath Search Nodes=32000\r\n",
       "[Program Options]\nPath Search Nodes=32000\n"},
      {"[Program Options]\r\n3D Acceleration=1\r\n", "[Program Options]\n3D Acceleration=0\n"},
  };
  for (const auto& [before, after] : cases) {
    ConfigHarness run;
    run.ctx.config.target_variant = GameVariant::IWD2;
    run.ctx.config.target_directory = run.dir / "iwd2";
    run.dir.write("iwd2/Icewind2.ini", before);  // the case the installer chose
    rewrite_target_settings(run.ctx);
    EXPECT_EQ(run.dir.read("iwd2/Icewind2.ini"), after);
    EXPECT_EQ(run.dir.read("vexmoor/backup/IWD2icewind2.ini"), before);
    EXPECT_FALSE(file_exists(run.dir / "iwd2/baldur.ini"));
    EXPECT_EQ(run.console.str(), "Parsing icewind2.ini in IWD2 directory...\n");
  }
}

}  // namespace
}  // namespace vexmoor::testing
