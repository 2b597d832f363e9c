// Failure types shared by every layer.
//
// A `Failure` carries the text that the program prints for it; code that can
// go on catches it where the behaviour allows and reports it. `ExitRequest`
// asks for the program to end with a status: it is deliberately not derived
// from std::exception, so that no broad handler swallows it, and `main` turns
// it into the process exit status.
#pragma once

#include <stdexcept>
#include <string>

namespace vexmoor {

class Failure : public std::runtime_error {
 public:
  explicit Failure(const std::string& text) : std::runtime_error(text) {}
};

// The common failure of every lexer and parser after its error was reported.
class SyntaxFailure : public Failure {
 public:
  explicit SyntaxFailure(const std::string& text) : Failure(text) {}
};

// Called first in a handler that turns any exception into a reported
// failure (a reference that becomes "None", an entry that is skipped). In
// the fuzz build an exception that is no Failure (a standard-library error
// such as std::out_of_range, the sign of a fault in the code) passes on from
// here, so that the fuzz targets meet it for what it is; in the program it
// is reported like any failure and the run goes on.
inline void pass_on_unexpected_exception() {
#ifdef VEXMOOR_FUZZING
  try {
    throw;
  } catch (const Failure&) {
  }
#endif
}

// "End the program with status N".
class ExitRequest {
 public:
  explicit ExitRequest(int status) : status_(status) {}
  int status() const { return status_; }

 private:
  int status_;
};

}  // namespace vexmoor
