// The log of a run that is killed (SIGKILL, which no handler sees) while it
// waits for an answer: the log is written in blocks, and a question writes
// out everything before it, so the killed run's log is the complete run's
// log up to the question.
#include <gtest/gtest.h>

#include <signal.h>

#include <regex>
#include <string>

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

}  // namespace
}  // namespace vexmoor
