// The benchmark program's main. `vexmoor_bench --file-floor PLAN` runs the
// campaign benchmark's atomic file floor as a process of its own, so that
// its system calls are counted as the program's are; anything else runs the
// benchmarks.
#include <benchmark/benchmark.h>

#include <cstring>

#include "file_floor.h"

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--file-floor") == 0)
    return vexmoor::bench::run_file_floor(argv[2]);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
