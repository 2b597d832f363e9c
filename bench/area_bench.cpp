// Area conversion against copying the area's bytes.
//
// A BG1 area of 2 000 entries in each of its nine tables (about 2.8 MB) is
// generated once, with references drawn from pools of 100 names per type
// and 100 strings. Creatures, items, scripts and dialogues are converted by
// no-op converters, so the measurement is the area converter itself: the
// section checks, one dispatcher question per field (answered from the memo
// after the first round), the string look-ups, the actor report and the
// save. The floor loads the same area through the same loader and writes
// it unchanged into the Target override; "x_floor" is the ratio of the two.
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>

#include "common/format.h"
#include "convert/area.h"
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

struct Inputs {
  TempDir dir;
  std::ofstream discard{"/dev/null"};
  std::ostringstream errors;
  std::istringstream input;
  RunContext ctx{discard, errors, input};
  ConvertContext convert{ctx.rules_context(), ctx.config.convert, ctx.random};
  size_t area_size = 0;

  Inputs() {
    FixtureGame source, target;
    source.add_string("none");
    std::vector<int32_t> strrefs;
    for (int i = 0; i < kPool; ++i) strrefs.push_back(source.add_string(format("Text %d", i)));
    Bytes area = generated_area(strrefs);
    area_size = area.size();
    source.add_biff_file("data\\AREA.bif", "AR2600", "ARE", area);
    source.add_biff_file("data\\AREA.bif", "AR2600", "WED", Bytes(0x34, '\0').replace(0, 8, "WED V1.3"));
    ctx.common.out.set_error_directory(dir / "errors");
    ctx.games.source = load_game(ctx.common, {source.write(dir / "bg1")});
    ctx.games.target = load_game(ctx.common, {target.write(dir / "bg2")});
    ctx.new_strings.set_next_new_strref(static_cast<int32_t>(ctx.games.target.dialog.size()));
    for (const char* key : {"CRE/BG1", "ITM/BG1", "BCS", "DLG"})
      ctx.dispatcher.set_converter(key, [](ConvertContext&, const std::string&, const std::string&) {});
  }
};

Inputs& inputs() {
  static Inputs generated;
  return generated;
}

void copy_area(Inputs& in) {
  RulesContext rules = in.ctx.rules_context();
  Bytes bytes = load_source_resource(rules, "AR2600", "ARE");
  save_target_resource(rules, "COPY", "ARE", bytes);
}

void BM_Area_CopyFloor(benchmark::State& state) {
  Inputs& in = inputs();
  for (auto _ : state) copy_area(in);
  state.SetBytesProcessed(static_cast<int64_t>(in.area_size) * state.iterations());
}

void BM_Area_Convert(benchmark::State& state) {
  Inputs& in = inputs();
  convert_area(in.convert, "FW2600", "AR2600");  // the first round fills the memo
  // The floor, measured alongside, so the ratio is printed with the times.
  constexpr int kFloorRounds = 5;
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kFloorRounds; ++i) copy_area(in);
  double floor = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                 kFloorRounds;
  double converting = 0;
  for (auto _ : state) {
    auto round = std::chrono::steady_clock::now();
    convert_area(in.convert, "FW2600", "AR2600");
    converting += std::chrono::duration<double>(std::chrono::steady_clock::now() - round).count();
  }
  state.SetBytesProcessed(static_cast<int64_t>(in.area_size) * state.iterations());
  state.counters["x_floor"] = converting / static_cast<double>(state.iterations()) / floor;
}

BENCHMARK(BM_Area_CopyFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Area_Convert)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vexmoor
