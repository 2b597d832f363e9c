// The vexmoor program: everything happens in the driver; main only hands it
// the process's streams and turns an exit request into the exit status.
#include <iostream>
#include <string>
#include <vector>

#include "driver/main_driver.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  return vexmoor::run_vexmoor(args, std::cout, std::cerr, std::cin);
}
