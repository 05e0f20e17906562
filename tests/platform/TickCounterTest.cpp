#include <gtest/gtest.h>

#include <random>

#include "platform/timer/TickCounter.h"

using lyravo::timer::TickCounter;
using namespace std::chrono_literals;

namespace {
// A clock that moves only when the test says so.
struct FakeClock {
  TickCounter::TimePoint t{};
  TickCounter::NowFn fn() {
    return [this] { return t; };
  }
};
}  // namespace

TEST(TickCounter, OnTimeEarlyAndAfterAStall) {
  FakeClock clock;
  TickCounter c(clock.fn());
  clock.t += 1000ms;  // any starting time
  c.start(4ms);
  struct Step {
    std::chrono::microseconds wake;  // from the start
    std::int64_t extra;
  } steps[] = {
      {4000us, 0},    // exactly on the deadline
      {8300us, 0},    // a little late: still this tick's period
      {11900us, -1},  // woke early: not a tick
      {12000us, 0},
      {28100us, 3},   // stall: 16, 20, 24 missed, 28 is this tick
      {32000us, 0},   // back on the absolute grid, not 28.1 + 4
  };
  for (const auto& s : steps) {
    clock.t = c.startTime() + s.wake;
    EXPECT_EQ(c.onTick(), s.extra) << "woken at " << s.wake.count() << " us";
  }
  EXPECT_EQ(c.nextDeadline(), c.startTime() + 36ms);
  EXPECT_EQ(c.ticks(), 5);
}

TEST(TickCounter, TicksPlusMissedPeriodsEqualElapsedOverPeriodExactly) {
  FakeClock clock;
  TickCounter c(clock.fn());
  c.start(4ms);
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> lateUs(0, 70000);  // up to 70 ms stalls, as seen on busy machines
  std::int64_t ticks = 0, missed = 0;
  for (int i = 0; i < 5000; ++i) {
    clock.t = std::max(clock.t, c.nextDeadline()) + std::chrono::microseconds(lateUs(rng) % 7 == 0 ? lateUs(rng) : lateUs(rng) / 100);
    const auto extra = c.onTick();
    ASSERT_GE(extra, 0);
    ++ticks;
    missed += extra;
    ASSERT_EQ(ticks + missed, (clock.t - c.startTime()) / 4ms);
  }
  EXPECT_EQ(c.ticks(), ticks);
  EXPECT_EQ(c.periodsCounted(), ticks + missed);
}

TEST(TickCounter, RestartAndDegeneratePeriod) {
  FakeClock clock;
  TickCounter c(clock.fn());
  c.start(0ms);  // taken as 1 ms rather than a division by zero
  clock.t += 5ms;
  EXPECT_EQ(c.onTick(), 4);
  c.start(10ms);  // a new period counts from now
  clock.t += 9ms;
  EXPECT_EQ(c.onTick(), -1);
  clock.t += 1ms;
  EXPECT_EQ(c.onTick(), 0);
}
