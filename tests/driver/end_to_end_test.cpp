// Whole runs of the program on the sample installation pair: configuration,
// questions, rules, the conversion of named resources, the Target's string
// table and index, and the restored Source.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "driver/main_driver.h"
#include "driver/run_context.h"
#include "common/files.h"
#include "gamefiles/game.h"
#include "gamefiles/key_index.h"
#include "gamefiles/tlk.h"
#include "support/fixture_game.h"
#include "support/sample_installation.h"
#include "support/test_env.h"

namespace vexmoor {
namespace {

using testing::CapturedCommon;
using testing::ScopedCwd;
using testing::TempDir;

// The archive path as the Target's index must name it: up from the Target
// folder to the root, then down to the Source archive, with backslashes.
std::string linked_archive(const std::string& target, const std::string& source_archive) {
  std::string up;
  for (const auto& part : std::filesystem::path(target).relative_path())
    if (!part.empty()) up += up.empty() ? ".." : "\\..";
  std::string down = std::filesystem::path(source_archive).relative_path().string();
  for (char& ch : down)
    if (ch == '/') ch = '\\';
  return up + "\\" + down;
}

class SampleRun : public ::testing::Test {
 protected:
  void SetUp() override { sample_ = testing::write_sample_installation(dir_.path()); }

  int run(const std::vector<std::string>& args, const std::string& answers) {
    ScopedCwd cwd(sample_.target);
    input_.str(answers);
    return run_program(ctx_, args);
  }

  size_t source_resource_count() {
    CapturedCommon common;
    return load_game(common.common, std::vector<std::string>{sample_.source}).key.resources.size();
  }

  TempDir dir_;
  testing::SampleInstallation sample_;
  std::ostringstream console_, errors_;
  std::istringstream input_;
  RunContext ctx_{console_, errors_, input_};
};

TEST_F(SampleRun, CarriedOverResourcesAreLinkedAndStringsAppended) {
  std::string source_override_before = testing::read_file(sample_.source + "/override/IMOEN.CRE");
  CapturedCommon before_run;
  KeyIndex own = load_game(before_run.common, std::vector<std::string>{sample_.target}).key;
  ASSERT_EQ(run({"vexmoor", "mbasg1.bam", "imoen01.wav", "guichp0b.mos"}, "K\nN\n"), 0)
      << console_.str();

  // The index: the Target's own entries and archives first and unchanged,
  // then the links (the batch steps link movies and tilesets besides).
  CapturedCommon common;
  Game target = load_game(common.common, std::vector<std::string>{sample_.target});
  ASSERT_GT(target.key.resources.size(), own.resources.size());
  for (size_t i = 0; i < own.resources.size(); ++i)
    EXPECT_EQ(target.key.resources[i].name, own.resources[i].name) << i;
  std::vector<std::string> archives;
  for (const KeyBiffEntry& biff : target.key.biffs) archives.push_back(biff.file_name);
  std::vector<std::string> expected_archives;
  for (const KeyBiffEntry& biff : own.biffs) expected_archives.push_back(biff.file_name);
  for (const char* linked : {"Sound.bif", "Default.bif", "Movies.bif"})
    expected_archives.push_back(linked_archive(sample_.target, sample_.source + "/data/" + linked));
  EXPECT_EQ(archives, expected_archives);
  for (const char* linked : {"_KHALI01.WAV", "_UICHP0B.MOS", "_MBASG1.BAM"}) {
    auto [name, ext] = split_resource_name(linked);
    EXPECT_NE(lookup_resource(target.key, name, ext), nullptr) << linked;
  }
  // A rule names the Target sound for IMOEN01: nothing is linked for it.
  EXPECT_EQ(lookup_resource(target.key, "IMOEN01", "WAV"), nullptr);
  EXPECT_EQ(lookup_resource(target.key, "_MOEN01", "WAV"), nullptr);

  // The string table: the language file's string set in place, the table
  // step's strings appended first after the Target's 40 (the batch steps'
  // conversions append theirs after them).
  ASSERT_GT(target.dialog.size(), 42u);
  EXPECT_EQ(target.dialog[1].text, "Converted with Vexmoor");
  EXPECT_EQ(target.dialog[2].text, "Welcome to the Sword Coast.");
  EXPECT_EQ(target.dialog[40].text, "Khalid's farewell.");
  EXPECT_EQ(target.dialog[40].sound, "_KHALI01");
  EXPECT_EQ(target.dialog[41].text, "Farewell, friend.");
  EXPECT_EQ(testing::read_file(sample_.target + "/override/CHARSTR.2DA"),
            "2DA V1.0 \n0 \n NAME LABEL \nKHALID 40 7 \nIMOEN 41 41 \n");

  // Summary on the console, timings in the log.
  std::string console = console_.str();
  // MBASG1 and the icons of the items and spells the batch steps convert
  // (the steps call the item and spell converters directly, uncounted).
  EXPECT_NE(console.find("Converted BAM: 5\n"), std::string::npos) << console;
  EXPECT_NE(console.find("Converted MOS: 1\n"), std::string::npos);
  EXPECT_NE(console.find("Converted WAV: 1\n"), std::string::npos);
  // 7 of the Source's 144 resources: 4.9 truncates to 4.
  ASSERT_EQ(source_resource_count(), 144u);
  EXPECT_NE(console.find("Converted 7/144 = 4%\n"), std::string::npos) << console;
  std::string log = testing::read_file(sample_.target + "/vexmoor.log");
  EXPECT_NE(log.find("\n\t\tGlintel Timings\n"), std::string::npos);

  // The Source is as it was: the declined kits' creature was installed for
  // the run and removed again.
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(sample_.source + "/override"))
    left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"IMOEN.CRE"});
  EXPECT_EQ(testing::read_file(sample_.source + "/override/IMOEN.CRE"), source_override_before);
}

TEST_F(SampleRun, LinkedResourcesReadBackThroughTheTargetIndex) {
  ASSERT_EQ(run({"vexmoor", "khali01.wav"}, "K\nN\n"), 0) << console_.str();
  CapturedCommon common;
  Game source = load_game(common.common, std::vector<std::string>{sample_.source});
  Game target = load_game(common.common, std::vector<std::string>{sample_.target});
  ScopedCwd cwd(sample_.target);
  EXPECT_EQ(load_resource(common.common, target, "_KHALI01", "WAV").contents,
            load_resource(common.common, source, "KHALI01", "WAV").contents);
}

TEST_F(SampleRun, ATileFixUpWhoseTilesetIsConvertedLaterAppliesAfterTheWalk) {
  // FW2700.WED does not exist when the fix-ups run before the walk.
  testing::write_file_with_parents(sample_.target + "/vexmoor/weds/FW2700.tiles", "1\n");
  ASSERT_EQ(run({"vexmoor", "ar2700.are"}, "K\nN\n"), 0) << console_.str();
  std::string console = console_.str();
  size_t first = console.find("Fixing up weds...\n");
  ASSERT_NE(first, std::string::npos) << console;
  EXPECT_NE(console.find("Fixing up weds...\n", first + 1), std::string::npos) << console;
  Bytes wed = testing::read_file(sample_.target + "/override/FW2700.WED");
  size_t tile_map = read_u32(wed, 0x30);
  EXPECT_EQ(read_u16(wed, tile_map + 10 * 1 + 6), 0);
  EXPECT_TRUE(ctx_.pending_tileset_fixups.empty());
}

TEST_F(SampleRun, TargetFilesAreRewrittenUnderTheInstallationsOwnSpelling) {
  std::filesystem::rename(sample_.target + "/chitin.key", sample_.target + "/CHITIN.KEY");
  std::filesystem::rename(sample_.target + "/dialog.tlk", sample_.target + "/Dialog.TLK");
  ASSERT_EQ(run({"vexmoor", "khali01.wav"}, "K\nN\n"), 0) << console_.str();
  for (const char* second : {"chitin.key", "dialog.tlk"})
    EXPECT_FALSE(std::filesystem::exists(sample_.target + "/" + second)) << second;
  CapturedCommon common;
  Game target = load_game(common.common, std::vector<std::string>{sample_.target});
  EXPECT_NE(lookup_resource(target.key, "_KHALI01", "WAV"), nullptr);
  EXPECT_EQ(target.dialog[1].text, "Converted with Vexmoor");
}

TEST_F(SampleRun, AClosedInputStopsAtTheFirstQuestion) {
  EXPECT_EQ(run({"vexmoor"}, ""), 3);
  EXPECT_NE(console_.str().find("\nERROR: end of input while waiting for an answer to: "),
            std::string::npos)
      << console_.str();
}

}  // namespace
}  // namespace vexmoor

namespace vexmoor {
namespace {

// BG2 into IWD2: the two table steps run before the conversion, and the
// folder for the companions' sounds is made.
TEST(Bg2ToIwd2Run, DerivesSpawnGroupsAndDialoguePartners) {
  TempDir dir;
  testing::FixtureGame source;
  source.add_biff_file("data\\AREA2700.bif", "AR2700", "ARE", "AREAV1.0");
  source.add_biff_file("data\\Default.bif", "SPELL", "IDS", "IDS V1.0\n2104 WIZARD_MAGIC_MISSILE\n");
  source.add_biff_file("data\\Default.bif", "SPAWNGRP", "2DA",
                       "2DA V1.0\n0\n   gobgrp orcgrp\nMEMBER1 GOBLIN ORC\n");
  source.add_biff_file("data\\Default.bif", "INTERDIA", "2DA",
                       "2DA V1.0\n***\n   FILE\nANOMEN BANOMEN\nAERIE BAERIE\n");
  source.add_biff_file("data\\Default.bif", "CURSORS", "BAM", "BAM V1  ");
  source.add_file("baldur.ini", "[Alias]\nCD1:=C:\\BG2\\\n");
  source.write(dir / "bg2");
  testing::FixtureGame target;
  target.add_biff_file("data\\Default.bif", "SPELL", "IDS", "IDS V1.0\n2104 WIZARD_MAGIC_MISSILE\n");
  target.add_biff_file("data\\Default.bif", "LISTSPLL", "2DA", "2DA V1.0\n0\n");
  target.add_string("<NO TEXT>");
  target.add_file("BGMain.exe", Bytes(7843886, '\0'));
  target.add_file("baldur.ini", "[Alias]\n");
  target.write(dir / "iwd2");
  dir.write("iwd2/vexmoor/cres/.keep", "");
  dir.write("iwd2/vexmoor/configuration",
            "~source.variant~ [ ~BG2~ ]\n~target.variant~ [ ~IWD2~ ]\n"
            "~error.files.in~ [ ~vexmoor/errors~ ]\n"
            "~source~ [ ~" + (dir / "bg2") + "~ ]\n~target~ [ ~" + (dir / "iwd2") + "~ ]\n");

  std::ostringstream console, errors;
  std::istringstream input("D\nN\n");
  RunContext ctx(console, errors, input);
  int status;
  {
    ScopedCwd cwd(dir / "iwd2");
    status = run_program(ctx, {"vexmoor", "cursors.bam"});
  }
  ASSERT_EQ(status, 0) << console.str();
  std::string log = dir.read("iwd2/vexmoor.log");
  EXPECT_NE(log.find("convert_spawngrp: GOBGRP\nconvert_spawngrp: ORCGRP\n"), std::string::npos)
      << log;
  EXPECT_EQ(ctx.rules.rule_table.find_rule("ANOMEN", "interdia"), "BANOMEN");
  EXPECT_EQ(ctx.rules.rule_table.find_rule("AERIE", "interdia"), "BAERIE");
  EXPECT_TRUE(std::filesystem::is_directory(dir / "iwd2/Sounds/A_NPC"));
  EXPECT_NE(console.str().find("Converted BAM: 1\n"), std::string::npos);
}

}  // namespace
}  // namespace vexmoor
