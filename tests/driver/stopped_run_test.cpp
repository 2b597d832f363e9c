// Runs on the sample installation that something stops after start-up has
// installed files into the Source override and saved Target files: an
// escaping error, a request to end the program, a kill. Each must leave a
// Target whose string tables and index resolve what was saved, and a Source
// as it was before the run (its settings file aside, which every run
// rewrites on purpose), at once or after the next run.
#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <map>
#include <sstream>

#include "common/files.h"
#include "driver/main_driver.h"
#include "driver/run_context.h"
#include "driver/source_override.h"
#include "gamefiles/game.h"
#include "gamefiles/key_index.h"
#include "rules/naming.h"
#include "rules/translate_strings.h"
#include "support/program_process.h"
#include "support/sample_installation.h"
#include "support/test_env.h"

namespace vexmoor {
namespace {

using testing::CapturedCommon;
using testing::ScopedCwd;
using testing::TempDir;

using Snapshot = std::map<std::string, std::string>;  // relative path -> contents

// Every file below `folder` but its settings file.
Snapshot snapshot(const std::string& folder) {
  Snapshot files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file() || entry.path().filename() == "baldur.ini") continue;
    files[std::filesystem::relative(entry.path(), folder).string()] =
        testing::read_file(entry.path().string());
  }
  return files;
}

// Copyback entries that are saved originals (the sample's folder holds an
// empty placeholder).
std::vector<std::string> saved_originals(const std::string& target) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(target + "/vexmoor/copyback"))
    if (entry.is_regular_file() && entry.file_size() > 0)
      names.push_back(entry.path().filename().string());
  return names;
}

class StoppedRun : public ::testing::Test {
 protected:
  void SetUp() override {
    sample_ = testing::write_sample_installation(dir_.path());
    // A Source file the run replaces and must put back, beside the one the
    // sample already has.
    testing::write_file_with_parents(sample_.source + "/override/KHALID.CRE", "Source's Khalid");
    source_before_ = snapshot(sample_.source);
  }

  int run(const std::vector<std::string>& args, const std::string& answers) {
    ScopedCwd cwd(sample_.target);
    input_.str(answers);
    return run_program(ctx_, args);
  }

  // Both games as they are now on disk.
  void expect_games_whole() {
    EXPECT_EQ(snapshot(sample_.source), source_before_);
    EXPECT_EQ(saved_originals(sample_.target), std::vector<std::string>{});
    EXPECT_FALSE(file_exists(sample_.target + "/" + kInstalledRecordFile));
  }

  // The start-up table step saved CHARSTR.2DA with the new strrefs 40 and
  // 41; the run linked KHALI01.WAV as _KHALI01.
  void expect_target_resolves_saved_files() {
    CapturedCommon common;
    Game source = load_game(common.common, std::vector<std::string>{sample_.source});
    Game target = load_game(common.common, std::vector<std::string>{sample_.target});
    EXPECT_EQ(testing::read_file(sample_.target + "/override/CHARSTR.2DA"),
              "2DA V1.0 \n0 \n NAME LABEL \nKHALID 40 7 \nIMOEN 41 41 \n");
    ASSERT_GE(target.dialog.size(), 42u);
    EXPECT_EQ(target.dialog[40].text, "Khalid's farewell.");
    EXPECT_EQ(target.dialog[40].sound, "_KHALI01");
    EXPECT_EQ(target.dialog[41].text, "Farewell, friend.");
    ScopedCwd cwd(sample_.target);
    EXPECT_EQ(load_resource(common.common, target, "_KHALI01", "WAV").contents,
              load_resource(common.common, source, "KHALI01", "WAV").contents);
  }

  TempDir dir_;
  testing::SampleInstallation sample_;
  Snapshot source_before_;
  std::ostringstream console_, errors_;
  std::istringstream input_;
  RunContext ctx_{console_, errors_, input_};
};

constexpr const char* kStopError = "\nERROR: cannot convert: unknown resource type: \n";

// "readme" has no type: its conversion fails after KHALI01.WAV's.
TEST_F(StoppedRun, AnErrorStillWritesTheTargetFilesAndRestoresTheSource) {
  ASSERT_EQ(run({"vexmoor", "readme", "khali01.wav"}, "K\nN\n"), 3) << console_.str();
  expect_target_resolves_saved_files();
  expect_games_whole();
  // The record of Target names has what the run made before it stopped:
  // the start-up table with the sound it links first, then what the batch
  // steps converted, up to the last spell.
  const std::string names = testing::read_file(sample_.target + "/vexmoor/names.tsv");
  EXPECT_EQ(names.rfind("KHALI01\tWAV\t_KHALI01\nCHARSTR\t2DA\tCHARSTR\n", 0), 0u) << names;
  EXPECT_NE(names.find("IT0000\tITM\t_IT0000\n"), std::string::npos) << names;
  EXPECT_NE(names.find("SPWI201\tSPL\tSPWI201\n"), std::string::npos) << names;

  // The Target files and the restore come before the ERROR line, then the
  // summary; the timings show the three timed writes.
  std::string console = console_.str();
  size_t tables = console.find("[dialog.tlk] created, ");
  size_t restore = console.find("Deleting files that were copied over to the BG1 override folder\n");
  size_t error = console.find(kStopError);
  size_t summary = console.find("Converted WAV: 1\n");
  EXPECT_TRUE(tables < restore && restore < error && error < summary) << console;
  std::string log = testing::read_file(sample_.target + "/vexmoor.log");
  size_t timings = log.find("\n\t\tGlintel Timings\n");
  for (const char* label : {"DIALOG.TLK", "CHITIN.KEY", "main"})
    EXPECT_NE(log.find(label, timings), std::string::npos) << label;
}

TEST_F(StoppedRun, AFailingFinishingStepDoesNotHideTheFirstError) {
  // The string table's temporary file cannot be made: its write fails.
  std::filesystem::create_directories(sample_.target + "/dialog.tlk" + kTemporarySuffix);
  ASSERT_EQ(run({"vexmoor", "readme", "khali01.wav"}, "K\nN\n"), 3) << console_.str();
  std::string console = console_.str();
  size_t finishing = console.find("\nERROR: writing DIALOG.TLK after the run stopped: ");
  ASSERT_NE(finishing, std::string::npos) << console;
  // The error that stopped the run is the last one reported.
  EXPECT_EQ(console.rfind("\nERROR: "), console.find(kStopError)) << console;
  EXPECT_LT(finishing, console.find(kStopError));
  // The index and the restore still ran.
  CapturedCommon common;
  Game target = load_game(common.common, std::vector<std::string>{sample_.target});
  EXPECT_NE(lookup_resource(target.key, "_KHALI01", "WAV"), nullptr);
  expect_games_whole();
}

TEST_F(StoppedRun, AnEndedProgramStillRestoresTheSource) {
  // Files go into the Source override before the "target" key, whose check
  // of the current directory then ends the program.
  testing::write_file_with_parents(sample_.target + "/vexmoor/bg1-override/khalid.cre",
                                   "prepared Khalid");
  testing::write_file_with_parents(sample_.target + "/vexmoor/bg1-override/extra.bam", "extra");
  std::string configuration = testing::read_file(sample_.target + "/vexmoor/configuration");
  std::string target_key = "~target~ [ ~" + sample_.target + "~ ]\n";
  size_t at = configuration.find(target_key);
  ASSERT_NE(at, std::string::npos);
  configuration.replace(at, target_key.size(),
                        "~copy.to.source.override~ [ ~vexmoor/bg1-override~ ]\n"
                        "~target~ [ ~" + sample_.source + "~ ]\n");
  testing::write_file_with_parents(sample_.target + "/vexmoor/configuration", configuration);

  ASSERT_EQ(run({"vexmoor"}, "\n"), 1) << console_.str();
  std::string console = console_.str();
  EXPECT_NE(console.find("You're running this in the wrong directory!"), std::string::npos);
  size_t press = console.find("\nPress ENTER to exit.\n");
  EXPECT_NE(press, std::string::npos);
  EXPECT_NE(console.find("Deleting files that were copied over to the BG1 override folder\n", press),
            std::string::npos)
      << console;
  expect_games_whole();
}

// A programmer error (an "end the program with status 1") in the middle of
// the campaign, after a converter saved a table with a new string.
TEST_F(StoppedRun, AnEndedConversionStillWritesWhatItsSavedFilesNeed) {
  ctx_.dispatcher.set_converter("GAM", [](ConvertContext& convert, const std::string&,
                                          const std::string&) {
    std::string linked = convert.convert_resource("MBASG2", "BAM");
    int32_t strref = new_target_string_of_text(convert.rules, "saved before the end");
    save_target_resource(convert.rules, "ENDED", "2DA", linked + " " + std::to_string(strref));
    throw ExitRequest(1);
  });
  ASSERT_EQ(run({"vexmoor"}, "K\nN\n"), 1) << console_.str();
  expect_target_resolves_saved_files();
  CapturedCommon common;
  Game target = load_game(common.common, std::vector<std::string>{sample_.target});
  // The string is the last of the table, after the batch steps' strings.
  ASSERT_GT(target.dialog.size(), 42u);
  const size_t last = target.dialog.size() - 1;
  EXPECT_EQ(testing::read_file(sample_.target + "/override/ENDED.2DA"),
            "_MBASG2 " + std::to_string(last));
  EXPECT_EQ(target.dialog[last].text, "saved before the end");
  EXPECT_NE(lookup_resource(target.key, "_MBASG2", "BAM"), nullptr);
  expect_games_whole();
}

// The run is killed while it waits for the language question, with the
// prepared creatures installed; the next run puts the Source back before it
// reads it.
TEST_F(StoppedRun, AKilledRunIsRepairedByTheNextRun) {
  testing::write_file_with_parents(sample_.target + "/vexmoor/tra/french/vexmoor.tra",
                                   "@2 = ~Bienvenue.~\n");
  testing::write_file_with_parents(sample_.target + "/vexmoor/cres/ajanti.cre", "prepared Ajantis");
  {
    testing::ProgramProcess killed(sample_.target, {"vexmoor", "khali01.wav"});
    killed.send("K\nN\n");
    ASSERT_TRUE(killed.wait_for_output("Choose your language:")) << killed.output();
    // The kits were declined: the prepared creatures are in the Source.
    EXPECT_EQ(testing::read_file(sample_.source + "/override/KHALID.CRE"),
              testing::read_file(sample_.target + "/vexmoor/cres/khalid.cre"));
    EXPECT_EQ(testing::read_file(sample_.source + "/override/ajanti.cre"), "prepared Ajantis");
    killed.signal(SIGKILL);
    EXPECT_EQ(killed.wait(), 128 + SIGKILL);
  }
  EXPECT_NE(snapshot(sample_.source), source_before_);
  EXPECT_EQ(saved_originals(sample_.target), std::vector<std::string>{"KHALID.CRE"});

  // The next run does not install Ajantis: only the record on disk says that
  // the Source override's ajanti.cre is not the Source's own.
  std::filesystem::remove(sample_.target + "/vexmoor/cres/ajanti.cre");
  ASSERT_EQ(run({"vexmoor", "khali01.wav"}, "K\nN\n0\n"), 0) << console_.str();
  std::string console = console_.str();
  size_t repair = console.find(
      "An earlier run stopped before it restored the BG1 override folder: restoring it now\n"
      "Deleting files that were copied over to the BG1 override folder\n");
  EXPECT_LT(repair, console.find("Parsing baldur.ini in BG1 directory...\n")) << console;
  expect_games_whole();
}

}  // namespace
}  // namespace vexmoor

namespace vexmoor {
namespace {

// A whole-campaign run on the sample, with a stand-in for the saved-game
// converter: it converts three carried-over resources, and after each one
// queues a string and saves a Target table that refers to it, the way a
// converter saves a resource after its references. A stop signal is raised
// after `stop_after` of them (-1: before the run starts, so the first
// boundary is the start-up table step's sound).
struct InterruptedCampaign {
  explicit InterruptedCampaign(int stop_after) : stop_after(stop_after) {
    sample = testing::write_sample_installation(dir.path());
    testing::write_file_with_parents(sample.source + "/override/KHALID.CRE", "Source's Khalid");
    source_before = snapshot(sample.source);
    target_before = snapshot(sample.target);
    ctx.stop_signal = &stop;
    if (stop_after < 0) stop = SIGINT;
    ctx.dispatcher.set_converter("GAM", [this](ConvertContext& convert, const std::string&,
                                               const std::string&) {
      if (this->stop_after == 0) stop = SIGINT;
      for (int i = 0; i < static_cast<int>(kChildren.size()); ++i) {
        std::string linked = convert.convert_resource(kChildren[i].first, kChildren[i].second);
        int32_t strref = new_target_string_of_text(convert.rules, "campaign string " + linked);
        save_target_resource(convert.rules, "CAMP" + std::to_string(i), "2DA",
                             linked + " " + std::to_string(strref));
        if (i + 1 == this->stop_after) stop = SIGINT;
      }
    });
    ctx.dispatcher.set_converter("WMP", [](ConvertContext&, const std::string&,
                                           const std::string&) {});
    ScopedCwd cwd(sample.target);
    status = run_program(ctx, {"vexmoor"});
  }

  static inline const std::vector<std::pair<std::string, std::string>> kChildren = {
      {"MBASG1", "BAM"}, {"MBASG2", "BAM"}, {"GUICHP0B", "MOS"}};

  int stop_after;
  TempDir dir;
  testing::SampleInstallation sample;
  Snapshot source_before, target_before;
  StopSignal stop = 0;
  std::ostringstream console, errors;
  std::istringstream input{"K\nN\n"};
  RunContext ctx{console, errors, input};
  int status = -1;
};

TEST(InterruptedRun, StopsAtTheNextResourceBoundaryAndLeavesBothGamesWhole) {
  for (int stop_after : {-1, 0, 1, 2, 3}) {
    SCOPED_TRACE("stop after " + std::to_string(stop_after));
    InterruptedCampaign run(stop_after);
    ASSERT_EQ(run.status, 130) << run.console.str();
    std::string console = run.console.str();
    size_t error = console.find("\nERROR: the run was stopped by SIGINT\n");
    ASSERT_NE(error, std::string::npos) << console;
    EXPECT_NE(console.find("Converted ", error), std::string::npos) << "the summary follows";

    EXPECT_EQ(snapshot(run.sample.source), run.source_before);
    EXPECT_EQ(saved_originals(run.sample.target), std::vector<std::string>{});
    EXPECT_FALSE(file_exists(run.sample.target + "/" + kInstalledRecordFile));

    if (stop_after < 0) {
      // Stopped before anything was saved: the Target's tables and index
      // are untouched.
      Snapshot target = snapshot(run.sample.target);
      for (const char* file : {"dialog.tlk", "chitin.key"})
        EXPECT_EQ(target[file], run.target_before[file]) << file;
      continue;
    }
    // Every table the stand-in saved resolves its strref and its link.
    CapturedCommon common;
    Game target = load_game(common.common, std::vector<std::string>{run.sample.target});
    ScopedCwd cwd(run.sample.target);
    int saved = 0;
    for (size_t i = 0; i < InterruptedCampaign::kChildren.size(); ++i) {
      std::string table = run.sample.target + "/override/CAMP" + std::to_string(i) + ".2DA";
      if (!file_exists(table)) break;
      ++saved;
      std::istringstream fields(testing::read_file(table));
      std::string linked;
      int32_t strref = -1;
      fields >> linked >> strref;
      ASSERT_TRUE(strref >= 0 && static_cast<size_t>(strref) < target.dialog.size()) << strref;
      EXPECT_EQ(target.dialog[strref].text, "campaign string " + linked);
      EXPECT_NO_THROW(
          load_resource(common.common, target, linked, InterruptedCampaign::kChildren[i].second))
          << linked;
    }
    EXPECT_EQ(saved, stop_after) << "the stop comes at the next conversion";
  }
}

// Real signals while the run waits for an answer: the wait ends at once and
// the run stops the same way.
TEST(InterruptedRun, ASignalDuringAQuestionStopsTheRun) {
  for (int signal_number : {SIGINT, SIGTERM}) {
    TempDir dir;
    testing::SampleInstallation sample = testing::write_sample_installation(dir.path());
    testing::write_file_with_parents(sample.target + "/vexmoor/tra/french/vexmoor.tra",
                                     "@2 = ~Bienvenue.~\n");
    Snapshot source_before = snapshot(sample.source);
    testing::ProgramProcess run(sample.target, {"vexmoor", "khali01.wav"});
    run.send("K\nN\n");
    ASSERT_TRUE(run.wait_for_output("Choose your language:")) << run.output();
    run.signal(signal_number);
    EXPECT_EQ(run.wait(), 128 + signal_number) << run.output();
    std::string expected = std::string("\nERROR: the run was stopped by ") +
                           stop_signal_name(signal_number) + " (";
    size_t error = run.output().find(expected);
    ASSERT_NE(error, std::string::npos) << run.output();
    EXPECT_NE(run.output().find("Converted ", error), std::string::npos) << run.output();
    EXPECT_EQ(snapshot(sample.source), source_before);
    CapturedCommon common;
    Game target = load_game(common.common, std::vector<std::string>{sample.target});
    EXPECT_EQ(target.dialog.size(), 42u) << "the start-up table's strings are there";
  }
}

}  // namespace
}  // namespace vexmoor
