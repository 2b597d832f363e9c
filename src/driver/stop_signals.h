// Stopping a run from outside: SIGINT (Ctrl-C) and SIGTERM.
//
// The handlers only record which signal came; the run looks at that record
// at its resource boundaries (each new conversion the dispatcher starts, and
// between the driver's steps) and then stops as a run stopped by an error
// does: the Target files its saved resources refer to are written, the
// Source is put back, and after the "ERROR" line and the summary the
// program exits with 128 + the signal's number (130 for SIGINT, 143 for
// SIGTERM). The handlers do not restart an interrupted read, so a run that
// waits for an answer stops at once.
#pragma once

#include <csignal>

namespace vexmoor {

// The signal that asked the run to stop, 0 while none has.
using StopSignal = volatile std::sig_atomic_t;

// Installs the handlers for SIGINT and SIGTERM and returns the process's
// record of the signal they saw.
StopSignal& install_stop_handlers();

// "SIGINT", "SIGTERM", or "a signal".
const char* stop_signal_name(int signal_number);

// Thrown at a resource boundary once a stop signal has come. Like
// ExitRequest it is not a std::exception, so that no handler meant for a
// failed resource absorbs it.
class StopRequest {
 public:
  explicit StopRequest(int signal_number) : signal_(signal_number) {}
  int signal_number() const { return signal_; }

 private:
  int signal_;
};

// Throws StopRequest when `stop` points at a signal that came.
inline void check_stop(const StopSignal* stop) {
  if (stop != nullptr && *stop != 0) throw StopRequest(*stop);
}

}  // namespace vexmoor
