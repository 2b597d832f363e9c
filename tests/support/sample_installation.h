// The sample installation pairs, each a small connected campaign (see
// campaign.h) with the program's data folder "vexmoor/" in its Target
// (global configuration, rules, a language, kit and creature files, tileset
// fix-ups, a table with string references):
//
//   - BG1 into BG2: a BG1-like Source OUT/bg1 and a BG2-like Target OUT/bg2;
//   - BG2 into IWD2: a BG2-like Source OUT/soa and an IWD2-like Target
//     OUT/iwd2 with the joinable characters' templates.
//
// The configurations name the folders by their absolute paths, so the
// samples work wherever they are written. Used by make_sample (the demo)
// and by the end-to-end tests.
#pragma once

#include <string>

#include "support/campaign.h"

namespace vexmoor::testing {

struct SampleInstallation {
  std::string source;  // OUT/bg1 or OUT/soa
  std::string target;  // OUT/bg2 or OUT/iwd2, where the program runs
};

// Writes the BG1-to-BG2 pair below `out` (made absolute); the campaign has
// the given shape (the benchmark writes a BG1-sized one).
SampleInstallation write_sample_installation(const std::string& out,
                                             const CampaignShape& shape = CampaignShape{});

// Writes the BG2-to-IWD2 pair below `out` (made absolute); the campaign has
// the given shape (the benchmark writes a BG1-sized one).
SampleInstallation write_iwd2_sample_installation(const std::string& out);
SampleInstallation write_iwd2_sample_installation(const std::string& out,
                                                  const CampaignShape& shape);

}  // namespace vexmoor::testing
