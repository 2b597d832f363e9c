// The program's entry point behind main.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace vexmoor {

// Runs the whole program and returns the exit status.
int run_vexmoor(const std::vector<std::string>& args, std::ostream& console,
                std::ostream& error_output, std::istream& input);

}  // namespace vexmoor
