// What every verb does with its errors: a one-line message after the
// program's name on the error stream, and status 1.
#pragma once

#include <exception>
#include <ostream>
#include <string>

#include "common/error.h"

namespace vexmoor::inspect {

inline int fail(std::ostream& err, const std::string& message) {
  err << "vexmoor-inspect: " << message << "\n";
  return 1;
}

// Runs `body`, turning a failure into the one-line message and status 1.
template <class Body>
int guarded(std::ostream& err, Body&& body) {
  try {
    return body();
  } catch (const Failure& failure) {
    return fail(err, failure.what());
  } catch (const std::exception& failure) {
    return fail(err, failure.what());
  }
}

}  // namespace vexmoor::inspect
