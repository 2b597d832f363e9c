// make_sample: writes a bundled sample installation pair.
//
//   make_sample OUT          BG1 into BG2: OUT/bg1 (Source), OUT/bg2 (Target)
//   make_sample iwd2 OUT     BG2 into IWD2: OUT/soa (Source), OUT/iwd2 (Target)
//   make_sample bg1-sized OUT  BG1 into BG2 with a campaign of BG1's size
//                            (the campaign benchmark's; for profiling a run)
//   make_sample iwd2-sized OUT BG2 into IWD2 with a campaign of that size
//
// Each Target holds the program's data folder; see
// tests/support/sample_installation.h. Everything is generated: no binary
// game files are shipped.
#include <iostream>
#include <string>

#include "support/sample_installation.h"

int main(int argc, char** argv) {
  std::string kind = argc == 3 ? argv[1] : "";
  if (!(argc == 2 || (argc == 3 && (kind == "iwd2" || kind == "bg1-sized" || kind == "iwd2-sized")))) {
    std::cerr << "usage: make_sample [iwd2|bg1-sized|iwd2-sized] OUT\n";
    return 2;
  }
  try {
    using namespace vexmoor::testing;
    SampleInstallation sample = kind == "iwd2" ? write_iwd2_sample_installation(argv[2])
                                : kind == "iwd2-sized"
                                    ? write_iwd2_sample_installation(argv[2], bg1_sized_campaign())
                                : kind == "bg1-sized"
                                    ? write_sample_installation(argv[2], bg1_sized_campaign())
                                    : write_sample_installation(argv[1]);
    std::cout << "Sample Source: " << sample.source << "\nSample Target: " << sample.target << "\n";
    return 0;
  } catch (const std::exception& error) {
    std::cerr << "make_sample: " << error.what() << "\n";
    return 1;
  }
}
