// A whole campaign converted the way a user runs the program: the program
// itself started in a generated Target folder with no names on the command
// line and the answers on its standard input (its output to /dev/null), so
// the batch steps run and the saved game and the world map walk the whole
// campaign. Two directions: a BG1-like Source into a BG2-like Target, and a
// BG2-like Source into an IWD2-like Target; each the small sample or about
// BG1's size (20 000 index entries, 60 000 strings, thousands of areas,
// creatures and items).
//
// The floor is the atomic file floor (bench/file_floor.h): reading the
// Source's archives, index and string tables, and writing the files the run
// wrote (every file of both games that is new or changed after it), with the
// same sizes, each written whole under no name and linked in. Run and floor
// are alternated in pairs, each pair on a freshly generated copy of the
// games, each run and floor a process of its own, started and measured by a
// small launcher (bench/measured_run.h) so that the peak is the program's.
//
// Counters: `x_floor_wall` the run's wall time over the floor's, `x_floor_cpu`
// the same in CPU time; `run_wall_s`, `run_user_s`, `run_sys_s` and the
// floor's;
// `peak_rss_MB` the run's peak resident memory beside `tables_MB` (the two
// string tables and the two indexes after the run) and `peak_bound_MB`
// (twice the tables plus 32 MiB); `written_files`, `written_MB`; and, when
// strace is installed, the system calls of one more run and one more floor
// under `strace -f -c`: `calls_per_file` and `floor_calls_per_file` (all
// calls over the files written) and `calls_beyond_floor` (their difference).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <stdexcept>
#include <utility>
#include <vector>

#include "file_floor.h"
#include "support/campaign.h"
#include "support/sample_installation.h"
#include "support/test_env.h"

namespace vexmoor {
namespace {

namespace fs = std::filesystem;
using namespace vexmoor::testing;

constexpr const char* kStrace = "/usr/bin/strace";

struct Cost {
  double wall_seconds = 0;
  double user_seconds = 0;
  double system_seconds = 0;
  long peak_rss_kb = 0;
  double cpu() const { return user_seconds + system_seconds; }
};

std::string self_folder() { return fs::read_symlink("/proc/self/exe").parent_path().string(); }

// Runs `argv` in `directory` with `input` as its standard input and its
// output thrown away; its exit status must be 0.
Cost run_process(const std::vector<std::string>& argv, const std::string& directory,
                 const std::string& input_file) {
  std::vector<char*> words;
  std::vector<std::string> copy = argv;
  for (std::string& word : copy) words.push_back(word.data());
  words.push_back(nullptr);
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    int in = ::open(input_file.c_str(), O_RDONLY);
    int out = ::open("/dev/null", O_WRONLY);
    if (in < 0 || out < 0 || ::chdir(directory.c_str()) != 0) _exit(126);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(out, 2);
    ::execv(words[0], words.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) throw std::runtime_error("wait4 failed");
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error(argv[0] + " failed with status " +
                             std::to_string(WEXITSTATUS(status)));
  auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return {wall, seconds(usage.ru_utime), seconds(usage.ru_stime), usage.ru_maxrss};
}

// The same through `vexmoor_bench --measured`, so that the peak is the
// program's own and not this process's (see measured_run.h).
Cost run_measured(const std::vector<std::string>& argv, const std::string& directory,
                  const std::string& input_file, const std::string& report) {
  std::vector<std::string> launched = {self_folder() + "/vexmoor_bench", "--measured",
                                       fs::absolute(report).string()};
  launched.insert(launched.end(), argv.begin(), argv.end());
  run_process(launched, directory, input_file);
  std::ifstream in(report);
  Cost cost;
  int status = -1;
  if (!(in >> cost.wall_seconds >> cost.user_seconds >> cost.system_seconds >>
        cost.peak_rss_kb >> status) ||
      status != 0)
    throw std::runtime_error(argv[0] + " failed with status " + std::to_string(status));
  return cost;
}

// The same under strace -f -c: the number of system calls it made.
double count_calls(const std::vector<std::string>& argv, const std::string& directory,
                   const std::string& input_file, const std::string& report) {
  std::vector<std::string> traced = {kStrace, "-f", "-c", "-o", report};
  traced.insert(traced.end(), argv.begin(), argv.end());
  run_process(traced, directory, input_file);
  std::ifstream in(report);
  std::string line, last;
  while (std::getline(in, line))
    if (line.find(" total") != std::string::npos) last = line;
  // "100.00    0.1234     1      66919        88 total": the calls column.
  std::istringstream words(last);
  std::string percent, seconds, usecs;
  double calls = 0;
  words >> percent >> seconds >> usecs >> calls;
  return calls;
}

struct Stamp {
  uint64_t size;
  int64_t mtime_ns;
};
using Snapshot = std::map<std::string, Stamp>;

Snapshot snapshot(const std::vector<std::string>& folders) {
  Snapshot files;
  for (const std::string& folder : folders)
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      if (!entry.is_regular_file()) continue;
      struct stat info;
      if (::stat(entry.path().c_str(), &info) != 0) continue;
      files[entry.path().string()] = {static_cast<uint64_t>(info.st_size),
                                      int64_t{info.st_mtim.tv_sec} * 1'000'000'000 +
                                          info.st_mtim.tv_nsec};
    }
  return files;
}

struct Pair {
  SampleInstallation sample;
  std::string answers;
};

// Generated in a child process: a process keeps the peak memory of the image
// it was forked from, so the benchmark's own stays small.
Pair generate(const std::string& root, int shape_kind) {
  const bool sized = shape_kind % 2 == 1;
  const bool iwd2 = shape_kind >= 2;
  const CampaignShape shape = sized ? bg1_sized_campaign() : CampaignShape{};
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    int status = 0;
    try {
      if (iwd2)
        write_iwd2_sample_installation(root, shape);
      else
        write_sample_installation(root, shape);
    } catch (const std::exception& error) {
      std::fprintf(stderr, "campaign bench: %s\n", error.what());
      status = 1;
    }
    _exit(status);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error("generating the campaign failed");
  const std::string absolute = fs::absolute(root).string();
  Pair pair;
  pair.sample = iwd2 ? SampleInstallation{absolute + "/soa", absolute + "/iwd2"}
                     : SampleInstallation{absolute + "/bg1", absolute + "/bg2"};
  pair.answers = root + "/answers";
  std::ofstream(pair.answers) << (iwd2 ? "D\nN\n" : "K\nN\n");
  return pair;
}

bench::FloorPlan floor_plan(const Pair& pair, const Snapshot& before, const Snapshot& after,
                            const std::string& out) {
  bench::FloorPlan plan;
  for (const auto& entry : fs::recursive_directory_iterator(pair.sample.source)) {
    std::string ext = entry.path().extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), ::tolower);
    if (entry.is_regular_file() && (ext == ".bif" || ext == ".key" || ext == ".tlk"))
      plan.reads.push_back(entry.path().string());
  }
  const std::string root = fs::path(pair.sample.target).parent_path().string();
  for (const auto& [path, stamp] : after) {
    auto old = before.find(path);
    if (old != before.end() && old->second.size == stamp.size &&
        old->second.mtime_ns == stamp.mtime_ns)
      continue;
    plan.writes.push_back({stamp.size, out + "/" + fs::relative(path, root).string()});
  }
  return plan;
}

double megabytes(uint64_t bytes) { return bytes / 1048576.0; }

double median(std::vector<double> values) {
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2),
                   values.end());
  return values[values.size() / 2];
}

void BM_CampaignConversion(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(0));
  const std::string program = self_folder() + "/vexmoor";
  const std::string floor_command = self_folder() + "/vexmoor_bench";
  const bool strace = ::access(kStrace, X_OK) == 0;
  std::vector<double> wall_ratios, cpu_ratios;
  bool counted_calls = false;
  for (auto _ : state) {
    TempDir dir;
    // The run on one copy, its floor planned from what it wrote.
    Pair run_pair = generate(dir / "run", kind);
    std::vector<std::string> games = {run_pair.sample.source, run_pair.sample.target};
    Snapshot before = snapshot(games);
    Cost run = run_measured({program}, run_pair.sample.target, run_pair.answers, dir / "cost");
    Snapshot after = snapshot(games);
    const std::string floor_out = dir / "floor";
    bench::FloorPlan plan = floor_plan(run_pair, before, after, floor_out);
    bench::make_floor_folders(plan);
    const std::string plan_file = dir / "plan";
    bench::save_floor_plan(plan, plan_file);
    Cost floor = run_measured({floor_command, "--file-floor", plan_file}, dir.path(), "/dev/null",
                              dir / "cost");

    uint64_t written = 0;
    for (const bench::FloorFile& file : plan.writes) written += file.size;
    uint64_t tables = 0;
    for (const std::string& game : games)
      for (const char* name : {"/dialog.tlk", "/dialogf.tlk", "/chitin.key"})
        if (fs::exists(game + name)) tables += fs::file_size(game + name);
    const double files = static_cast<double>(plan.writes.size());

    if (strace && !std::exchange(counted_calls, true)) {
      Pair counted = generate(dir / "counted", kind);
      double calls = count_calls({program}, counted.sample.target, counted.answers, dir / "calls");
      fs::remove_all(floor_out);
      bench::make_floor_folders(plan);
      double floor_calls = count_calls({floor_command, "--file-floor", plan_file}, dir.path(),
                                       "/dev/null", dir / "floor_calls");
      state.counters["calls_per_file"] = calls / files;
      state.counters["floor_calls_per_file"] = floor_calls / files;
      state.counters["calls_beyond_floor"] = (calls - floor_calls) / files;
    }

    state.SetIterationTime(run.wall_seconds);
    wall_ratios.push_back(run.wall_seconds / floor.wall_seconds);
    cpu_ratios.push_back(run.cpu() / floor.cpu());
    state.counters["x_floor_wall"] = median(wall_ratios);
    state.counters["x_floor_cpu"] = median(cpu_ratios);
    state.counters["x_floor_wall_max"] = *std::max_element(wall_ratios.begin(), wall_ratios.end());
    state.counters["run_wall_s"] = run.wall_seconds;
    state.counters["run_user_s"] = run.user_seconds;
    state.counters["run_sys_s"] = run.system_seconds;
    state.counters["floor_wall_s"] = floor.wall_seconds;
    state.counters["floor_user_s"] = floor.user_seconds;
    state.counters["floor_sys_s"] = floor.system_seconds;
    state.counters["peak_rss_MB"] = run.peak_rss_kb / 1024.0;
    // What a process started the same way peaks at before it does anything.
    state.counters["start_rss_MB"] =
        run_measured({"/bin/true"}, dir.path(), "/dev/null", dir / "cost").peak_rss_kb / 1024.0;
    state.counters["tables_MB"] = megabytes(tables);
    state.counters["peak_bound_MB"] = 2 * megabytes(tables) + 32;
    state.counters["written_MB"] = megabytes(written);
    state.counters["written_files"] = files;
  }
}

// 0: the small BG1-to-BG2 sample, 1: BG1-sized; 2 and 3 the same from BG2 to
// IWD2. Five pairs each: the ratios are their medians (`x_floor_wall_max` the
// worst pair's), the other counters the last pair's.
BENCHMARK(BM_CampaignConversion)
    ->DenseRange(0, 3)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace
}  // namespace vexmoor
