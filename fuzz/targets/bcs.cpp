// Compiled scripts: read, print in both object layouts and as source with
// comments against the fixed Source game. The compiled text written for a
// script must read back as the same script.
#include "harness.h"
#include "scripts/baf_printer.h"
#include "scripts/bcs.h"
#include "scripts/game_scripts.h"

using namespace vexmoor;

VEXMOOR_FUZZ_SEEDS {
  return {
      "SC\nSC\n",
      "SC\nCR\nCO\nTR\n16399 1 0 0 0 \"MetGLOBAL\" \"\" OB\n0 0 0 0 0 0 0 0 0 0 0 0 \"\"OB\nTR\n"
      "CO\nRS\nRE\n100 AC\n30OB\n0 0 0 0 0 0 0 0 0 0 0 0 \"\"OB\nOB\n0 0 0 0 0 0 0 0 0 0 0 0 "
      "\"\"OB\nOB\n0 0 0 0 0 0 0 0 0 0 0 0 \"\"OB\n1 0 0 0 0 \"MetGLOBAL\" \"\" AC\nRE\nRS\nCR\nSC\n",
      "SC\nCR\nCO\nTR\n16414 0 0 0 0 \"\" \"\" OB\n255 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 \"Imoen\" 0 0OB\n"
      "TR\nCO\nRS\nRE\n80 AC\n41OB\n0 0 0 0 0 0 0 0 0 0 0 0 \"\"OB\nOB\n0 0 0 0 0 0 0 0 0 0 0 0 "
      "\"\"OB\nOB\n0 0 0 0 0 0 0 0 0 0 0 0 \"\"OB\n2 0 0 0 0 \"\" \"\" AC\nRE\nRS\nCR\nSC\n",
  };
}

VEXMOOR_FUZZ_TARGET(data) {
  fuzz::FreshRun run;
  Common& common = run.ctx.common;
  fuzz::accept_failures([&] {
    Script script;
    {
      FileContextGuard guard(common.parse, "FUZZ.BCS");
      script = parse_bcs(common.parse, data);
    }
    for (bool subrace : {false, true}) {
      std::string compiled = print_bcs(subrace, script);
      FileContextGuard guard(common.parse, "WRITTEN.BCS");
      fuzz::fuzz_check(parse_bcs(common.parse, compiled) == script,
                       "the compiled text written for a script does not read back");
    }
    GameScripts game(common, run.ctx.ids, run.ctx.games.source);
    std::string source;
    print_baf(game, source, script, true);
  });
  fuzz::fuzz_check(common.parse.depth() == 0, "a parse context was left on the stack");
}
