// The sample installation pair: a small BG1-like Source and a BG2-like
// Target with the program's data folder "vexmoor/" (global configuration,
// rules, a language, kit and creature files, a table with string
// references). The configuration names the two folders by their absolute
// paths, so the sample works wherever it is written. Used by make_sample
// (the demo) and by the end-to-end tests.
#pragma once

#include <string>

namespace vexmoor::testing {

struct SampleInstallation {
  std::string source;  // OUT/bg1
  std::string target;  // OUT/bg2, where the program runs
};

// Writes both installations below `out` (made absolute).
SampleInstallation write_sample_installation(const std::string& out);

}  // namespace vexmoor::testing
