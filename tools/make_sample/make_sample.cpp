// make_sample: writes the bundled sample installation pair.
//
//   make_sample OUT
//
// OUT/bg1 is the Source, OUT/bg2 the Target with the program's data folder;
// see tests/support/sample_installation.h. Everything is generated: no
// binary game files are shipped.
#include <iostream>

#include "support/sample_installation.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_sample OUT\n";
    return 2;
  }
  try {
    vexmoor::testing::SampleInstallation sample = vexmoor::testing::write_sample_installation(argv[1]);
    std::cout << "Sample Source: " << sample.source << "\nSample Target: " << sample.target << "\n";
    return 0;
  } catch (const std::exception& error) {
    std::cerr << "make_sample: " << error.what() << "\n";
    return 1;
  }
}
