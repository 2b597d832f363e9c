// A whole run over a campaign whose game files hold hostile names in every
// place a name can come from: nothing outside the folder each file
// operation means is read, written, renamed or deleted, no Target name made
// from a hostile one is written or indexed, and the run ends normally.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "driver/main_driver.h"
#include "driver/run_context.h"
#include "gamefiles/key_index.h"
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

// A name that no game could hold as a resource name: one with a path
// separator, a drive colon, a quote or a control byte.
bool path_like(std::string_view name) {
  for (char c : name) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || c == ':' || c == '"' || byte < 32 || byte == 127) return true;
  }
  return false;
}

// Every Target name a hostile name could have become, with a leading "_" or
// with its first character replaced, cut to 8 bytes. (The name as it is
// may stand where a field is copied from the Source unchanged.)
std::vector<std::string> target_forms(const std::vector<std::string>& names) {
  std::vector<std::string> forms;
  for (const std::string& name : names) {
    for (std::string form : {"_" + name, "_" + name.substr(std::min<size_t>(1, name.size()))}) {
      std::string cut = form.substr(0, 8);
      if (cut.size() > 2 && path_like(cut)) forms.push_back(cut);
    }
  }
  return forms;
}

TEST_F(HostileNames, NoPathLikeTargetNameIsWrittenOrIndexed) {
  ASSERT_EQ(run_whole_campaign(), 0) << console_.str();
  testing::CapturedCommon captured;
  std::string key_file = campaign_.target + "/chitin.key";
  KeyIndex index = load_key(captured.common, key_file, testing::read_file(key_file));
  for (const KeyResourceEntry& entry : index.resources)
    EXPECT_FALSE(path_like(std::string(entry.name))) << entry.name;
  // No written resource holds a Target name made from a hostile one.
  std::vector<std::string> forms = target_forms(testing::hostile_names(dir_.path()));
  for (const auto& entry : fs::recursive_directory_iterator(campaign_.target + "/override")) {
    if (!entry.is_regular_file()) continue;
    std::string bytes = testing::read_file(entry.path().string());
    for (const std::string& form : forms)
      EXPECT_EQ(bytes.find(form), std::string::npos)
          << entry.path().filename() << " holds " << form;
  }
  // Each such reference was answered None, with a line naming its holder,
  // and the script and dialogue that hold them are not lost over them.
  std::string convert = testing::read_file(campaign_.target + "/vexmoor/errors/CONVERT");
  for (const char* kept : {"/override/_HOSTILE.BCS", "/override/_HOSTILE.DLG"})
    EXPECT_TRUE(fs::exists(campaign_.target + kept)) << kept;
  std::istringstream lines(convert);
  for (std::string line; std::getline(lines, line);) {
    if (line.find("HOSTILE.BCS :") != std::string::npos ||
        line.find("HOSTILE.DLG :") != std::string::npos) {
      EXPECT_NE(line.find("cannot be a resource name: answered None"), std::string::npos) << line;
    }
  }
  EXPECT_NE(convert.find(" HOSTILE.CRE : reference [../S.ITM] cannot be a resource name: "
                         "answered None\n"),
            std::string::npos)
      << convert;
}

}  // namespace
}  // namespace vexmoor
