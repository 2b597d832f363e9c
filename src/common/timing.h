// Timed sections charged to labels.
//
// Each label gets the time of its sections minus the time of the sections
// nested inside them, so the figures add up to the whole run. The clock is
// replaceable so that the arithmetic can be checked without waiting.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <unordered_map>
#include <vector>

namespace vexmoor {

struct TimingFrame {
  double start = 0;
  double nested = 0;
};

class Timers {
 public:
  using Clock = std::function<double()>;
  Timers();
  explicit Timers(Clock clock);

  void add_time(const std::string& label, double seconds);
  void print_timings(std::ostream& channel, const std::string& heading) const;
  const std::unordered_map<std::string, double>& totals() const { return totals_; }

  // Runs `action` charged to `label`; a failure is passed on after the time
  // has been charged.
  template <class Action>
  auto time_section(const std::string& label, Action&& action) -> decltype(action()) {
    begin_section();
    struct Closer {
      Timers& timers;
      const std::string& label;
      ~Closer() { timers.end_section(label); }
    } closer{*this, label};
    return action();
  }

  // The library's second, finer timer ("loading files", "marshal TLK", ...):
  // whole elapsed time per label, kept apart from the report's labels and
  // never printed by the program.
  template <class Action>
  auto time_nested(const char* label, Action&& action) -> decltype(action()) {
    struct Closer {
      Timers& timers;
      const char* label;
      double start;
      ~Closer() { timers.nested_totals_[label] += timers.clock_() - start; }
    } closer{*this, label, clock_()};
    return action();
  }
  const std::unordered_map<std::string, double>& nested_totals() const { return nested_totals_; }

  void begin_section();
  void end_section(const std::string& label);

 private:
  Clock clock_;
  std::vector<TimingFrame> frames_;
  std::unordered_map<std::string, double> totals_;
  std::vector<std::string> order_;  // first-seen order, for ties
  std::unordered_map<std::string, double> nested_totals_;
};

}  // namespace vexmoor
