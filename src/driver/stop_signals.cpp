#include "driver/stop_signals.h"

#include <signal.h>

namespace vexmoor {

namespace {

// The one piece of process-wide state: a handler can reach nothing else.
StopSignal stop_signal = 0;

extern "C" void record_stop_signal(int signal_number) { stop_signal = signal_number; }

}  // namespace

StopSignal& install_stop_handlers() {
  struct sigaction action {};
  action.sa_handler = record_stop_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a waiting read ends with EINTR
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  return stop_signal;
}

const char* stop_signal_name(int signal_number) {
  switch (signal_number) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    default: return "a signal";
  }
}

}  // namespace vexmoor
