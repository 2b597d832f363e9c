// The atomic file floor of the campaign benchmark: the least a conversion
// can do for its output. It reads the Source's archives, index and string
// tables whole and writes the same files with the same sizes as the run
// wrote, each written whole under no name and then linked in (O_TMPFILE), or
// through a temporary name renamed over the final one where the file system
// has no unnamed files.
//
// The plan is a text file: a line "read PATH" per file to read, a line
// "write SIZE PATH" per file to write (folders are made beforehand, outside
// the measured work).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vexmoor::bench {

struct FloorFile {
  uint64_t size;
  std::string path;
};

struct FloorPlan {
  std::vector<std::string> reads;
  std::vector<FloorFile> writes;
};

void save_floor_plan(const FloorPlan& plan, const std::string& file_name);
// Makes the folders the plan writes into.
void make_floor_folders(const FloorPlan& plan);
// Runs the plan; 0 on success.
int run_file_floor(const std::string& plan_file);

}  // namespace vexmoor::bench
