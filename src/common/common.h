// The common services of one run: output channels, parse contexts, timers,
// backups, the user's input and the layer that the writes into the games go
// through. Higher layers own one of these inside their run context; tests
// make a fresh one per case.
#pragma once

#include <iosfwd>
#include <string>

#include "common/backups.h"
#include "common/input.h"
#include "common/output.h"
#include "common/parse_context.h"
#include "common/timing.h"
#include "common/write_layer.h"

namespace vexmoor {

struct Common {
  Common(std::ostream& console, std::ostream& error_output, std::istream& input,
         std::string term = "")
      : out(console, error_output), parse(out), input(input), term(std::move(term)) {
    // Quiet output holds informational lines back, and the log and a console
    // that is no terminal are written in blocks: a question shows them all,
    // and the files waiting to be written are on the disk before it.
    this->input.set_before_read([this] {
      writes.settle();
      out.show_withheld();
      out.flush();
    });
  }
  // The input's hook points at this object's output.
  Common(const Common&) = delete;
  Common& operator=(const Common&) = delete;

  Output out;
  ParseStack parse;
  Timers timers;
  Backups backups;
  Input input;
  std::string term;  // the value of TERM, "" when unset
  // Every write into the games goes through here (in memory on a dry run).
  WriteLayer writes;
};

}  // namespace vexmoor
