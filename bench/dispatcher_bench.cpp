// The dispatcher on long reference chains: each creature refers to the
// next, so the conversions nest as deep as the chain and the bounded
// nesting queues all but the first levels. The time per conversion must not
// grow with the chain (the reported complexity is O(N)).
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

#include "driver/run_context.h"
#include "gamefiles/game.h"
#include "support/fixture_game.h"
#include "support/test_env.h"

namespace vexmoor {
namespace {

using namespace vexmoor::testing;

void BM_Dispatcher_ReferenceChain(benchmark::State& state) {
  const int length = static_cast<int>(state.range(0));
  TempDir dir;
  FixtureGame game;
  std::string source = game.write(dir / "bg1");
  std::string target = game.write(dir / "bg2");
  for (auto _ : state) {
    state.PauseTiming();
    std::ostringstream console, errors;
    std::istringstream input;
    auto ctx = std::make_unique<RunContext>(console, errors, input);
    ctx->games.source = load_game(ctx->common, {source});
    ctx->games.target = load_game(ctx->common, {target});
    ctx->dispatcher.set_converter(
        "CRE/BG1", [length](ConvertContext& run, const std::string&, const std::string& name) {
          int n = std::stoi(name.substr(1));
          if (n < length) run.convert_resource("C" + std::to_string(n + 1), "CRE");
        });
    state.ResumeTiming();
    benchmark::DoNotOptimize(ctx->convert_resource("C1", "CRE"));
    state.PauseTiming();
    ctx.reset();
    state.ResumeTiming();
  }
  state.SetComplexityN(length);
}
BENCHMARK(BM_Dispatcher_ReferenceChain)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Arg(300000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace
}  // namespace vexmoor
