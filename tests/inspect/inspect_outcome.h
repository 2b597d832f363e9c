// Runs vexmoor-inspect's command line in the test and keeps what it gave.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "inspect/verbs.h"

namespace vexmoor::testing {

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

inline Outcome inspect(const std::vector<std::string>& words) {
  std::ostringstream out, err;
  int status = vexmoor::inspect::run_inspect(words, out, err);
  return {status, out.str(), err.str()};
}

}  // namespace vexmoor::testing
