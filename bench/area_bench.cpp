// Area conversion against copying the area's bytes.
//
// A BG1 area of 2 000 entries in each of its nine tables (about 2.8 MB) is
// generated once, with references drawn from pools of 100 names per type
// and 100 strings. Creatures, items, scripts and dialogues are converted by
// no-op converters, so the measurement is the area converter itself: the
// section checks, one dispatcher question per field (each name converted on
// first use, then answered from the memo), the string look-ups, the actor
// report and the save. Each pass runs on a fresh run over the same
// installations. The floor loads the same area through the same loader and
// writes it unchanged into the Target override; the counter `x_floor` is
// the conversion's CPU time over the floor's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "common/format.h"
#include "convert/area/area.h"
#include "driver/run_context.h"
#include "rules/naming.h"
#include "support/area_fixture.h"
#include "support/fixture_game.h"
#include "support/test_env.h"

namespace vexmoor {
namespace {

using namespace vexmoor::testing;

constexpr int kEntries = 2000;
constexpr int kPool = 100;

std::string pooled(const char* prefix, int i) { return format("%s%03d", prefix, i % kPool); }

Bytes generated_area(const std::vector<int32_t>& strrefs) {
  auto strref = [&](int i) { return strrefs[static_cast<size_t>(i % kPool)]; };
  SectionedFile area = bg1_area("AR2600");
  std::vector<Record> actors, infos, spawns, containers, items, ambients, doors, animations,
      notes;
  for (int i = 0; i < kEntries; ++i) {
    Record actor = area_actor(format("Actor %d", i), pooled("CRE", i));
    actor.resref(0x48, pooled("DLG", i));
    for (int k = 0; k < 6; ++k) actor.resref(0x50 + 8 * k, pooled("BCS", i + k));
    actors.push_back(actor);
    infos.push_back(Record(196).i32(0x64, strref(i)).resref(0x7C, pooled("BCS", i)));
    spawns.push_back(area_spawn_point({pooled("SPN", i), pooled("SPN", i + 1)}));
    containers.push_back(Record(192).resref(0x48, pooled("BCS", i)).resref(0x78, pooled("ITM", i)));
    items.push_back(Record(20).resref(0, pooled("ITM", i)));
    ambients.push_back(area_ambient_sound(2, {pooled("WAV", i), pooled("WAV", i + 1)}));
    doors.push_back(Record(200).resref(0x58, pooled("WAV", i)).resref(0x78, pooled("ITM", i))
                        .i32(0x98, strref(i)).i32(0xB4, strref(i + 1)).resref(0xB8, pooled("DLG", i)));
    animations.push_back(Record(76).resref(0x28, pooled("BAM", i)));
    notes.push_back(Record(52).i32(0x04, strref(i)));
  }
  area.table(kAreaActors, actors).table(kAreaInfoPoints, infos).table(kAreaSpawnPoints, spawns);
  area.table(kAreaContainers, containers).table(kAreaItems, items);
  area.table(kAreaAmbientSounds, ambients).table(kAreaDoors, doors);
  area.table(kAreaAnimations, animations).table(kAreaNotes, notes);
  return area.bytes();
}

struct Installations {
  TempDir dir;
  size_t area_size = 0;

  Installations() {
    FixtureGame source, target;
    source.add_string("none");
    std::vector<int32_t> strrefs;
    for (int i = 0; i < kPool; ++i) strrefs.push_back(source.add_string(format("Text %d", i)));
    Bytes area = generated_area(strrefs);
    area_size = area.size();
    source.add_biff_file("data\\AREA.bif", "AR2600", "ARE", area);
    source.add_biff_file("data\\AREA.bif", "AR2600", "WED",
                         Bytes(0x34, '\0').replace(0, 8, "WED V1.3"));
    source.write(dir / "bg1");
    target.write(dir / "bg2");
  }
};

Installations& installations() {
  static Installations shared;
  return shared;
}

// A fresh run over the installations, with no-op converters for the types
// the area hands on.
struct BenchRun {
  std::ofstream discard{"/dev/null"};
  std::ostringstream errors;
  std::istringstream input;
  RunContext ctx{discard, errors, input};

  BenchRun() {
    Installations& in = installations();
    ctx.common.out.set_error_directory(in.dir / "errors");
    ctx.games.source = load_game(ctx.common, {in.dir / "bg1"});
    ctx.games.target = load_game(ctx.common, {in.dir / "bg2"});
    ctx.new_strings.set_next_new_strref(static_cast<int32_t>(ctx.games.target.dialog.size()));
    for (const char* key : {"CRE/BG1", "ITM/BG1", "BCS", "DLG"})
      ctx.dispatcher.set_converter(key, [](ConvertContext&, const std::string&, const std::string&) {});
  }
};

void copy_area(BenchRun& run) {
  RulesContext rules = run.ctx.rules_context();
  Bytes bytes = load_source_resource(rules, "AR2600", "ARE");
  save_target_resource(rules, "COPY", "ARE", bytes);
}

void convert(BenchRun& run) { run.ctx.convert_resource("AR2600", "ARE"); }

// Process CPU seconds: the machine's other load and the disk's waits stay
// out of the ratio.
double seconds_of(const std::function<void()>& action) {
  std::clock_t start = std::clock();
  action();
  return static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
}

// One pass of `work` per iteration on a fresh run; the floor is the best of
// three copies on the same kind of run.
void run_area(benchmark::State& state, void (*work)(BenchRun&)) {
  double floor = 1e9;
  for (int pass = 0; pass < 3; ++pass) {
    BenchRun run;
    floor = std::min(floor, seconds_of([&] { copy_area(run); }));
  }
  double total = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto run = std::make_unique<BenchRun>();
    state.ResumeTiming();
    total += seconds_of([&] { work(*run); });
    state.PauseTiming();
    run.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(installations().area_size) * state.iterations());
  state.counters["x_floor"] = total / static_cast<double>(state.iterations()) / floor;
}

void BM_FloorCopyArea(benchmark::State& state) { run_area(state, copy_area); }
BENCHMARK(BM_FloorCopyArea)->Unit(benchmark::kMillisecond);

void BM_ConvertArea(benchmark::State& state) { run_area(state, convert); }
BENCHMARK(BM_ConvertArea)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vexmoor
