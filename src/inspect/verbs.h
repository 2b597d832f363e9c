// The verbs of vexmoor-inspect, a companion command for looking into game
// installations and checking conversions by hand.
//
// Each verb takes the words after its name and two output streams; it
// returns the exit status: 0 on success, 1 after a one-line message on the
// error stream.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace vexmoor::inspect {

struct Verb {
  std::string name;
  std::string usage;  // e.g. "list GAMEDIR"
  std::function<int(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)>
      run;
};

// list, extract, string.
std::vector<Verb> game_verbs();
// The script verbs: decompile, dialogue.
std::vector<Verb> script_verbs();
// area, game.
std::vector<Verb> area_verbs();
// creature.
std::vector<Verb> creature_verbs();
// item, spell.
std::vector<Verb> item_verbs();
// diff.
std::vector<Verb> diff_verbs();
// Every verb, in the order shown in the usage.
std::vector<Verb> all_verbs();

// Runs the command line words after the program name.
int run_inspect(const std::vector<std::string>& words, std::ostream& out, std::ostream& err);

}  // namespace vexmoor::inspect
