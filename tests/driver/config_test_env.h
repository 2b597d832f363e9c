// A run context over string streams, inside a fresh temporary folder that
// is the current directory for the test (the program works relative to it).
#pragma once

#include <functional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "common/error.h"
#include "driver/run_context.h"
#include "support/test_env.h"

namespace vexmoor::testing {

struct ConfigHarness {
  explicit ConfigHarness(std::string input_text = "")
      : in(std::move(input_text)), cwd(dir.path()), ctx(console, errors, in) {}

  // The folder as the system reports it, for the current-directory check.
  std::string here() const { return std::filesystem::current_path().string(); }

  TempDir dir;
  std::ostringstream console;
  std::ostringstream errors;
  std::istringstream in;
  ScopedCwd cwd;
  RunContext ctx;
};

// The exit status the action asked for, or -1 when it returned.
inline int exit_status_of(const std::function<void()>& action) {
  try {
    action();
  } catch (const ExitRequest& request) {
    return request.status();
  }
  return -1;
}

// The failure text of the action, or "" when it returned.
inline std::string failure_of(const std::function<void()>& action) {
  try {
    action();
  } catch (const Failure& failure) {
    return failure.what();
  }
  return "";
}

}  // namespace vexmoor::testing
