// The whole message of the failure a test expects, so that an error path is
// one assertion:
//   EXPECT_EQ(failure_text<NotFound>([&] { find(x); }), "[X] not found");
// Test-only (it reports through GoogleTest), so it stays out of test_env.h,
// which the sample maker links too.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "common/error.h"

namespace vexmoor::testing {

// The message of the `Error` that `action` throws; records a test failure
// (and returns "<no failure>") when it throws none. Any other exception passes
// through, as it would without the helper.
template <class Error = Failure, class Action>
std::string failure_text(Action&& action) {
  try {
    std::forward<Action>(action)();
  } catch (const Error& error) {
    return error.what();
  }
  ADD_FAILURE() << "no failure was thrown";
  return "<no failure>";
}

// The status of the end of the program that `action` asks for; records a
// test failure (and returns -1) when it returns instead.
template <class Action>
int exit_status(Action&& action) {
  try {
    std::forward<Action>(action)();
  } catch (const ExitRequest& request) {
    return request.status();
  }
  ADD_FAILURE() << "the program went on";
  return -1;
}

}  // namespace vexmoor::testing
