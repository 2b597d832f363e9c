// The run's pseudo-random numbers.
//
// Every random draw of a conversion comes from one generator owned by the
// run and seeded from the command line, so the same input and seed give
// byte-identical output. The draws are built on std::mt19937, whose sequence
// the standard fixes, and reduce it without the standard distributions,
// whose results differ between libraries.
#pragma once

#include <cstdint>
#include <random>

namespace vexmoor {

inline constexpr uint32_t kDefaultSeed = 20261224;

class RandomSource {
 public:
  explicit RandomSource(uint32_t seed = kDefaultSeed) : engine_(seed) {}
  void reseed(uint32_t seed) { engine_.seed(seed); }
  uint32_t next() { return static_cast<uint32_t>(engine_()); }
  // A value in [0, n); 0 when n is not positive.
  int below(int n) {
    if (n <= 0) return 0;
    return static_cast<int>(next() % static_cast<uint32_t>(n));
  }
  // A value in [low, high]; low when high < low.
  int between(int low, int high) { return high < low ? low : low + below(high - low + 1); }

 private:
  std::mt19937 engine_;
};

}  // namespace vexmoor
