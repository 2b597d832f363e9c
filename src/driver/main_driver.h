// The program's start-up, conversion and finishing phases.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace vexmoor {

struct RunContext;

// Runs the whole program with the process's streams and returns the exit
// status. TERM is read from the environment; SIGINT and SIGTERM stop the run
// at its next resource boundary (driver/stop_signals.h).
int run_vexmoor(const std::vector<std::string>& args, std::ostream& console,
                std::ostream& error_output, std::istream& input);

// The same on a run context the caller made (tests make a fresh one, and
// may point its stop_signal at a flag of their own). Exit status: 0 after a
// completed run, 3 after an error stopped it, 128 + N after signal N
// stopped it, or the status an "end the program" request asked for.
int run_program(RunContext& ctx, const std::vector<std::string>& args);

// The configuration file used without --cfg: "vexmoor/configuration" when the
// program's base name (upper-cased, cut at its last ".") contains "VEXMOOR",
// else "no configuration file specified".
std::string default_configuration_file(const std::string& program_path);

}  // namespace vexmoor
