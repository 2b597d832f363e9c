/*
 * Checks how Timers divides elapsed time among nested and failing sections and how it prints the
 * totals. A scripted clock replaces the real one, so each start and each end of a section takes
 * the next reading and the sums come out exact.
 */
#include "common/timing.h"

#include <gtest/gtest.h>

#include <sstream>

#include "common/error.h"

namespace vexmoor {
namespace {

// A clock that reads the next value of a script.
Timers::Clock scripted(std::vector<double> readings) {
  // The position lies behind a shared pointer, so copies of the clock go on through one script
  // instead of each starting again.
  auto state = std::make_shared<std::pair<std::vector<double>, size_t>>(std::move(readings), 0);
  return [state] {
    auto& [values, next] = *state;
    EXPECT_LT(next, values.size()) << "clock read too often";
    return next < values.size() ? values[next++] : values.back();
  };
}

std::string report(const Timers& timers) {
  std::ostringstream out;
  timers.print_timings(out, "\n\t\tGlintel Timings\n");
  return out.str();
}

TEST(Timers, NestedSectionsChargeOnlyTheirOwnShare) {
  // main 0..10 holds CRE 2..6, which holds LOAD 3..4.
  Timers timers(scripted({0, 2, 3, 4, 6, 10}));
  // The result of the inner lambda comes back through both calls, while LOAD returns nothing. The
  // report sorts by time, smallest first: 4 - 3 = 1, then 6 - 2 - 1 = 3, then 10 - 4 = 6.
  int result = timers.time_section("main", [&] {
    return timers.time_section("CRE", [&] {
      timers.time_section("LOAD", [] {});
      return 7;
    });
  });
  EXPECT_EQ(result, 7);
  EXPECT_EQ(report(timers),
            "\n\t\tGlintel Timings\n"
            "LOAD                             1.000\n"
            "CRE                              3.000\n"
            "main                             6.000\n"
            "TOTAL                           10.000\n");
}

TEST(Timers, AFailingSectionChargesItsTimeAndRestoresTheStack) {
  Timers timers(scripted({0, 1, 3, 4, 5, 9}));
  timers.time_section("main", [&] {
    // The exception must pass through time_section and still end the section; otherwise the next
    // CRE would count as nested in the failed one.
    EXPECT_THROW(timers.time_section("CRE", [] { throw Failure("bad"); }), Failure);
    timers.time_section("CRE", [] {});
  });
  // CRE: 1..3 and 4..5; main 0..9 less both.
  EXPECT_DOUBLE_EQ(timers.totals().at("CRE"), 3.0);
  EXPECT_DOUBLE_EQ(timers.totals().at("main"), 6.0);
}

TEST(Timers, EqualTotalsKeepFirstSeenOrderAndAddTimeAccumulates) {
  Timers timers(scripted({0}));
  // b is added before a, so the tie at 1.000 shows that names are not sorted alphabetically.
  timers.add_time("b", 1.0);
  timers.add_time("a", 1.0);
  timers.add_time("c", 0.25);
  timers.add_time("c", 0.25);
  EXPECT_EQ(report(timers),
            "\n\t\tGlintel Timings\n"
            "c                                0.500\n"
            "b                                1.000\n"
            "a                                1.000\n"
            "TOTAL                            2.500\n");
}

TEST(Timers, AnEmptyReportHasOnlyTheTotal) {
  Timers timers;
  EXPECT_EQ(report(timers), "\n\t\tGlintel Timings\nTOTAL                            0.000\n");
}

}  // namespace
}  // namespace vexmoor
