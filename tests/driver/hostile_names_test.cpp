// A whole run over a campaign whose game files hold hostile names in every
// place a name can come from: nothing outside the folder each file
// operation means is read, written, renamed or deleted, and the run ends
// normally.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "driver/main_driver.h"
#include "driver/run_context.h"
#include "support/hostile_campaign.h"
#include "support/test_env.h"

namespace vexmoor {
namespace {

namespace fs = std::filesystem;
using testing::HostileCampaign;
using testing::ScopedCwd;
using testing::SentinelWatch;
using testing::TempDir;

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// Every entry below `folder`, relative to it.
std::vector<std::string> tree(const std::string& folder) {
  std::vector<std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    entries.push_back(fs::relative(entry.path(), folder).string());
  std::sort(entries.begin(), entries.end());
  return entries;
}

class HostileNames : public ::testing::Test {
 protected:
  void SetUp() override { campaign_ = testing::write_hostile_campaign(dir_.path()); }

  int run_whole_campaign() {
    ScopedCwd cwd(campaign_.target);
    input_.str(campaign_.answers);
    return run_program(ctx_, {"vexmoor"});
  }

  TempDir dir_;
  HostileCampaign campaign_;
  std::ostringstream console_, errors_;
  std::istringstream input_;
  RunContext ctx_{console_, errors_, input_};
};

TEST_F(HostileNames, NoFileOutsideItsFolderIsTouched) {
  std::vector<std::string> source_before = tree(campaign_.source);
  SentinelWatch watch(campaign_);
  int status = run_whole_campaign();
  EXPECT_EQ(status, 0) << console_.str();
  EXPECT_EQ(joined(watch.offences()), "") << console_.str();
  // The run reached every hostile resource.
  std::string console = console_.str();
  for (const std::string& resource : campaign_.converted)
    EXPECT_NE(console.find("convert: " + resource), std::string::npos) << resource;
  // The Source is as it was.
  EXPECT_EQ(tree(campaign_.source), source_before);
  // Nothing of the Target's override was written under a name that is not
  // plain on the games' own platform.
  for (const std::string& entry : tree(campaign_.target + "/override"))
    EXPECT_EQ(entry.find_first_of(":\\/\n\r\x01\x1B\x7F"), std::string::npos) << entry;
}

}  // namespace
}  // namespace vexmoor
