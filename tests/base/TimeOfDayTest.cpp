// The time of day: the system clock stays inside one day, and a span that
// crosses midnight counts forward.
#include <gtest/gtest.h>

#include "base/TimeOfDay.h"

namespace {

using namespace lyravo::base;

TEST(TimeOfDay, TheSystemClockGivesSecondsInsideOneDay) {
  SystemTimeOfDay clock;
  for (int i = 0; i < 3; ++i) {
    const double s = clock.secondsSinceMidnight();
    EXPECT_GE(s, 0.0);
    EXPECT_LT(s, kSecondsPerDay);
  }
}

TEST(TimeOfDay, ASpanAcrossMidnightCountsForward) {
  struct Case {
    double start, now, seconds;
  } cases[] = {
      {100.0, 160.5, 60.5},
      {86399.0, 1.0, 2.0},
      {50.0, 50.0, 0.0},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(secondsFrom(c.start, c.now), c.seconds) << c.start << " -> " << c.now;
}

}  // namespace
