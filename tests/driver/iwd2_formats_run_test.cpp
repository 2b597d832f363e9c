// The sample BG2-to-IWD2 campaign converted twice, with the BG2 formats and
// with IWD2's own: every area, store and the saved game of the second run is
// in IWD2's form and reads back with the inspect verbs, each lists the same
// references as its BG2 form, and every other file is the same in both runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "common/files.h"
#include "driver/main_driver.h"
#include "driver/run_context.h"
#include "inspect/inspect_outcome.h"
#include "support/sample_installation.h"
#include "support/test_env.h"

namespace vexmoor {
namespace {

namespace fs = std::filesystem;
using testing::inspect;
using testing::Outcome;
using testing::SampleInstallation;
using testing::TempDir;

const std::map<std::string, std::pair<std::string, std::string>> kIwd2Forms = {
    {".ARE", {"area", "AREAV9.1"}}, {".STO", {"game", "STORV9.0"}}, {".GAM", {"game", "GAMEV2.2"}}};

struct SampleRun {
  SampleInstallation sample;
  std::map<std::string, std::string> written;  // override file -> bytes
};

SampleRun convert_sample(const std::string& out, bool native) {
  SampleRun run{testing::write_iwd2_sample_installation(out), {}};
  if (native) {
    std::string configuration = run.sample.target + "/vexmoor/configuration";
    testing::write_file_with_parents(
        configuration, testing::read_file(configuration) + "~iwd2.formats~ [ ~native~ ]\n");
  }
  std::set<std::string> before;
  for (const auto& entry : fs::directory_iterator(run.sample.target + "/override"))
    before.insert(entry.path().filename().string());
  std::ostringstream console, errors;
  std::istringstream input("D\nN\n");
  RunContext ctx{console, errors, input};
  {
    testing::ScopedCwd cwd(run.sample.target);
    EXPECT_EQ(run_program(ctx, {"vexmoor"}), 0) << console.str();
  }
  for (const auto& entry : fs::directory_iterator(run.sample.target + "/override")) {
    std::string name = entry.path().filename().string();
    if (!before.count(name)) run.written[name] = testing::read_file(entry.path().string());
  }
  return run;
}

// The listing without its first line and without the field offsets, which
// differ between the forms.
std::multiset<std::string> references(const Outcome& listing) {
  std::multiset<std::string> lines;
  std::istringstream in(listing.out);
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    size_t offset = line.find("\t+0x");
    line = line.substr(0, offset) + line.substr(line.find('\t', offset + 1));
    // IWD2 character records hold nine quick spells where BG2's hold three
    // (none set in the sample).
    if (line.find("\tSPL\t") != std::string::npos && line.back() == '\t') continue;
    lines.insert(line);
  }
  return lines;
}

TEST(Iwd2FormatsRun, AreasStoresAndTheSavedGameAreWrittenInIwd2sFormsWithTheSameReferences) {
  TempDir dir;
  const SampleRun bg2 = convert_sample(dir / "bg2-forms", false);
  const SampleRun iwd2 = convert_sample(dir / "iwd2-forms", true);
  ASSERT_EQ(iwd2.written.size(), bg2.written.size());
  std::map<std::string, int> converted;
  for (const auto& [file, bytes] : iwd2.written) {
    SCOPED_TRACE(file);
    ASSERT_TRUE(bg2.written.count(file));
    auto form = kIwd2Forms.find(fs::path(file).extension().string());
    if (form == kIwd2Forms.end()) {
      EXPECT_TRUE(bytes == bg2.written.at(file)) << "differs from the BG2-form run";
      continue;
    }
    ++converted[form->first];
    const auto& [verb, signature] = form->second;
    EXPECT_EQ(bytes.substr(0, 8), signature);
    Outcome native = inspect({verb, iwd2.sample.target, iwd2.sample.target + "/override/" + file});
    ASSERT_EQ(native.status, 0) << native.err;
    Outcome bg2_form = inspect({verb, bg2.sample.target, bg2.sample.target + "/override/" + file});
    ASSERT_EQ(bg2_form.status, 0) << bg2_form.err;
    EXPECT_EQ(references(native), references(bg2_form));
  }
  EXPECT_EQ(converted[".ARE"], 4);
  EXPECT_EQ(converted[".STO"], 2);
  EXPECT_EQ(converted[".GAM"], 1);
}

}  // namespace
}  // namespace vexmoor
