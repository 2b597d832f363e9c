// Runs killed with SIGKILL, which no handler sees. The log of a run killed
// while it waits for an answer: the log is written in blocks, and a question
// writes out everything before it, so the killed run's log is the complete
// run's log up to the question. The record of a run killed while it writes
// its files names every file it added.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "common/files.h"
#include "common/latin1.h"
#include "support/program_process.h"
#include "support/sample_installation.h"
#include "support/test_env.h"

namespace vexmoor {
namespace {

// The log with the sample's folder named ROOT, so that logs of two samples
// compare.
std::string log_of(const std::string& root, const std::string& target) {
  std::string log = testing::read_file(target + "/vexmoor.log");
  for (size_t at = log.find(root); at != std::string::npos; at = log.find(root, at))
    log.replace(at, root.size(), "ROOT");
  return log;
}

// Where the language menu that the question follows ends in `log`.
size_t end_of_language_menu(const std::string& log) {
  const std::string heading = "Choose your language:\n";
  size_t at = log.find(heading);
  if (at == std::string::npos) return std::string::npos;
  at += heading.size();
  static const std::regex choice(R"( ?\d+ \[[^\]\n]*\]\n)");
  std::smatch line;
  while (std::regex_search(log.cbegin() + static_cast<std::ptrdiff_t>(at), log.cend(), line, choice,
                           std::regex_constants::match_continuous))
    at += static_cast<size_t>(line.length());
  return at;
}

TEST(KilledRun, ItsLogHoldsEveryLineUpToTheQuestionItWaitedAt) {
  testing::TempDir complete_dir, killed_dir;
  testing::SampleInstallation complete = testing::write_sample_installation(complete_dir.path());
  testing::SampleInstallation killed = testing::write_sample_installation(killed_dir.path());
  // A second language, so that the run asks which one.
  for (const auto* sample : {&complete, &killed})
    testing::write_file_with_parents(sample->target + "/vexmoor/tra/french/vexmoor.tra",
                                     "@2 = ~Bienvenue.~\n");

  {
    testing::ProgramProcess run(complete.target, {"vexmoor"});
    run.send("K\nN\n0\n");
    run.close_input();
    ASSERT_EQ(run.wait(), 0) << run.output();
  }
  const std::string complete_log = log_of(complete_dir.path(), complete.target);
  const size_t menu_end = end_of_language_menu(complete_log);
  ASSERT_NE(menu_end, std::string::npos) << complete_log;
  // The run goes on well past the question.
  ASSERT_GT(complete_log.size(), menu_end + 1000);

  {
    testing::ProgramProcess run(killed.target, {"vexmoor"});
    run.send("K\nN\n");
    ASSERT_TRUE(run.wait_for_output("Choose your language:")) << run.output();
    run.signal(SIGKILL);
    EXPECT_EQ(run.wait(), 128 + SIGKILL);
  }
  EXPECT_EQ(log_of(killed_dir.path(), killed.target), complete_log.substr(0, menu_end));
}

std::set<std::string> override_files(const std::string& target) {
  std::set<std::string> names;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(target + "/override", ec))
    names.insert(entry.path().filename().string());
  return names;
}

// The converted files are written on a thread of their own, their names
// recorded ahead of them: wherever a kill lands, every file the run added to
// the Target override is in the record the undo reads.
TEST(KilledRun, ItsRecordNamesEveryFileItAddedToTheOverride) {
  testing::TempDir dir;
  testing::SampleInstallation sample = testing::write_sample_installation(dir.path());
  const std::set<std::string> before = override_files(sample.target);
  testing::ProgramProcess run(sample.target, {"vexmoor"});
  run.send("K\nN\n");
  run.close_input();
  // Killed once the conversions are under way.
  auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (override_files(sample.target).size() < before.size() + 20 &&
         std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  run.signal(SIGKILL);
  run.wait();

  std::set<std::string> recorded;
  std::istringstream record(testing::read_file(sample.target + "/vexmoor/target-override.added"));
  for (std::string line; std::getline(record, line);) recorded.insert(to_upper_ascii(line));
  size_t added = 0;
  for (const std::string& name : override_files(sample.target)) {
    if (before.count(name) || name.ends_with(kTemporarySuffix)) continue;
    ++added;
    EXPECT_EQ(recorded.count(to_upper_ascii(name)), 1u) << name << " is not in the record";
  }
  EXPECT_GE(added, 20u);
}

}  // namespace
}  // namespace vexmoor
