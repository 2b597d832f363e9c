// Compiled scripts: read, print in both object layouts and as source with
// comments against the fixed Source game. The layout without SUBRACE drops
// the fields only the longer one has, so the script read back may differ
// from the first; the text written must read back and print the same.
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
  RunContext& run = fuzz::shared_run();
  Common& common = run.common;
  fuzz::accept_failures([&] {
    Script script;
    {
      FileContextGuard guard(common.parse, "FUZZ.BCS");
      script = parse_bcs(common.parse, data);
    }
    for (bool subrace : {false, true}) {
      std::string compiled = print_bcs(subrace, script);
      FileContextGuard guard(common.parse, "WRITTEN.BCS");
      fuzz::fuzz_check(print_bcs(subrace, parse_bcs(common.parse, compiled)) == compiled,
                       "the compiled text written for a script does not read back");
    }
    GameScripts game(common, run.ids, run.games.source);
    // Source leaves out the values no parameter of the call names, so it
    // is printed, not compiled back.
    std::string source;
    print_baf(game, source, script, true);
  });
  fuzz::fuzz_check(common.parse.depth() == 0, "a parse context was left on the stack");
}
