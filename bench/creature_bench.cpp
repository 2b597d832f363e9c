// Creature conversion against its physical floor.
//
// A few thousand generated creatures of each Source engine are written once
// into fixture installations: BG1 creatures for the BG1-to-BG2 patcher and
// BG2 creatures (multi-class casters with memorised spells, fighters with and
// without weapons, wild colours) for the rebuild as IWD2 creatures. Each
// measured batch converts every creature once; its floor reads the same
// Source files and writes the same number of bytes to the Target override,
// which is what a conversion that changed nothing would cost. The counters
// "x_floor" (wall clock) and "cpu_x_floor" (processor time, steadier on a
// busy machine) are the ratio of a batch to its floor, which runs first.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>

#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "common/files.h"
#include "convert/creature/creature_converters.h"
#include "driver/run_context.h"
#include "gamefiles/game.h"
#include "support/creature_fixture.h"
#include "support/fixture_game.h"
#include "support/test_env.h"

namespace vexmoor {
namespace {

using namespace vexmoor::testing;

// Names have to stay within the engine's eight characters: the last creature, i = 2999, is
// "CR12999", and its target name "_CR12999" uses all eight.
constexpr int kCreatures = 3000;

// Progress lines are not what is measured.
class NullBuffer : public std::streambuf {
 protected:
  // The buffer sets no put area, so single characters arrive here. Returning the character reports
  // success; an end-of-file result would put the stream in a failed state.
  int overflow(int c) override { return c; }
  // Claims that all n characters were written, for the same reason.
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// The offset of 10000 gives every name five digits, so all names have the same length.
std::string creature_name(int i) { return "CR" + std::to_string(10000 + i); }

// The remainders make creatures share references, as a real game's do: 50 portrait pairs, 40
// scripts and 90 dialogues serve all 3000. Only the number at 0x14 and the "KILLED_" text are
// unique to each creature.
Bytes bg1_creature(int i) {
  BgCreature cre;
  cre.set_u32(0x14, static_cast<uint32_t>(i))
      .set_u16(0x28, i % 7 == 0 ? 0x7101 : 0x6000)
      .set_text(0x34, "PORT" + std::to_string(i % 50) + "S")
      .set_text(0x3C, "PORT" + std::to_string(i % 50) + "L")
      .set_text(0x248, "SCR" + std::to_string(i % 40))
      .set_text(0x268, "WTASIGHT")
      .set_text(0x280, "KILLED_" + std::to_string(i))
      .set_text(0x2CC, "DLG" + std::to_string(i % 90))
      .item("SW1H0" + std::to_string(i % 9), 9)
      .item("LEAT0" + std::to_string(i % 5), 1)
      .item("POTN0" + std::to_string(i % 8), 18);
  // Fills 100 four-byte slots, from 0xA4 up to but not including 0x234, with all bits set.
  for (size_t slot = 0; slot < 100; ++slot) cre.set_u32(0xA4 + 4 * slot, 0xFFFFFFFF);
  return cre.bytes();
}

// Mixes cases by remainders. For i = 9 the class is kClasses[1] = 2, the bytes at 0x234 and 0x235
// are both 10, the byte at 0x272 is 4, and the weapon is SW1H00.
Bytes bg2_creature(int i) {
  static const int kClasses[] = {1, 2, 3, 4, 7, 14, 17, 12};  // mage ... ranger
  BgCreature cre;
  cre.set_u8(0x273, static_cast<uint32_t>(kClasses[i % 8])).set_u8(0x234, 1 + i % 15)
      .set_u8(0x235, 1 + i % 13).set_u8(0x272, i % 3 == 0 ? 4 : 1).set_u8(0x271, 1)
      .set_u16(0x28, 0x6000).set_u16(0x24, 40).set_u16(0x26, 40).set_u32(0x14, 100u * i)
      .set_u8(0x2C, 200).set_u8(0x2F, 150).set_u8(0x32, 130).set_u8(0x238, 8 + i % 11)
      .set_u8(0x23C, 9 + i % 9).set_text(0x280, "KILLED_" + std::to_string(i))
      .set_text(0x268, "WTASIGHT").set_text(0x2CC, "DLG" + std::to_string(i % 90))
      .memorize("SPWI101").memorize("SPWI101").memorize("SPPR101").memorize("SPWI201");
  // Class and weapon are tied, since both follow from i: classes 2, 4, 14 and 12 sit at odd
  // indexes and get a weapon, while 1, 3, 7 and 17 get none.
  if (i % 2) cre.item("SW1H0" + std::to_string(i % 9), 9);
  cre.item("LEAT0" + std::to_string(i % 5), 1);
  return cre.bytes();
}

struct Installation {
  // Builds both games on disk, loads them into the run and fills in by hand the rules a conversion
  // draws on. Everything must be added to the fixtures before write() is called, because load_game
  // reads what was written.
  explicit Installation(GameVariant source_variant, GameVariant target_variant)
      : console(&null), errors(&null), run(console, errors, input) {
    FixtureGame source, target;
    source.add_string("<none>");
    target.add_string("<none>");
    bool to_iwd2 = target_variant == GameVariant::IWD2;
    if (to_iwd2) {
      add_bg2_creature_tables(source);
      add_iwd2_creature_tables(target);
    }
    for (int i = 0; i < kCreatures; ++i)
      source.add_override(creature_name(i) + ".CRE", to_iwd2 ? bg2_creature(i) : bg1_creature(i));
    run.common.out.set_error_directory(dir / "errors");
    run.games.source = load_game(run.common, {source.write(dir / "source")});
    run.games.target = load_game(run.common, {target.write(dir / "target")});
    run.config.source_directory = dir / "source";
    run.config.target_directory = dir / "target";
    // No override file is added to the target fixture, so the folder that the batches write into
    // is created here.
    make_directories(dir / "target/override");
    run.config.source_variant = source_variant;
    run.config.target_variant = target_variant;
    // New strings are numbered from the end of the target's string table, so they don't collide
    // with existing entries.
    run.new_strings.set_next_new_strref(static_cast<int32_t>(run.games.target.dialog.size()));
    // References to other resources end in these empty converters, which keeps their conversion
    // out of the measurement. Both item keys are set because this constructor serves both
    // directions.
    auto nothing = [](ConvertContext&, const std::string&, const std::string&) {};
    for (const char* key : {"ITM/BG1", "ITM/BG2", "SPL", "BCS", "DLG"})
      run.dispatcher.set_converter(key, nothing);
    RuleState& rules = run.rules;
    // Covers each spell the generated creatures memorise as well as those in the random lists
    // below.
    for (const char* spell : {"SPWI101", "SPWI112", "SPWI201", "SPWI205", "SPPR101", "SPPR201"})
      rules.rule_table.add_rule(spell, "listspll", "3");
    // Levels 1 to 9 are filled and index 0 is left alone. Odd levels offer SPWI112, even ones
    // SPWI205.
    for (size_t level = 1; level < 10; ++level)
      rules.random_memorize[level] = {level % 2 ? "SPWI112" : "SPWI205", "SPPR201"};
    rules.random_skin = {1, 2, 3};
    rules.random_hair = {4, 5, 6};
    // The three tiers get identical candidates, so the choice of tier doesn't change which items
    // are available.
    for (size_t tier = 0; tier < 3; ++tier) {
      rules.random_bow[tier] = {"BOW01", "BOW02"};
      rules.random_arrow[tier] = {"AROW01"};
      rules.random_sling[tier] = {"SLNG01"};
      rules.random_bullet[tier] = {"BULL01"};
      rules.random_xbow[tier] = {"XBOW01"};
      rules.random_bolt[tier] = {"BOLT01"};
      rules.random_melee[tier] = {"SW1H01", "AX1H01", "BLUN01"};
    }
    // The two lists run in parallel: index i names the same creature in both.
    for (int i = 0; i < kCreatures; ++i) {
      names.push_back(creature_name(i));
      target_names.push_back("_" + creature_name(i));
    }
  }

  // Declaration order matters: the streams need the buffer, and the run needs the streams. On
  // destruction the run goes first, before the folder and the streams.
  NullBuffer null;
  std::ostream console;
  std::ostream errors;
  std::istringstream input;
  TempDir dir;
  RunContext run;
  std::vector<std::string> names, target_names;
};

// Built on the first call and kept, so repeated calls by the benchmark library reuse it, and a
// pair of benchmarks that is filtered out never generates its games.
Installation& bg1_installation() {
  static Installation installation(GameVariant::BG1, GameVariant::BG2);
  return installation;
}
Installation& bg2_installation() {
  static Installation installation(GameVariant::BG2, GameVariant::IWD2);
  return installation;
}

// Wall and processor seconds per creature of a floor batch.
struct Floor {
  // Zero means that no floor has been measured yet.
  double wall = 0;
  double cpu = 0;
};
// These outlive a single benchmark function, which is how a floor reaches the conversion that runs
// after it. Each floor call overwrites the last.
Floor bg1_floor, bg2_floor;

// Shared by floors and conversions, so both carry the same loop and timing overhead. A floor
// stores its cost per creature; a conversion divides its own by the stored one.
template <class Convert>
void convert_batch(benchmark::State& state, Installation& inst, Convert&& convert,
                   Floor& floor, bool is_floor) {
  ConvertContext ctx{inst.run.rules_context(), inst.run.config.convert, inst.run.random};
  auto start = std::chrono::steady_clock::now();
  std::clock_t cpu_start = std::clock();
  for (auto _ : state) {
    for (size_t i = 0; i < inst.names.size(); ++i)
      convert(ctx, inst.target_names[i], inst.names[i]);
  }
  // One iteration is a whole batch, so 2 iterations make 6000 creatures; 0.6 s for them would be
  // 100 us each.
  double creatures =
      static_cast<double>(state.iterations()) * static_cast<double>(inst.names.size());
  double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / creatures;
  double cpu = static_cast<double>(std::clock() - cpu_start) / CLOCKS_PER_SEC / creatures;
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(inst.names.size()));
  state.counters["us_per_creature"] = wall * 1e6;
  state.counters["cpu_us_per_creature"] = cpu * 1e6;
  if (is_floor) {
    floor = {wall, cpu};
  } else if (floor.wall > 0 && floor.cpu > 0) {
    // With a floor of 100 us, a conversion at 150 us reports 1.5. Without a floor, as when a
    // filter skips it, the ratios are left out.
    state.counters["x_floor"] = wall / floor.wall;
    state.counters["cpu_x_floor"] = cpu / floor.cpu;
  }
}

// The creature must already have been converted, as this measures the file in the target override.
size_t written_size(Installation& inst, const std::string& target_name) {
  return static_cast<size_t>(file_size(inst.run.config.target_directory + "/override/" +
                                       target_name + ".CRE"));
}

// The floor: each creature read and written at the size of a converted one.
void copy_batch(benchmark::State& state, Installation& inst, size_t size, Floor& floor) {
  std::string source_override = inst.run.config.source_directory + "/override/";
  std::string target_override = inst.run.config.target_directory + "/override/";
  convert_batch(
      state, inst,
      [&](ConvertContext&, const std::string& target_name, const std::string& name) {
        Bytes bytes = load_file(inst.run.common.out, source_override + name + ".CRE");
        // Pads with zeros or cuts off the end, so the read keeps the source's size while the write
        // has the converted size.
        bytes.resize(size, '\0');
        write_file(target_override + target_name + ".CRE", bytes);
      },
      floor, true);
}

void BM_Bg1Creatures_CopyFloor(benchmark::State& state) {
  // Takes the size of generated creature 0 without converting it; all BG1 creatures here carry the
  // same three kinds of item.
  copy_batch(state, bg1_installation(), bg1_creature(0).size(), bg1_floor);
}

void BM_Bg1Creatures_ToBg2(benchmark::State& state) {
  convert_batch(state, bg1_installation(), convert_creature_from_bg1, bg1_floor,
                false);
}

void BM_Bg2Creatures_CopyFloor(benchmark::State& state) {
  Installation& inst = bg2_installation();
  // The size of a converted creature: convert one first.
  ConvertContext ctx{inst.run.rules_context(), inst.run.config.convert, inst.run.random};
  convert_creature_from_bg2(ctx, inst.target_names[0], inst.names[0]);
  // Creature 0's converted size stands for the whole batch. Its conversion happens before the
  // clocks start, so it isn't counted in the floor.
  copy_batch(state, inst, written_size(inst, inst.target_names[0]), bg2_floor);
}

void BM_Bg2Creatures_ToIwd2(benchmark::State& state) {
  convert_batch(state, bg2_installation(), convert_creature_from_bg2, bg2_floor,
                false);
}

// Registration order is the default running order, so each floor must stay ahead of its
// conversion.
BENCHMARK(BM_Bg1Creatures_CopyFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bg1Creatures_ToBg2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bg2Creatures_CopyFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bg2Creatures_ToIwd2)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vexmoor
