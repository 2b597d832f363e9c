/*
 * Joins the verb groups into one list and gives the words after the first to the verb whose name
 * matches that word exactly, case included; a missing or unknown verb prints the names and returns
 * 1.
 */
#include <string>

#include "inspect/verbs.h"

namespace vexmoor::inspect {

std::vector<Verb> all_verbs() {
  std::vector<Verb> verbs = game_verbs();
  // group() returns a temporary that lives through the inner loop, so its verbs can be moved out.
  for (auto group : {script_verbs, area_verbs, creature_verbs, item_verbs, diff_verbs})
    for (Verb& verb : group()) verbs.push_back(std::move(verb));
  return verbs;
}

int run_inspect(const std::vector<std::string>& words, std::ostream& out, std::ostream& err) {
  std::vector<Verb> verbs = all_verbs();
  std::string names;
  for (const Verb& verb : verbs) names += (names.empty() ? "" : ", ") + verb.name;
  if (words.empty()) {
    err << "usage: vexmoor-inspect VERB ARGS... (verbs: " << names << ")\n";
    return 1;
  }
  for (const Verb& verb : verbs)
    if (verb.name == words[0])
      return verb.run(std::vector<std::string>(words.begin() + 1, words.end()), out, err);
  err << "vexmoor-inspect: unknown verb [" << words[0] << "] (verbs: " << names << ")\n";
  return 1;
}

}  // namespace vexmoor::inspect
