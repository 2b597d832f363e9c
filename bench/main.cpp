// The benchmark program's main. `vexmoor_bench --file-floor PLAN` runs the
// campaign benchmark's atomic file floor as a process of its own, so that
// its system calls are counted as the program's are; `--measured` runs a
// program and reports its costs (see measured_run.h); anything else runs
// the benchmarks.
#include <benchmark/benchmark.h>

#include <cstring>

#include "file_floor.h"
#include "measured_run.h"

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--file-floor") == 0)
    return vexmoor::bench::run_file_floor(argv[2]);
  if (argc >= 4 && std::strcmp(argv[1], "--measured") == 0)
    return vexmoor::bench::run_measured(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
