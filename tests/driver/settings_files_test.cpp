/*
 * Checks the rewriting of the games' settings files and the start-up check on the Target's
 * executable. The line rules are tried first on plain text, then through the functions that load,
 * back up and rewrite real files in the harness's folder. The patch check looks in the current
 * folder and judges the executable by its size, so empty files stretched to a given length can
 * stand for real ones.
 */
#include "driver/settings_files.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include "driver/config_test_env.h"
#include "driver/global_config.h"
#include "driver/startup_checks.h"

namespace vexmoor::testing {
namespace {

// A Source CD line keeps its first three characters and has the rest replaced: `cd2=E:\;F:\`
// becomes `cd2:=/g/bg1\`, gaining the colon it lacked. Carriage returns are dropped wherever they
// stand, so `\rb` comes out as `b`.
TEST(SettingsFiles, LinesAreRewrittenOneByOne) {
  struct Case {
    const char* name;
    std::string_view text;
    bool source;
    const char* expected;
  };
  const Case cases[] = {
      {"CD lines of any case keep their first three characters", "[Alias]\r\nCD1:=D:\\\r\ncd2=E:\\;F:\\\n",
       true, "[Alias]\nCD1:=/g/bg1\\\ncd2:=/g/bg1\\\n"},
      {"only CD1 to CD6 are CD lines", "CD7:=X\nCD0:=X\nHD0:=C:\\\n", true, "CD7:=X\nCD0:=X\nHD0:=C:\\\n"},
      {"empty lines vanish, a last line gains its break", "a\n\n\r\n\rb", true, "a\nb\n"},
      {"acceleration is turned off in any case", "[Program Options]\n3d acceleration=1\n", false,
       "[Program Options]\n3D Acceleration=0\n"},
      {"the Target keeps its CD lines", "CD1:=D:\\\n", false, "CD1:=D:\\\n"},
  };
  for (const Case& c : cases) {
    auto rewrite = c.source ? source_settings_line : target_settings_line;
    EXPECT_EQ(rewrite_settings_lines(c.text, rewrite, "/g/bg1"), c.expected) << c.name;
  }
}

TEST(SettingsFiles, SourceFileIsBackedUpOnceAndRewritten) {
  ConfigHarness h;
  h.dir.write("bg1/Baldur.ini", "CD1:=D:\\\n");  // the case the installer chose
  h.ctx.config.source_directory = h.dir / "bg1";
  rewrite_source_settings(h.ctx);
  // The file is found despite its capital letter and rewritten under the name it already had,
  // while the backup takes the lower-case name.
  EXPECT_EQ(h.dir.read("bg1/Baldur.ini"), "CD1:=" + (h.dir / "bg1") + "\\\n");
  EXPECT_EQ(h.dir.read("vexmoor/backup/BG1baldur.ini"), "CD1:=D:\\\n");
  EXPECT_EQ(h.console.str(), "Parsing baldur.ini in BG1 directory...\n");

  // A second run must not save the rewritten file over the user's own.
  rewrite_source_settings(h.ctx);
  EXPECT_EQ(h.dir.read("vexmoor/backup/BG1baldur.ini"), "CD1:=D:\\\n");
}

TEST(SettingsFiles, MissingTargetFileStopsWithTheLoadError) {
  ConfigHarness h;
  h.ctx.config.target_directory = h.dir / "bg2";
  EXPECT_NE(failure_of([&] { rewrite_target_settings(h.ctx); }), "");
  EXPECT_NE(h.console.str().find("ERROR: error loading [" + (h.dir / "bg2") + "/baldur.ini]\n"),
            std::string::npos)
      << h.console.str();
}

void check_patch_level(ConfigHarness& h) {
  stop_on_startup_problem(h.ctx, patch_level_problem(GameVariant::BG2, "."));
}

// The file must exist before truncate can stretch it; the added length reads as zeros, so no
// megabytes need writing.
void make_file_of_size(const std::string& path, int64_t size) {
  write_file_with_parents(path, "");
  ASSERT_EQ(::truncate(path.c_str(), size), 0);
}

TEST(SettingsFiles, PatchLevelCheckPassesRecognisedExecutables) {
  for (int64_t size : kRecognisedExecutableSizes) {
    ConfigHarness h;
    // Installations differ in the executable's letter case.
    make_file_of_size(h.dir / (size == 7839790 ? "bgmain.EXE" : "BGMain.exe"), size);
    // Here -1 means that the check returned without asking to exit.
    EXPECT_EQ(exit_status_of([&] { check_patch_level(h); }), -1) << size;
    EXPECT_EQ(h.console.str(), "");
  }
}

TEST(SettingsFiles, PatchLevelCheckSendsTheUserToThePatches) {
  // Size 0 stands for no executable at all, as no file is made for it; the other is a file whose
  // size is not a recognised one.
  for (int64_t size : {int64_t{0}, int64_t{7417901}}) {
    ConfigHarness h("\n");
    if (size > 0) make_file_of_size(h.dir / "bgmain.exe", size);
    EXPECT_EQ(exit_status_of([&] { check_patch_level(h); }), 1);
    std::string host = kPatchHost;
    std::string expected =
        "You haven't patched your game yet!\n\n"
        "Here are the URL's to the various patches for SoA or SoA + ToB.\n\n"
        "SoA Only:\n\n"
        "US/UK version:\n" + host + "/pub/patches/bg2soapatcheng.exe\n"
        "International versions:\n" + host + "/pub/patches/bg2soapatcheur.exe\n\n"
        "SoA + ToB:\n\n"
        "US/UK version:\n" + host + "/pub/patches/bg2tob_26498_eng.exe\n"
        "International versions:\n" + host + "/pub/patches/bg2tob_26498_eur.exe\n";
    EXPECT_EQ(h.console.str(), expected + "\nPress ENTER to exit.\n") << size;
    // Reading a line that ends in a break does not set eof by itself, so peek confirms that
    // nothing is left.
    EXPECT_TRUE(h.in.eof() || h.in.peek() == EOF) << "the one line was read";
  }
}

// With no line to read, the wait for ENTER must neither hang nor change the exit status.
TEST(SettingsFiles, PatchLevelCheckAtEndOfInputStillExits) {
  ConfigHarness h("");
  EXPECT_EQ(exit_status_of([&] { check_patch_level(h); }), 1);
}

}  // namespace
}  // namespace vexmoor::testing
