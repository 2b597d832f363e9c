// Rule files: parse. A lexical or syntax error ends the program with
// status 1 by design; any other status is a finding.
#include "harness.h"
#include "rules/rule_file.h"

using namespace vexmoor;

VEXMOOR_FUZZ_SEEDS {
  return {
      "~source.variant~ [ ~BG1~ ]\n~target~ [ ~/games/bg2~ ] // comment\n",
      "~AR2600.ARE~ { ~AR2600.ARE~ }\n/* a /* nested */ comment */\n~STRREF~ ~12~ ~text\nover "
      "lines~\n\t~KEY~ [ ]\n",
  };
}

VEXMOOR_FUZZ_TARGET(data) {
  Common& common = fuzz::quiet_common();
  try {
    std::vector<Rule> rules = parse_rule_text(common, "fuzz.rules", data);
    for (const Rule& rule : rules) rule_key(rule);
  } catch (const Failure&) {
  } catch (const ExitRequest& exit) {
    fuzz::fuzz_check(exit.status() == 1, "a rule file ended the program with a status other than 1");
  }
}
