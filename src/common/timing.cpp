/*
 * Charges elapsed time to labels so that time spent in a nested section is not counted twice.
 * begin_section pushes a frame, and end_section pops it, adds its full length to the enclosing
 * frame and its own share to the label. The two must be paired, innermost first, as time_section
 * does.
 */
#include "common/timing.h"

#include <algorithm>
#include <chrono>
#include <ostream>

#include "common/format.h"

namespace vexmoor {

namespace {

double process_seconds() {
  static const auto start = std::chrono::steady_clock::now();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

Timers::Timers() : Timers(process_seconds) {}

Timers::Timers(Clock clock) : clock_(std::move(clock)) {
  frames_.push_back(TimingFrame{});
  totals_.reserve(127);
}

void Timers::add_time(const std::string& label, double seconds) {
  auto [it, inserted] = totals_.try_emplace(label, 0.0);
  if (inserted) order_.push_back(label);
  it->second += seconds;
}

void Timers::begin_section() { frames_.push_back(TimingFrame{clock_(), 0.0}); }

void Timers::end_section(const std::string& label) {
  double end = clock_();
  TimingFrame frame = frames_.back();
  // The bottom frame is never popped, so an outermost section still has a frame to add its length
  // to.
  if (frames_.size() > 1) frames_.pop_back();
  // A 10-second section with 3 seconds nested inside is charged 7, and its parent's nested time
  // grows by 10.
  double self = end - frame.start - frame.nested;
  frames_.back().nested += end - frame.start;
  add_time(label, self);
}

void Timers::print_timings(std::ostream& channel, const std::string& heading) const {
  channel << heading;
  std::vector<std::pair<std::string, double>> rows;
  for (const std::string& label : order_) rows.emplace_back(label, totals_.at(label));
  std::stable_sort(rows.begin(), rows.end(),
                   [](const auto& a, const auto& b) { return a.second < b.second; });
  double total = 0;
  for (const auto& [label, seconds] : rows) {
    channel << format("%-30s %7.3f\n", label.c_str(), seconds);
    total += seconds;
  }
  channel << format("%-30s %7.3f\n", "TOTAL", total) << std::flush;
}

}  // namespace vexmoor
