// vexmoor-inspect: looks into game installations with the program's own
// readers. The verbs live in their own files; this file only dispatches.
#include <iostream>
#include <string>
#include <vector>

#include "inspect/verbs.h"

int main(int argc, char** argv) {
  std::vector<std::string> words(argv + 1, argv + argc);
  return vexmoor::inspect::run_inspect(words, std::cout, std::cerr);
}
