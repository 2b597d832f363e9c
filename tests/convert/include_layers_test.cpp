// The layers point one way: driver -> convert -> rules -> scripts, dialogue
// -> gamefiles -> common. A source file may include its own layer and the
// layers below it, never one above (so a converter can be built and tested
// without the driver).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>

namespace vexmoor {
namespace {

// Height of each layer; scripts and dialogue stand side by side.
const std::map<std::string, int> kLayers = {
    {"common", 0}, {"gamefiles", 1}, {"scripts", 2}, {"dialogue", 2},
    {"rules", 3},  {"convert", 4},   {"driver", 5},
};

TEST(IncludeLayers, NoLayerIncludesOneAboveIt) {
  const std::filesystem::path src = std::filesystem::path(VEXMOOR_SOURCE_DIR) / "src";
  const std::regex include_line("^#include \"([a-z_]+)/");
  std::string wrong;
  size_t files = 0;
  for (const auto& [layer, height] : kLayers) {
    if (!std::filesystem::is_directory(src / layer)) continue;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(src / layer)) {
      if (!entry.is_regular_file()) continue;
      ++files;
      std::ifstream in(entry.path());
      std::string line;
      while (std::getline(in, line)) {
        std::smatch match;
        if (!std::regex_search(line, match, include_line)) continue;
        auto included = kLayers.find(match[1].str());
        bool allowed = included != kLayers.end() &&
                       (included->second < height || included->first == layer);
        if (!allowed) wrong += entry.path().filename().string() + ": " + line + "\n";
      }
    }
  }
  EXPECT_GT(files, 0u) << "no sources found below " << src;
  EXPECT_EQ(wrong, "");
}

}  // namespace
}  // namespace vexmoor
