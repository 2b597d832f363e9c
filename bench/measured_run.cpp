/*
 * Times one child from before its fork until wait4 returns, and takes CPU times and peak memory
 * from that same call.
 */
#include "measured_run.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

namespace vexmoor::bench {

int run_measured(int argc, char** argv) {
  if (argc < 4) return 2;
  const char* report = argv[2];
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid < 0) return 1;
  if (pid == 0) {
    ::execv(argv[3], argv + 3);
    // Reached only when execv fails; the report then shows status 127.
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return 1;
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  FILE* out = std::fopen(report, "w");
  if (out == nullptr) return 1;
  // A child killed by signal 9 is reported as 137 (128 + 9).
  std::fprintf(out, "%.6f %.6f %.6f %ld %d\n", wall, seconds(usage.ru_utime),
               seconds(usage.ru_stime), usage.ru_maxrss,
               WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
  // Buffered output may fail only here, on the flush.
  return std::fclose(out) == 0 ? 0 : 1;
}

}  // namespace vexmoor::bench
