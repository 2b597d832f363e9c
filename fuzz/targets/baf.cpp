// Script source: parse against the fixed Source game's identifier files,
// then compile what was read.
#include "harness.h"
#include "scripts/baf_printer.h"
#include "scripts/bcs.h"
#include "scripts/game_scripts.h"

using namespace vexmoor;

// Symbols must exist in the fixed identifier files to get past parsing: RANGED is 2 in ASTYLES,
// WIZARD_MAGIC_MISSILE is 2112 in SPELL.
VEXMOOR_FUZZ_SEEDS {
  return {
      "IF\n  Global(\"Met\",\"GLOBAL\",0)\n  See([ENEMY])\nTHEN\n  RESPONSE #100\n"
      "    SetGlobal(\"Met\",\"GLOBAL\",1)\n    Attack(NearestEnemyOf(Myself))\nEND\n",
      "IF\n  OR(2) True() !Dead(\"Imoen\")\nTHEN\n  RESPONSE #50\n    Wait(0x10)\n"
      "  RESPONSE #50\n    ActionOverride(Player1,Attack([PC.0.0.FIGHTER]))\n"
      "    JumpToPoint([100.200])\n    ForceSpell(Myself,WIZARD_MAGIC_MISSILE)\nEND\n",
      "IF AttackedBy(Myself,RANGED) THEN RESPONSE #1 CreateCreature(\"orc\",[10.20],0) "
      "DisplayString(Myself,3) Perform(Wait(1)) END /* nested /* comment */ */ // end\n",
  };
}

VEXMOOR_FUZZ_TARGET(data) {
  RunContext& run = fuzz::shared_run();
  Common& common = run.common;
  fuzz::accept_failures([&] {
    // Lives until the lambda ends, so it covers the second parse too and is gone, even after a
    // Failure, before the depth check below.
    FileContextGuard guard(common.parse, "FUZZ.BAF");
    Script script = parse_baf_script(common, run.games, run.ids, data);
    std::string compiled;
    // The compiled text is not compared with anything; this step only exercises the printer.
    print_bcs(run.games.source, compiled, script);
    // Source printed from what was read must read back as the same script.
    GameScripts game(common, run.ids, run.games.source);
    std::string source;
    print_baf(game, source, script, false);
    // Compares scripts, not text, so spacing and comments of the input may be lost.
    fuzz::fuzz_check(parse_baf_script(common, run.games, run.ids, source) == script,
                     "the source printed for a script does not read back");
  });
  // The harness checks only the depth of quiet_common(), not of the shared run.
  fuzz::fuzz_check(common.parse.depth() == 0, "a parse context was left on the stack");
}
