// Dry runs on the sample installations, both directions: the whole run in
// memory, both games left byte for byte as they were, the same error files
// and summary as a real run of the same input, and in memory exactly what
// the real run writes into the games. A killed dry run is repaired like a
// killed real run.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <sstream>

#include "common/files.h"
#include "driver/main_driver.h"
#include "driver/run_context.h"
#include "driver/source_override.h"
#include "driver/undo.h"
#include "rules/rule_file.h"
#include "support/program_process.h"
#include "support/real_world_items.h"
#include "support/sample_installation.h"
#include "support/test_env.h"

namespace vexmoor {
namespace {

namespace fs = std::filesystem;
using testing::ScopedCwd;
using testing::TempDir;

constexpr const char* kErrorFolder = "vexmoor/errors";  // the samples' error.files.in
constexpr const char* kDryRunLine = "Dry run: nothing was written into the Target\n";

// relative path -> contents of every file, and "<folder>" for every folder,
// below `root`; the run's log and error files aside.
using Snapshot = std::map<std::string, std::string>;
Snapshot snapshot(const std::string& root) {
  Snapshot entries;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    std::string relative = fs::relative(it->path(), root).string();
    if (relative == kLogFileName || relative == kErrorFolder) {
      it.disable_recursion_pending();
      continue;
    }
    entries[relative] =
        it->is_directory() ? "<folder>" : testing::read_file(it->path().string());
  }
  return entries;
}

// The entries added, removed or changed from `before` to `now`.
std::vector<std::string> changes(const Snapshot& before, const Snapshot& now) {
  std::vector<std::string> changed;
  for (const auto& [entry, contents] : now)
    if (!before.count(entry) || before.at(entry) != contents) changed.push_back(entry);
  for (const auto& [entry, contents] : before)
    if (!now.count(entry)) changed.push_back(entry);
  return changed;
}
const std::vector<std::string> kNoChange;

std::map<std::string, std::string> error_files(const std::string& target) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(target + "/" + kErrorFolder))
    files[entry.path().filename().string()] = testing::read_file(entry.path().string());
  return files;
}

// The console from the first summary line on.
std::string summary_of(const std::string& console) {
  size_t start = console.find("\nConverted ");
  return start == std::string::npos ? "" : console.substr(start + 1);
}

struct ProgramRun {
  explicit ProgramRun(const std::string& answers, const std::string& term = "")
      : input(answers), ctx(console, errors, input, term) {}
  std::ostringstream console, errors;
  std::istringstream input;
  RunContext ctx;
  int status = -1;
};

struct Direction {
  const char* name;
  testing::SampleInstallation (*write)(const std::string&);
  const char* answers;
  std::vector<std::string> names;  // on the command line
};

void PrintTo(const Direction& direction, std::ostream* out) { *out << direction.name; }

class DryRun : public ::testing::TestWithParam<Direction> {
 protected:
  void SetUp() override {
    sample_ = GetParam().write(dir_.path());
    // A Source file that the prepared creatures replace for the run, and no
    // folder for saved originals yet: the run makes it, and a dry run takes
    // it away again.
    testing::write_file_with_parents(sample_.source + "/override/KHALID.CRE", "Source's Khalid");
    fs::remove_all(sample_.target + "/" + kCopybackDirectory);
  }

  // On a terminal (standard error one, TERM set) when `terminal`.
  std::unique_ptr<ProgramRun> run(bool dry, bool terminal = false) {
    auto run = std::make_unique<ProgramRun>(GetParam().answers, terminal ? "xterm" : "");
    run->ctx.common.out.set_error_output_is_terminal(terminal);
    std::vector<std::string> args = {"vexmoor"};
    if (dry) args.push_back("--dry-run");
    args.insert(args.end(), GetParam().names.begin(), GetParam().names.end());
    ScopedCwd cwd(sample_.target);
    run->status = run_program(run->ctx, args);
    return run;
  }

  TempDir dir_;
  testing::SampleInstallation sample_;
};

TEST_P(DryRun, LeavesBothGamesAsTheyWereAndReportsLikeARealRun) {
  const Snapshot source_before = snapshot(sample_.source);
  const Snapshot target_before = snapshot(sample_.target);

  std::unique_ptr<ProgramRun> dry = run(true);
  ASSERT_EQ(dry->status, 0) << dry->console.str();
  EXPECT_EQ(changes(source_before, snapshot(sample_.source)), kNoChange);
  EXPECT_EQ(changes(target_before, snapshot(sample_.target)), kNoChange);
  const std::map<std::string, std::string> dry_errors = error_files(sample_.target);
  EXPECT_FALSE(dry_errors.empty());
  std::string dry_summary = summary_of(dry->console.str());
  // The summary ends with the dry run's line; the closing report follows.
  size_t dry_line = dry_summary.find(kDryRunLine);
  ASSERT_NE(dry_line, std::string::npos) << dry_summary;
  EXPECT_EQ(dry_summary.rfind("%\n", dry_line) + 2, dry_line) << dry_summary;
  EXPECT_EQ(dry_summary.compare(dry_line + std::strlen(kDryRunLine), 1, "\n"), 0) << dry_summary;

  std::unique_ptr<ProgramRun> real = run(false);
  ASSERT_EQ(real->status, 0) << real->console.str();
  EXPECT_EQ(error_files(sample_.target), dry_errors);
  EXPECT_EQ(summary_of(real->console.str()), dry_summary.erase(dry_line, std::strlen(kDryRunLine)));

  // Every file the real run wrote into either game, its backups and its
  // record of additions aside, is what the dry run kept in memory.
  const WriteLayer& kept = dry->ctx.common.writes;
  size_t written = 0;
  for (const auto& [root, before] : {std::pair{sample_.source, source_before},
                                     std::pair{sample_.target, target_before}}) {
    for (const auto& [file, bytes] : snapshot(root)) {
      if (bytes == "<folder>" || (before.count(file) && before.at(file) == bytes)) continue;
      if (file.rfind("vexmoor/backup", 0) == 0 || file == kTargetAdditionsRecord) continue;
      ++written;
      const Bytes* in_memory = kept.find(root + "/" + file);
      ASSERT_NE(in_memory, nullptr) << file;
      EXPECT_TRUE(*in_memory == bytes) << file;
    }
  }
  EXPECT_GT(written, 0u);
  EXPECT_EQ(kept.file_count(), written);
}

TEST_P(DryRun, ClosingReportCountsEveryErrorFileOfTheRunOnTheConsoleAndInTheLog) {
  std::unique_ptr<ProgramRun> real = run(false, true);
  ASSERT_EQ(real->status, 0) << real->console.str();
  // The progress line, on the terminal's error output only: the elapsed
  // time and the resources still queued after the current one.
  const std::string progress = real->errors.str();
  EXPECT_TRUE(std::regex_search(
      progress, std::regex("\r[0-9]+ converted, now [A-Z0-9_]+\\.[A-Z]+, [0-9]+:[0-9][0-9] "
                           "elapsed, 0 queued\033\\[K")))
      << progress;
  EXPECT_EQ(real->console.str().find(" elapsed, "), std::string::npos);
  std::string expected = "\n";
  for (const auto& [name, text] : error_files(sample_.target)) {
    size_t lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
    expected += std::string(kErrorFolder) + "/" + name + ": " + std::to_string(lines) +
                (lines == 1 ? " line, " : " lines, ") + std::to_string(count_rule_lines(text)) +
                " rules to complete\n";
  }
  ASSERT_NE(expected, "\n");
  const std::string console = real->console.str();
  size_t report = console.rfind(expected);
  ASSERT_NE(report, std::string::npos) << console;
  // The closing report comes after the summary and ends the console.
  EXPECT_LT(console.rfind("Converted "), report);
  std::string where = console.substr(report + expected.size());
  EXPECT_EQ(where.rfind("The error files are in vexmoor/errors", 0), 0u) << where;
  EXPECT_EQ(std::count(where.begin(), where.end(), '\n'), 1) << where;
  // The log has it too, before the timings.
  std::string log = testing::read_file(sample_.target + "/" + kLogFileName);
  size_t in_log = log.find(expected + where);
  ASSERT_NE(in_log, std::string::npos);
  EXPECT_LT(in_log, log.find("\t\tGlintel Timings\n"));
}

INSTANTIATE_TEST_SUITE_P(
    OnTheSamples, DryRun,
    ::testing::Values(Direction{"Bg1ToBg2",
                                [](const std::string& out) {
                                  return testing::write_sample_installation(out);
                                },
                                "K\nN\n", {}},
                      Direction{"Bg2ToIwd2", testing::write_iwd2_sample_installation, "D\nN\n",
                                {}},
                      // Areas, stores and the saved game in IWD2's own formats.
                      Direction{"Bg2ToIwd2NativeFormats",
                                [](const std::string& out) {
                                  testing::SampleInstallation sample =
                                      testing::write_iwd2_sample_installation(out);
                                  std::string file = sample.target + "/vexmoor/configuration";
                                  testing::write_file_with_parents(
                                      file, testing::read_file(file) +
                                                "~iwd2.formats~ [ ~native~ ]\n");
                                  return sample;
                                },
                                "D\nN\n", {}},
                      Direction{"Bg1ToBg2Named",
                                [](const std::string& out) {
                                  return testing::write_sample_installation(out);
                                },
                                "K\nN\n", {"khali01.wav", "ar2700.are"}}),
    [](const ::testing::TestParamInfo<Direction>& info) { return std::string(info.param.name); });

// Items of real installations leave effects out: each line of OPCODE that
// names a left-out effect is a rule to complete (its notes are not), the
// lines of ITM are not, and the last line says where the completed rules go.
TEST(DryRunReport, CountsTheRuleLinesToCompleteAndSaysWhereTheyGo) {
  TempDir dir;
  testing::SampleInstallation sample = testing::write_iwd2_sample_installation(dir.path());
  testing::add_real_world_items(sample);
  ProgramRun dry("D\nN\n");
  {
    ScopedCwd cwd(sample.target);
    ASSERT_EQ(run_program(dry.ctx, {"vexmoor", "--dry-run"}), 0) << dry.console.str();
  }
  std::map<std::string, std::string> files = error_files(sample.target);
  auto lines_of = [&](const char* name) {
    return std::to_string(std::count(files[name].begin(), files[name].end(), '\n'));
  };
  size_t left_out = 0;
  for (size_t at = files["OPCODE"].find("~ [ ~~ ] // left out of "); at != std::string::npos;
       at = files["OPCODE"].find("~ [ ~~ ] // left out of ", at + 1))
    ++left_out;
  ASSERT_GT(left_out, 0u);
  ASSERT_NE(lines_of("OPCODE"), std::to_string(left_out));  // notes beside the rules
  const std::string console = dry.console.str();
  for (const std::string& line :
       {"vexmoor/errors/OPCODE: " + lines_of("OPCODE") + " lines, " + std::to_string(left_out) +
            " rules to complete\n",
        "vexmoor/errors/ITM: " + lines_of("ITM") + " lines, 0 rules to complete\n"})
    EXPECT_NE(console.find(line), std::string::npos) << line << console;
  const std::string where =
      "The error files are in vexmoor/errors: complete the rule lines and copy them into a file "
      "of vexmoor/rules for the next run\n";
  EXPECT_EQ(console.compare(console.size() - where.size(), where.size(), where), 0) << console;
}

// A dry run installs the prepared creatures into the Source override like
// any run, and records them on disk first: killed while it asks the
// language, it leaves what the next run needs to put the Source back.
TEST(KilledDryRun, IsRepairedByTheNextRun) {
  TempDir dir;
  testing::SampleInstallation sample = testing::write_sample_installation(dir.path());
  testing::write_file_with_parents(sample.source + "/override/KHALID.CRE", "Source's Khalid");
  // A second language, so that the run stops to ask.
  testing::write_file_with_parents(sample.target + "/vexmoor/tra/french/vexmoor.tra",
                                   "@2 = ~Bienvenue.~\n");
  const Snapshot source_before = snapshot(sample.source);
  const Snapshot target_before = snapshot(sample.target);
  {
    testing::ProgramProcess killed(sample.target, {"vexmoor", "--dry-run", "khali01.wav"});
    killed.send("K\nN\n");
    ASSERT_TRUE(killed.wait_for_output("Choose your language:")) << killed.output();
    EXPECT_EQ(testing::read_file(sample.source + "/override/KHALID.CRE"),
              testing::read_file(sample.target + "/vexmoor/cres/khalid.cre"));
    EXPECT_TRUE(file_exists(sample.target + "/" + kInstalledRecordFile));
    killed.signal(SIGKILL);
    EXPECT_EQ(killed.wait(), 128 + SIGKILL);
  }
  EXPECT_NE(changes(source_before, snapshot(sample.source)), kNoChange);

  std::ostringstream console, errors;
  std::istringstream input("K\nN\n0\n");
  RunContext ctx(console, errors, input);
  {
    ScopedCwd cwd(sample.target);
    ASSERT_EQ(run_program(ctx, {"vexmoor", "--dry-run", "khali01.wav"}), 0) << console.str();
  }
  EXPECT_NE(console.str().find("An earlier run stopped before it restored the BG1 override "
                               "folder: restoring it now\n"),
            std::string::npos);
  EXPECT_EQ(changes(source_before, snapshot(sample.source)), kNoChange);
  EXPECT_EQ(changes(target_before, snapshot(sample.target)), kNoChange);
}

}  // namespace
}  // namespace vexmoor
