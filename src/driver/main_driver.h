// The program's start-up, conversion and finishing phases.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace vexmoor {

struct RunContext;

// Runs the whole program with the process's streams and returns the exit
// status. TERM is read from the environment.
int run_vexmoor(const std::vector<std::string>& args, std::ostream& console,
                std::ostream& error_output, std::istream& input);

// The same on a run context the caller made (tests make a fresh one).
int run_program(RunContext& ctx, const std::vector<std::string>& args);

// The configuration file used without --cfg: "vexmoor/configuration" when the
// program's base name (upper-cased, cut at its last ".") contains "VEXMOOR",
// else "no configuration file specified".
std::string default_configuration_file(const std::string& program_path);

}  // namespace vexmoor
