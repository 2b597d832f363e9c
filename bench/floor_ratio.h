// Measuring an operation against its floor in the same run.
//
// `against_floor` times the operation and a floor that reads and decodes the
// same bytes, alternately, one pair per benchmark iteration; the reported
// time is the operation's, and the counter "x_floor" is the median of the
// pairs' ratios, so machine noise that hits both halves of a pair cancels.
// `live_heap_bytes` counts the bytes held on the heap while a `HeapCounting`
// lives (the bench binary replaces the global allocation functions to keep
// the count).
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vexmoor::bench {

// The bytes allocated with operator new while counting was on, less those
// freed while it was on (as the allocator sizes its blocks): the difference
// across a piece of work is what that work left on the heap.
int64_t live_heap_bytes();
// Counting is on for the life of one of these.
struct HeapCounting {
  HeapCounting();
  ~HeapCounting();
  HeapCounting(const HeapCounting&) = delete;
  HeapCounting& operator=(const HeapCounting&) = delete;
};

template <class Operation, class Floor>
void against_floor(benchmark::State& state, Operation operation, Floor floor) {
  using Clock = std::chrono::steady_clock;
  std::vector<double> ratios;
  for (auto _ : state) {
    Clock::time_point start = Clock::now();
    operation();
    Clock::time_point middle = Clock::now();
    state.PauseTiming();
    Clock::time_point floor_start = Clock::now();
    floor();
    Clock::time_point floor_end = Clock::now();
    state.ResumeTiming();
    double op = std::chrono::duration<double>(middle - start).count();
    double base = std::chrono::duration<double>(floor_end - floor_start).count();
    if (base > 0) ratios.push_back(op / base);
  }
  if (ratios.empty()) return;
  std::nth_element(ratios.begin(), ratios.begin() + static_cast<std::ptrdiff_t>(ratios.size() / 2),
                   ratios.end());
  state.counters["x_floor"] = ratios[ratios.size() / 2];
}

}  // namespace vexmoor::bench
