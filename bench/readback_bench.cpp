// What the check of every converted resource costs: each resource a
// converter saves is first read back by the reader of its type. Per type, a
// batch of resources shaped like converted ones (a creature with items and
// spells, an item with two abilities and effects, a spell, a 30-block
// script, a 20-state dialogue, an area with 200 actors, whose read-back is
// the reader's section checks) is read back, against the floor of saving
// the same bytes into the Target override as the converters do; "x_floor"
// is the check's time over the save's.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>
#include <vector>

#include "common/format.h"
#include "convert/readback.h"
#include "dialogue/dialogue.h"
#include "driver/run_context.h"
#include "floor_ratio.h"
#include "gamefiles/game.h"
#include "rules/naming.h"
#include "support/area_fixture.h"
#include "support/creature_fixture.h"
#include "support/fixture_game.h"
#include "support/item_fixture.h"
#include "support/script_games.h"
#include "support/test_env.h"

namespace vexmoor {
namespace {

using namespace vexmoor::testing;

constexpr int kBatch = 200;

Bytes creature() {
  BgCreature c;
  for (int slot = 0; slot < 12; ++slot) c.item(format("ITEM%02d", slot), slot);
  for (int spell = 0; spell < 10; ++spell) c.memorize(format("SPWI%03d", 100 + spell));
  return c.bytes();
}

FixtureEffect effect(uint16_t opcode) {
  FixtureEffect e;
  e.opcode = opcode;
  e.resource = "SPWI101";
  return e;
}

Bytes item() {
  FixtureItem i;
  i.equipping_effects = {effect(44), effect(12)};
  FixtureAbility a;
  a.effects = {effect(12), effect(0)};
  i.abilities = {a, a};
  return i.bytes();
}

Bytes spell() {
  FixtureSpell s;
  s.casting_effects = {effect(12)};
  s.abilities = {{"ICON", {effect(12), effect(0)}}, {"ICON", {effect(12), effect(0)}}};
  return s.bytes();
}

Bytes script() {
  std::string baf;
  for (int i = 0; i < 30; ++i)
    baf += format(
        "IF\n  Global(\"V%d\",\"GLOBAL\",1)\n  See(NearestEnemyOf(Myself))\nTHEN\n"
        "  RESPONSE #100\n    SetGlobal(\"V%d\",\"GLOBAL\",2)\n    Attack(NearestEnemyOf(Myself))\n"
        "END\n\n",
        i, i);
  return compiled_source(baf);
}

Bytes dialogue() {
  Dialogue d;
  d.name = "TALK";
  for (int s = 0; s < 20; ++s) {
    DialogueState state;
    state.text = StrRef{s};
    state.trigger = format("Global(\"T%d\",\"GLOBAL\",0)", s);
    for (int t = 0; t < 3; ++t) {
      DialogueTransition tr;
      tr.text = StrRef{t};
      tr.trigger = "See(Myself)";
      tr.action = format("SetGlobal(\"T%d\",\"GLOBAL\",1)", s);
      tr.next = DialogueLink{"TALK", (s + 1) % 20};
      state.transitions.push_back(tr);
    }
    d.states.push_back(state);
  }
  CapturedCommon c;
  return marshal_dlg(c.common, d);
}

Bytes area() {
  SectionedFile a = bg1_area("AR2600");
  std::vector<Record> actors;
  for (int i = 0; i < 200; ++i) actors.push_back(area_actor(format("Actor %d", i), "CRE"));
  a.table(kAreaActors, actors);
  return a.bytes();
}

struct Target {
  TempDir dir;
  std::ostringstream console, errors;
  std::istringstream input;
  std::unique_ptr<RunContext> ctx;

  Target() {
    FixtureGame target;
    target.add_file("override/.keep", "");
    std::string path = target.write(dir / "bg2");
    ctx = std::make_unique<RunContext>(console, errors, input);
    ctx->common.out.open_log(dir / "log", {});
    ctx->common.out.set_quiet(true);
    ctx->games.target = load_game(ctx->common, {path});
  }
};

void read_back_against_save(benchmark::State& state, const char* type, const Bytes& bytes) {
  Target run;
  ConvertContext convert = run.ctx->convert_context();
  bench::against_floor(
      state,
      [&] {
        for (int i = 0; i < kBatch; ++i) read_back(convert, "R" + std::to_string(i), type, bytes);
      },
      [&] {
        for (int i = 0; i < kBatch; ++i)
          save_target_resource(convert.rules, "R" + std::to_string(i), type, bytes);
      });
  run.console.str("");
}

void BM_ReadBackCreature(benchmark::State& state) { read_back_against_save(state, "CRE", creature()); }
void BM_ReadBackItem(benchmark::State& state) { read_back_against_save(state, "ITM", item()); }
void BM_ReadBackSpell(benchmark::State& state) { read_back_against_save(state, "SPL", spell()); }
void BM_ReadBackScript(benchmark::State& state) { read_back_against_save(state, "BCS", script()); }
void BM_ReadBackDialogue(benchmark::State& state) { read_back_against_save(state, "DLG", dialogue()); }
void BM_ReadBackArea(benchmark::State& state) { read_back_against_save(state, "ARE", area()); }

BENCHMARK(BM_ReadBackCreature)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadBackItem)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadBackSpell)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadBackScript)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadBackDialogue)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadBackArea)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vexmoor
