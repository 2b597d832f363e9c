// A program run measured from a small process of its own.
//
// Linux keeps the resident-memory peak of a process across exec, so a
// program forked from a large process (the benchmark, after generating and
// comparing campaigns) reports that process's size as its own peak.
// `vexmoor_bench --measured REPORT PROGRAM ARGS...` is started instead: a
// fresh image, small when it forks, that runs the program with its own
// working folder, input and output, waits for it and writes
// "WALL USER SYSTEM PEAK_KB STATUS" to REPORT.
#pragma once

namespace vexmoor::bench {

int run_measured(int argc, char** argv);

}  // namespace vexmoor::bench
