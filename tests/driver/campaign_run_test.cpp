// Whole runs over the sample campaigns, with no names on the command line:
// the saved game and the world map walk the campaign, every resource kind
// it holds is converted, and every file the run writes into the Target
// override reads back with the inspect verbs; the tileset fix-ups hold on
// the tilesets the walk converted. A second run on the same
// installations ends the same way and keeps the first run's backups.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "common/bytes.h"
#include "common/files.h"
#include "driver/main_driver.h"
#include "driver/run_context.h"
#include "gamefiles/game.h"
#include "gamefiles/key_index.h"
#include "inspect/inspect_outcome.h"
#include "support/campaign.h"
#include "support/sample_installation.h"
#include "support/test_env.h"

namespace vexmoor {
namespace {

namespace fs = std::filesystem;
using testing::inspect;
using testing::Outcome;
using testing::SampleInstallation;
using testing::TempDir;

// The inspect verb that decodes a converted file, by extension.
const std::map<std::string, std::string> kVerbs = {
    {"ARE", "area"},      {"WED", "area"},     {"GAM", "game"}, {"WMP", "game"},
    {"STO", "game"},      {"CRE", "creature"}, {"ITM", "item"}, {"SPL", "spell"},
    {"BCS", "decompile"}, {"DLG", "dialogue"},
};

std::string extension(const std::string& file) {
  std::string ext = fs::path(file).extension().string();
  return ext.empty() ? "" : ext.substr(1);
}

using testing::files_below;

// The files added, removed or changed from `before` to `after`.
std::vector<std::string> changed_files(const std::map<std::string, std::string>& before,
                                       const std::map<std::string, std::string>& after) {
  std::vector<std::string> changed;
  for (const auto& [file, bytes] : after)
    if (!before.count(file) || before.at(file) != bytes) changed.push_back(file);
  for (const auto& [file, bytes] : before)
    if (!after.count(file)) changed.push_back(file);
  return changed;
}

struct Direction {
  const char* name;
  SampleInstallation (*write)(const std::string&);
  const char* answers;
  testing::CampaignGame game;
};

void PrintTo(const Direction& direction, std::ostream* out) { *out << direction.name; }

class CampaignRun : public ::testing::TestWithParam<Direction> {
 protected:
  void SetUp() override { sample_ = GetParam().write(dir_.path()); }

  int run() {
    console_.str("");
    std::istringstream input(GetParam().answers);
    RunContext ctx{console_, errors_, input};
    testing::ScopedCwd cwd(sample_.target);
    return run_program(ctx, {"vexmoor"});
  }

  std::string override_dir() const { return sample_.target + "/override"; }

  TempDir dir_;
  SampleInstallation sample_;
  std::ostringstream console_, errors_;
};

TEST_P(CampaignRun, ConvertsTheWholeCampaignAndEveryFileReadsBack) {
  std::map<std::string, std::string> before = files_below(override_dir());
  ASSERT_EQ(run(), 0) << console_.str();
  const std::string console = console_.str();

  // The summary names every kind the campaign holds.
  for (const char* kind : {"ARE", "WED", "TIS", "MOS", "BAM", "WAV", "CRE", "ITM", "SPL", "STO",
                           "BCS", "DLG", "GAM", "WMP"})
    EXPECT_NE(console.find(std::string("Converted ") + kind + ": "), std::string::npos) << kind;

  std::map<std::string, int> written;
  for (const auto& [file, bytes] : files_below(override_dir())) {
    if (before.count(file) && before.at(file) == bytes) continue;
    std::string ext = extension(file);
    ++written[ext];
    auto verb = kVerbs.find(ext);
    if (verb == kVerbs.end()) continue;
    Outcome read_back = inspect({verb->second, sample_.target, file});
    EXPECT_EQ(read_back.status, 0) << file << "\n" << read_back.err;
    EXPECT_FALSE(read_back.out.empty()) << file;
  }
  const testing::CampaignShape shape;
  // Every area of the chain, each with its tileset; the world map and the
  // saved game under their fixed names.
  EXPECT_EQ(written["ARE"], shape.areas);
  EXPECT_EQ(written["WED"], shape.areas);
  EXPECT_TRUE(fs::exists(override_dir() + "/BALDUR.GAM"));
  EXPECT_TRUE(fs::exists(override_dir() + "/WORLDMAP.WMP"));
  // Area creatures, spawn creatures and joinable characters.
  int joinable = static_cast<int>(testing::campaign_joinable_characters(GetParam().game).size());
  EXPECT_GE(written["CRE"], shape.areas * shape.creatures_per_area + joinable);
  EXPECT_EQ(written["ITM"], shape.items);
  EXPECT_EQ(written["STO"], shape.stores);
  EXPECT_GE(written["SPL"], 1);
  // One talker per area and the joinable characters' dialogues.
  EXPECT_GE(written["DLG"], shape.areas + joinable);
  // Area scripts, creature scripts and the joinable characters' scripts.
  EXPECT_EQ(written["BCS"], shape.areas + shape.scripts + joinable);

  if (GetParam().game == testing::CampaignGame::Bg1) {
    // The fix-up file of the first area's tileset cleared cell 1's overlay
    // mask in the tileset as the walk converted it; cell 3 keeps its own.
    Bytes wed = testing::read_file(override_dir() + "/FW2700.WED");
    const uint32_t tile_map = read_u32(wed, 0x30);
    EXPECT_EQ(read_u16(wed, tile_map + 10 * 1 + 6), 0);
    EXPECT_EQ(read_u16(wed, tile_map + 10 * 3 + 6), 1);
  }
}

TEST_P(CampaignRun, ASecondRunWritesTheSameFilesAndKeepsTheFirstBackups) {
  ASSERT_EQ(run(), 0) << console_.str();
  std::map<std::string, std::string> first = files_below(override_dir());
  std::map<std::string, std::string> backups = files_below(sample_.target + "/vexmoor/backup");
  std::string strings = testing::read_file(sample_.target + "/dialog.tlk");

  ASSERT_EQ(run(), 0) << console_.str();
  EXPECT_EQ(changed_files(first, files_below(override_dir())), std::vector<std::string>{});
  EXPECT_TRUE(testing::read_file(sample_.target + "/dialog.tlk") == strings);
  // The second run backs up the first run's results beside the originals;
  // none of the first run's copies is replaced.
  std::map<std::string, std::string> kept = files_below(sample_.target + "/vexmoor/backup");
  for (auto it = kept.begin(); it != kept.end();)
    it = backups.count(it->first) ? std::next(it) : kept.erase(it);
  EXPECT_EQ(changed_files(backups, kept), std::vector<std::string>{});
}

// Joinable-character tables naming a dialogue the Source lacks: the row is
// reported on the console and in the log, and the campaign is converted
// whole all the same (the run used to stop at the table step with
// status 3).
TEST(CampaignRunTables, ADialogueTheSourceLacksSkipsItsRowOnly) {
  TempDir dir;
  SampleInstallation sample = testing::write_sample_installation(dir.path());
  testing::write_file_with_parents(sample.source + "/override/PDIALOG.2DA",
                                   "2DA V1.0\n***\n   POST_DIALOG_FILE JOIN_DIALOG_FILE\n"
                                   "IMOEN IMOENP IMOENJ\nKHALID NOSUCHP KHALIDJ\n");
  testing::write_file_with_parents(sample.source + "/override/INTERDIA.2DA",
                                   "2DA V1.0\n***\n   FILE\nIMOEN NOSUCHB\nKHALID KHALIDP\n");
  std::ostringstream console, errors;
  std::istringstream input("K\nN\n");
  RunContext ctx{console, errors, input};
  int status = 0;
  {
    testing::ScopedCwd cwd(sample.target);
    status = run_program(ctx, {"vexmoor"});
  }
  const std::string text = console.str();
  ASSERT_EQ(status, 0) << text;
  const std::string log = testing::read_file(sample.target + "/vexmoor.log");
  for (const char* line : {"Could not convert NOSUCHP.dlg.  Skipping\n",
                           "Could not convert NOSUCHB.dlg.  Skipping\n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line << text;
    EXPECT_NE(log.find(line), std::string::npos) << line;
  }
  size_t skipped = 0;
  for (size_t at = text.find("Could not convert"); at != std::string::npos;
       at = text.find("Could not convert", at + 1))
    ++skipped;
  EXPECT_EQ(skipped, 2u) << text;

  // The walk went on: every area, the saved game and the world map, and
  // the dialogues of the rows that exist.
  const testing::CampaignShape shape;
  std::map<std::string, int> written;
  for (const auto& [file, bytes] : files_below(sample.target + "/override")) ++written[extension(file)];
  EXPECT_EQ(written["ARE"], shape.areas);
  EXPECT_EQ(written["STO"], shape.stores);
  for (const char* file : {"BALDUR.GAM", "WORLDMAP.WMP", "pdialog.2da", "interdia.2da"})
    EXPECT_TRUE(fs::exists(sample.target + "/override/" + file)) << file;
  EXPECT_NE(text.find("Converted GAM: 1\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Converted WMP: 1\n"), std::string::npos) << text;
}

// The campaign of BG1's size (the campaign benchmark's) is well formed:
// every index entry names an archive the index lists, so a whole run links
// every carried-over resource (2 071 tilesets used to name archives past
// the table, their tileset numbers spilling into the archive's).
TEST(BgOneSizedCampaign, EveryCarriedOverResourceIsLinked) {
  TempDir dir;
  SampleInstallation sample =
      testing::write_sample_installation(dir.path(), testing::bg1_sized_campaign());
  {
    testing::CapturedCommon common;
    KeyIndex key = load_game(common.common, std::vector<std::string>{sample.source}).key;
    for (const KeyResourceEntry& entry : key.resources)
      ASSERT_LT(entry.biff_index(), key.biffs.size()) << std::string(entry.name);
  }
  std::ostringstream console, errors;
  std::istringstream input("K\nN\n");
  RunContext ctx{console, errors, input};
  int status = 0;
  {
    testing::ScopedCwd cwd(sample.target);
    status = run_program(ctx, {"vexmoor"});
  }
  ASSERT_EQ(status, 0) << console.str().substr(0, 4000);
  EXPECT_EQ(console.str().find("to KEY"), std::string::npos);
  EXPECT_FALSE(fs::exists(sample.target + "/vexmoor/errors/KEY"))
      << testing::read_file(sample.target + "/vexmoor/errors/KEY").substr(0, 2000);
  // Each area's tileset, carried over and linked.
  EXPECT_NE(console.str().find("Converted TIS: " +
                               std::to_string(testing::bg1_sized_campaign().areas) + "\n"),
            std::string::npos);
}

// `--seed N` over the whole BG2-to-IWD2 campaign, whose creatures draw
// colours, memorised spells and weapons: two runs with one seed write the
// same Target byte for byte; another seed changes drawn values in the
// creatures only, never the size of a file or any other resource.
TEST(SeededCampaignRun, OneSeedGivesOneTargetAnotherChangesOnlyTheDraws) {
  TempDir dir;
  // Each run on fresh installations at the same place: the Target index
  // names the Source archives by their path.
  auto run_with_seed = [&](const char* seed) {
    fs::remove_all(dir / "campaign");
    SampleInstallation sample = testing::write_iwd2_sample_installation(dir / "campaign");
    std::ostringstream console, errors;
    std::istringstream input("D\nN\n");
    RunContext ctx{console, errors, input};
    testing::ScopedCwd cwd(sample.target);
    EXPECT_EQ(run_program(ctx, {"vexmoor", "--seed", seed}), 0) << console.str();
    std::map<std::string, std::string> target = files_below(sample.target + "/override");
    for (const char* file : {"dialog.tlk", "chitin.key"})
      target[file] = testing::read_file(sample.target + "/" + file);
    return target;
  };
  const std::map<std::string, std::string> first = run_with_seed("7");
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(changed_files(first, run_with_seed("7")), std::vector<std::string>{});

  const std::map<std::string, std::string> other = run_with_seed("8");
  std::vector<std::string> changed = changed_files(first, other);
  EXPECT_FALSE(changed.empty());
  for (const std::string& file : changed) {
    EXPECT_EQ(extension(file), "CRE") << file;
    ASSERT_TRUE(other.count(file)) << file;
    ASSERT_TRUE(first.count(file)) << file;
    EXPECT_EQ(first.at(file).size(), other.at(file).size()) << file;
  }
}

INSTANTIATE_TEST_SUITE_P(
    BothDirections, CampaignRun,
    ::testing::Values(Direction{"Bg1ToBg2",
                                [](const std::string& out) {
                                  return testing::write_sample_installation(out);
                                },
                                "K\nN\n", testing::CampaignGame::Bg1},
                      Direction{"Bg2ToIwd2", testing::write_iwd2_sample_installation, "D\nN\n",
                                testing::CampaignGame::Bg2}),
    [](const ::testing::TestParamInfo<Direction>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vexmoor
