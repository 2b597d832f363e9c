// Item conversion at campaign scale: 3 000 generated items (two abilities,
// four effects, a name and a description each) converted BG1 to BG2 (patched
// in place) and BG2 to IWD2 (read, adapted, described, written as ITM V2.0),
// each run on a fresh run over the same installations. The floor loads and
// saves the same items unchanged through the same services ("copying their
// bytes"); the counter `x_floor` is each conversion's CPU time over the
// floor's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <memory>
#include <sstream>

#include "driver/run_context.h"
#include "gamefiles/game.h"
#include "rules/naming.h"
#include "support/fixture_game.h"
#include "support/item_fixture.h"
#include "support/test_env.h"

namespace vexmoor {
namespace {

using namespace vexmoor::testing;

constexpr int kItems = 3000;

std::string item_name(int i) { return "IT" + std::to_string(i); }

struct Installations {
  TempDir dir;

  Installations() {
    FixtureGame source, target;
    source.add_override("SRCOP.IDS", "IDS V1.0\n12 Damage\n0 Bonus_to_AC\n44 Strength_bonus\n");
    target.add_override("TARGOP.IDS", "IDS V1.0\n12 Damage\n0 Bonus_to_AC\n44 Strength_bonus\n");
    target.add_override("TARGCAT.IDS", "IDS V1.0\n20 Long_sword\n");
    target.add_override("TARGNAME.IDS", "IDS V1.0\n20 Long_Sword\n");
    source.add_string("<NO TEXT>");
    for (int i = 0; i < kItems; ++i) {
      FixtureItem item;
      item.category = 20;
      item.unidentified_name = source.add_string("Sword " + std::to_string(i % 300));
      item.identified_name = item.unidentified_name;
      item.identified_description =
          source.add_string("A blade.\n\nSTATISTICS:\n\nDamage 1d" + std::to_string(i % 12));
      item.icon = "ISW" + std::to_string(i % 50);
      item.weight = static_cast<uint32_t>(i % 20);
      FixtureEffect strength;
      strength.opcode = 44;
      strength.parameter1 = 1;
      item.equipping_effects = {strength};
      FixtureAbility slash;
      slash.type = 1;
      slash.dice_count = 1;
      slash.dice_sides = 8;
      slash.damage_type = 3;
      FixtureEffect burn;
      burn.opcode = 12;
      burn.parameter1 = i % 7;
      slash.effects = {burn, strength};
      FixtureAbility thrust = slash;
      thrust.effects = {burn};
      item.abilities = {slash, thrust};
      source.add_biff_file("data\\Items.bif", item_name(i), "ITM", item.bytes());
    }
    source.write(dir / "src");
    target.write(dir / "tgt");
  }
};

Installations& installations() {
  static Installations shared;
  return shared;
}

struct BenchRun {
  std::ostringstream console, errors;
  std::istringstream input;
  RunContext ctx{console, errors, input};

  BenchRun(GameVariant source_variant, GameVariant target_variant) {
    Installations& in = installations();
    ctx.common.out.set_error_directory(in.dir / "errors");
    ctx.games.source = load_game(ctx.common, {in.dir / "src"});
    ctx.games.target = load_game(ctx.common, {in.dir / "tgt"});
    ctx.config.source_directory = in.dir / "src";
    ctx.config.target_directory = in.dir / "tgt";
    ctx.config.source_variant = source_variant;
    ctx.config.target_variant = target_variant;
    ctx.new_strings.set_next_new_strref(static_cast<int32_t>(ctx.games.target.dialog.size()));
  }
};

void copy_items(BenchRun& run) {
  RulesContext rules = run.ctx.rules_context();
  for (int i = 0; i < kItems; ++i) {
    Bytes bytes = load_source_resource(rules, item_name(i), "ITM");
    save_target_resource(rules, "_" + item_name(i), "ITM", bytes);
  }
}

void convert_items(BenchRun& run) {
  for (int i = 0; i < kItems; ++i) run.ctx.convert_resource(item_name(i), "ITM");
}

// Process CPU seconds: the machine's other load and the disk's waits stay
// out of the ratio.
double seconds_of(const std::function<void()>& action) {
  std::clock_t start = std::clock();
  action();
  return static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
}

// One pass of `work` per iteration on a fresh run; the floor is the best of
// three passes on the same kind of run (the disk makes single passes noisy).
void run_items(benchmark::State& state, GameVariant source, GameVariant target,
               void (*work)(BenchRun&)) {
  double floor = 1e9;
  for (int pass = 0; pass < 3; ++pass) {
    BenchRun run(source, target);
    floor = std::min(floor, seconds_of([&] { copy_items(run); }));
  }
  double total = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto run = std::make_unique<BenchRun>(source, target);
    state.ResumeTiming();
    total += seconds_of([&] { work(*run); });
    state.PauseTiming();
    run.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kItems);
  state.counters["x_floor"] = total / static_cast<double>(state.iterations()) / floor;
}

void BM_FloorCopyItems(benchmark::State& state) {
  run_items(state, GameVariant::BG1, GameVariant::BG2, copy_items);
}
BENCHMARK(BM_FloorCopyItems)->Unit(benchmark::kMillisecond);

void BM_ConvertItemsBg1ToBg2(benchmark::State& state) {
  run_items(state, GameVariant::BG1, GameVariant::BG2, convert_items);
}
BENCHMARK(BM_ConvertItemsBg1ToBg2)->Unit(benchmark::kMillisecond);

void BM_ConvertItemsBg2ToIwd2(benchmark::State& state) {
  run_items(state, GameVariant::BG2, GameVariant::IWD2, convert_items);
}
BENCHMARK(BM_ConvertItemsBg2ToIwd2)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vexmoor
