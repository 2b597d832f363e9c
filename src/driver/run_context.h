// Everything one run of the program owns, from start-up to exit.
//
// The common services, the configuration with both games, and the
// conversion bookkeeping live here and are passed by reference to the code
// that needs them; a test builds a fresh one per case.
#pragma once

#include <iosfwd>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "common/common.h"
#include "driver/global_config.h"

namespace vexmoor {

inline constexpr int kProgramVersion = 4;
inline constexpr const char* kLogFileName = "vexmoor.log";

using ResourcePair = std::pair<std::string, std::string>;  // (name, type)

struct RunContext {
  RunContext(std::ostream& console, std::ostream& error_output, std::istream& input,
             std::string term = "")
      : common(console, error_output, input, std::move(term)) {}

  Common common;
  GlobalConfig config;

  // Resources named on the command line; empty means the whole campaign.
  std::vector<ResourcePair> specific_files;
  // Extra resources the rule files ask for, newest first.
  std::vector<ResourcePair> requested_conversions;
  // Converted resources per type.
  std::map<std::string, int> conversion_counts;
};

}  // namespace vexmoor
