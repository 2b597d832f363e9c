// Compiled scripts printed as source, the source read back and printed
// again, in both object layouts, against identifier files that lack many
// values and name others by symbols source cannot read back (doubled
// names, spaces, keywords, ANYONE for a value other than 0). The second
// print must give the first one's text; a print may refuse (a value source
// cannot write, a code the files lack), but what it prints must read back.
#include <map>
#include <string>

#include "harness.h"
#include "scripts/baf_parser.h"
#include "scripts/baf_printer.h"
#include "scripts/bcs.h"
#include "scripts/fake_script_game.h"

using namespace vexmoor;

namespace {

std::map<std::string, std::string> gapped_ids() {
  return {
      {"TRIGGER", fuzz::fixed_ids_text("TRIGGER")},
      {"ACTION", fuzz::fixed_ids_text("ACTION")},
      {"OBJECT",
       "IDS V1.0\n0 NOTHING\n1 Myself\n2 LastAttackerOf\n3 Myself\n5 Odd Name\n6 ANYONE\n"
       "7 END\n14 NearestEnemyOf\n21 Player1\n"},
      {"EA", "IDS V1.0\n0 ANYONE\n2 PC\n3 PC\n4 _UNDER\n5 Foo Bar\n6 then\n7 anyone\n255 ENEMY\n"},
      {"GENERAL", "IDS V1.0\n1 HUMANOID\n"},
      {"RACE", "IDS V1.0\n1 HUMAN\n2 ELF\n"},
      {"CLASS", "IDS V1.0\n2 FIGHTER\n3 x.y\n"},
      {"SUBRACE", "IDS V1.0\n1 DROW\n2 FIGHTER\n"},
      {"SPECIFIC", "IDS V1.0\n"},
      {"GENDER", "IDS V1.0\n1 MALE\n"},
      {"ALIGN", "IDS V1.0\n0x11 LAWFUL_GOOD\n"},
      {"ALIGNMNT", "IDS V1.0\n0x11 LAWFUL_GOOD\n"},
      {"ASTYLES", "IDS V1.0\n1 MELEE\n1 RANGED\n"},
      {"SPELL", "IDS V1.0\n1101 CLERIC_BLESS\n2112 Magic Missile\n"},
  };
}

}  // namespace

VEXMOOR_FUZZ_SEEDS {
  const std::string empty = "OB\n0 0 0 0 0 0 0 0 0 0 0 0 \"\"OB\n";
  const std::string long_empty = "OB\n0 0 0 0 0 0 0 0 0 0 0 0 0 [-1.-1.-1.-1] \"\" 0 0 OB\n";
  return {
      "SC\nSC\n",
      // Values the files lack or name unreadably, an OR group and an override.
      "SC\nCR\nCO\nTR\n16521 2 0 0 0 \"\" \"\" " + empty + "TR\n" +
          "TR\n16414 0 0 0 0 \"\" \"\" OB\n5 0 0 3 0 9 0 14 2 0 0 0 \"\"OB\nTR\n" +
          "TR\n2 0 1 0 0 \"\" \"\" OB\n0 0 0 0 0 0 0 0 0 0 0 0 \"Imoen\"OB\nTR\n" +
          "TR\n16399 7 0 0 0 \"MetGLOBAL\" \"\" " + empty + "TR\n" +
          "CO\nRS\nRE\n100AC\n3OB\n0 0 0 0 0 0 0 21 0 0 0 0 \"\"OB\n" +
          "OB\n0 0 0 0 0 0 0 0 0 0 0 0 \"Imoen\"OB\n" + empty + "0 0 0 0 0\"\" \"\" AC\n" +
          "AC\n113" + empty + "OB\n0 0 0 0 0 0 0 3 0 0 0 0 \"\"OB\n" + empty +
          "2112 0 0 0 0\"\" \"\" AC\nRE\nRS\nCR\nSC\n",
      // The longer layout: class, subrace and a performer with only a subrace.
      "SC\nCR\nCO\nTR\n16414 0 0 0 0 \"\" \"\" OB\n2 0 0 2 0 0 0 1 0 0 0 0 0 [-1.-1.-1.-1] \"\" 0 "
      "0 OB\nTR\nCO\nRS\nRE\n100AC\n3OB\n0 0 0 0 0 0 0 1 0 0 0 0 0 [-1.-1.-1.-1] \"\" 0 0 OB\n" +
          long_empty + long_empty + "0 0 0 0 0\"\" \"\" AC\nRE\nRS\nCR\nSC\n",
      // An OBJECT function no symbol names.
      "SC\nCR\nCO\nTR\n16414 0 0 0 0 \"\" \"\" OB\n0 0 0 0 0 0 0 8 0 0 0 0 \"\"OB\nTR\nCO\nRS\nRS\n"
      "CR\nSC\n",
  };
}

VEXMOOR_FUZZ_TARGET(data) {
  RunContext& run = fuzz::shared_run();
  ParseStack& parse = run.common.parse;
  static testing::FakeScriptGame plain(run.common.out, parse, false, gapped_ids());
  static testing::FakeScriptGame subrace(run.common.out, parse, true, gapped_ids());
  fuzz::accept_failures([&] {
    Script script;
    {
      FileContextGuard guard(parse, "FUZZ.BCS");
      script = parse_bcs(parse, data);
    }
    for (testing::FakeScriptGame* game : {&plain, &subrace}) {
      std::string source;
      try {
        print_baf(*game, source, script, false);
      } catch (const Failure&) {
        continue;  // refused: nothing was printed
      }
      std::string again;
      try {
        FileContextGuard guard(parse, "DECOMPILED.BAF");
        Script read = parse_baf_script(*game, parse, source);
        print_baf(*game, again, read, false);
      } catch (const Failure&) {
        fuzz::fuzz_check(false, "a decompiled script does not read back or print again");
      }
      fuzz::fuzz_check(again == source, "a decompiled script read back prints other text");
    }
  });
  fuzz::fuzz_check(parse.depth() == 0, "a parse context was left on the stack");
}
