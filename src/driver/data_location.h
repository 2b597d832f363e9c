// Where the program's data sets are: next to its own file ("data/" beside
// the program, as in a build folder), or under the install prefix
// ("../share/vexmoor/data" from the program, or the prefix it was built
// for). A folder counts when it holds both data sets.
#pragma once

#include <string>
#include <vector>

namespace vexmoor {

// The running program's own file, as the system names it; `fallback`
// (the first command-line word) when the system does not say.
std::string program_file(const std::string& fallback);

// The first folder of `data_folder_candidates` that holds the data sets,
// or "" when none does.
std::string find_data_folder(const std::string& program);
std::vector<std::string> data_folder_candidates(const std::string& program);

}  // namespace vexmoor
