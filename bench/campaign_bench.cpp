// A whole campaign converted the way a user runs the program: a generated
// BG1-like Source (about BG1's size: 20 000 index entries, 60 000 strings,
// thousands of areas, creatures and items) and a BG2-like Target, the
// program started in the Target folder with no names on the command line,
// so the batch steps run and the saved game and the world map walk the
// whole campaign. The floor is the copy floor: reading every archive, the
// index and the string table of the Source and writing as many bytes as the
// run wrote (its override files, string table and index). A second floor
// writes those bytes into as many files as the run wrote, each through a
// temporary file and a rename like the program's saves: most of a run's
// time is the file system's work on thousands of files in one folder.
//
// Each of generation, conversion and floors runs in a child process, so the
// conversion's peak resident memory is its own. Counters: `x_floor` the
// conversion's CPU time over the floor's, `x_floor_wall` the same in wall
// time, `x_files_floor` the CPU time over the second floor's,
// `peak_rss_MB`, the sizes of the two string tables and the two indexes
// after the run (`tables_MB` their sum) and the Source's index entries.
// Argument 0 runs the small sample campaign, 1 the BG1-sized one.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>
#include <stdexcept>

#include "common/files.h"
#include "driver/main_driver.h"
#include "driver/run_context.h"
#include "support/campaign.h"
#include "support/sample_installation.h"
#include "support/test_env.h"

namespace vexmoor {
namespace {

namespace fs = std::filesystem;
using namespace vexmoor::testing;

struct ChildCost {
  double cpu_seconds;
  double wall_seconds;
  long peak_rss_kb;
};

// Runs `work` in a child process; its exit status must be 0.
ChildCost in_child(const std::function<int()>& work) {
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    int status = 1;
    try {
      status = work();
    } catch (const std::exception& error) {
      std::fprintf(stderr, "campaign bench: %s\n", error.what());
    }
    std::fflush(nullptr);
    _exit(status);
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) throw std::runtime_error("wait4 failed");
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error("child failed with status " + std::to_string(WEXITSTATUS(status)));
  auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return {seconds(usage.ru_utime) + seconds(usage.ru_stime), wall, usage.ru_maxrss};
}

uint64_t size_of(const std::string& path) {
  return fs::exists(path) ? static_cast<uint64_t>(fs::file_size(path)) : 0;
}

// The bytes of every file below `dir` that `keep` accepts.
uint64_t bytes_below(const std::string& dir, const std::function<bool(const fs::path&)>& keep) {
  uint64_t total = 0;
  for (const auto& entry : fs::recursive_directory_iterator(dir))
    if (entry.is_regular_file() && keep(entry.path())) total += entry.file_size();
  return total;
}

uint64_t files_below(const std::string& dir) {
  uint64_t count = 0;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) count += entry.is_regular_file();
  return count;
}

// A stream that drops what it is given: the run's console output is
// megabytes at this size, and the log file keeps it anyway.
class NullBuffer : public std::streambuf {
 protected:
  int overflow(int c) override { return c; }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

int convert_campaign(const SampleInstallation& sample) {
  NullBuffer sink;
  std::ostream console(&sink), errors(&sink);
  std::istringstream input("K\nN\n");
  RunContext ctx{console, errors, input};
  ScopedCwd cwd(sample.target);
  return run_program(ctx, {"vexmoor"});
}

// Reads the Source's archives, index and string table; writes `bytes`
// bytes into `out`: in 1 MB pieces (`files` 0), or spread over `files`
// files each replaced through a temporary file as the program writes its
// resources.
int copy_floor(const SampleInstallation& sample, uint64_t bytes, uint64_t files,
               const std::string& out) {
  uint64_t read = 0;
  for (const auto& entry : fs::recursive_directory_iterator(sample.source)) {
    std::string ext = entry.path().extension().string();
    if (entry.is_regular_file() && (ext == ".bif" || ext == ".key" || ext == ".tlk"))
      read += read_file(entry.path().string()).size();
  }
  benchmark::DoNotOptimize(read);
  fs::create_directories(out);
  if (files > 0) {
    const std::string piece(bytes / files + 1, 'x');
    for (uint64_t n = 0; n < files; ++n)
      write_file_replacing(out + "/copy" + std::to_string(n),
                           std::string_view(piece).substr(0, bytes / files), Durability::Unsynced);
    return 0;
  }
  const std::string piece(1 << 20, 'x');
  uint64_t left = bytes;
  for (int n = 0; left > 0; ++n) {
    uint64_t now = std::min<uint64_t>(left, piece.size());
    write_file(out + "/copy" + std::to_string(n), std::string_view(piece).substr(0, now));
    left -= now;
  }
  return 0;
}

void BM_CampaignConversion(benchmark::State& state) {
  const CampaignShape shape = state.range(0) == 1 ? bg1_sized_campaign() : CampaignShape{};
  for (auto _ : state) {
    TempDir dir;
    const std::string root = dir / "campaign";
    in_child([&] {
      write_sample_installation(root, shape);
      return 0;
    });
    SampleInstallation sample{root + "/bg1", root + "/bg2"};
    const uint64_t override_before =
        bytes_below(sample.target + "/override", [](auto&) { return true; });
    const uint64_t files_before = files_below(sample.target + "/override");
    const uint64_t source_tlk = size_of(sample.source + "/dialog.tlk");
    const uint64_t source_key = size_of(sample.source + "/chitin.key");

    // The child shares the parent's resident pages: nothing large is loaded
    // here before it runs.
    ChildCost run = in_child([&] { return convert_campaign(sample); });
    CapturedCommon common;
    const size_t entries = load_game(common.common, {sample.source}).key.resources.size();
    const uint64_t target_tlk = size_of(sample.target + "/dialog.tlk");
    const uint64_t target_key = size_of(sample.target + "/chitin.key");
    const uint64_t written = bytes_below(sample.target + "/override", [](auto&) { return true; }) -
                             override_before + target_tlk + target_key;
    const uint64_t files = files_below(sample.target + "/override") - files_before + 2;
    ChildCost floor = in_child([&] { return copy_floor(sample, written, 0, dir / "floor"); });
    ChildCost files_floor =
        in_child([&] { return copy_floor(sample, written, files, dir / "files_floor"); });

    state.SetIterationTime(run.wall_seconds);
    state.counters["x_floor"] = run.cpu_seconds / floor.cpu_seconds;
    state.counters["x_floor_wall"] = run.wall_seconds / floor.wall_seconds;
    state.counters["x_files_floor"] = run.cpu_seconds / files_floor.cpu_seconds;
    state.counters["run_cpu_s"] = run.cpu_seconds;
    state.counters["floor_cpu_s"] = floor.cpu_seconds;
    state.counters["peak_rss_MB"] = run.peak_rss_kb / 1024.0;
    state.counters["source_tlk_MB"] = source_tlk / 1048576.0;
    state.counters["target_tlk_MB"] = target_tlk / 1048576.0;
    state.counters["source_key_MB"] = source_key / 1048576.0;
    state.counters["target_key_MB"] = target_key / 1048576.0;
    state.counters["tables_MB"] = (source_tlk + target_tlk + source_key + target_key) / 1048576.0;
    state.counters["written_MB"] = written / 1048576.0;
    state.counters["written_files"] = static_cast<double>(files);
    state.counters["index_entries"] = static_cast<double>(entries);
  }
}

BENCHMARK(BM_CampaignConversion)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace
}  // namespace vexmoor
