#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <string>
#include <thread>
#include <vector>

#include "PlatformTestSupport.h"
#include "platform/timer/qt/QtHiTimer.h"

using lyravo::timer::QtHiTimer;

// Functional checks only (no lateness figures: those are lyravo-tool
// bench-timer's business): ticks arrive on the main thread, every period is
// accounted for, and a timer disabled from inside its own tick stops.
namespace {
class QtHiTimerWake : public ::testing::TestWithParam<QtHiTimer::Wake> {};
}  // namespace

TEST_P(QtHiTimerWake, TicksOnTheMainThreadAccountForEveryPeriodAndStopWhenDisabled) {
  auto& app = lyravo::testing::qtApp();
  QtHiTimer timer(nullptr, GetParam());
  timer.setPeriodMs(4);
  int ticks = 0;
  long long periods = 0;
  bool offThread = false;
  timer.setTickHandler([&](int extra) {
    offThread = offThread || QThread::currentThread() != app.thread();
    ++ticks;
    periods += 1 + extra;
    if (ticks == 10) timer.setEnabled(false);
  });
  EXPECT_FALSE(timer.enabled());
  timer.setEnabled(true);
  QElapsedTimer guard;
  guard.start();
  while (timer.enabled() && guard.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  ASSERT_FALSE(timer.enabled()) << "fewer than 10 ticks in 5 s";
  EXPECT_FALSE(offThread);
  EXPECT_EQ(periods, timer.counter().periodsCounted());

  // Disabled: no tick at all, however long the loop runs.
  guard.restart();
  while (guard.elapsed() < 50) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_EQ(ticks, 10);
}

TEST_P(QtHiTimerWake, APeriodSetWhileRunningAppliesToTheFollowingTicks) {
  lyravo::testing::qtApp();
  QtHiTimer timer(nullptr, GetParam());
  timer.setPeriodMs(4);
  int ticks = 0;
  timer.setTickHandler([&](int) {
    if (++ticks == 2) timer.setPeriodMs(30);
    if (ticks == 4) timer.setEnabled(false);
  });
  timer.setEnabled(true);
  QElapsedTimer guard;
  guard.start();
  while (timer.enabled() && guard.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  ASSERT_EQ(ticks, 4);
  EXPECT_EQ(timer.periodMs(), 30);
  EXPECT_EQ(timer.counter().period(), std::chrono::milliseconds(30));
  EXPECT_GE(timer.counter().periodsCounted(), 2) << "two ticks since the period changed";
}

// A main thread blocked for 3.5 periods inside a tick: the next tick makes
// up for them instead of dropping them, as Qt timers alone would.
TEST_P(QtHiTimerWake, TickAfterABlockedMainThreadReportsTheMissedPeriods) {
  lyravo::testing::qtApp();
  QtHiTimer timer(nullptr, GetParam());
  timer.setPeriodMs(4);
  std::vector<int> extras;
  timer.setTickHandler([&](int extra) {
    extras.push_back(extra);
    if (extras.size() == 2) std::this_thread::sleep_for(std::chrono::milliseconds(14));
    if (extras.size() == 3) timer.setEnabled(false);
  });
  timer.setEnabled(true);
  QElapsedTimer guard;
  guard.start();
  while (timer.enabled() && guard.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  ASSERT_EQ(extras.size(), 3u);
  EXPECT_GE(extras[2], 2) << "14 ms blocked at a 4 ms period";
  long long periods = 0;
  for (int e : extras) periods += 1 + e;
  EXPECT_EQ(periods, timer.counter().periodsCounted());
}

// A wake-up asked for between two ticks comes at its own deadline (never
// before it), before the next tick, and leaves the ticks' count alone; one
// that the next tick would meet anyway is not taken.
TEST_P(QtHiTimerWake, AWakeUpBetweenTicksComesAtItsDeadlineWithoutCountingAPeriod) {
  lyravo::testing::qtApp();
  QtHiTimer timer(nullptr, GetParam());
  timer.setPeriodMs(20);
  using Clock = std::chrono::steady_clock;
  std::vector<std::string> events;
  Clock::time_point lastTick{}, wokeAt{};
  long long periods = 0;
  timer.setTickHandler([&](int extra) {
    periods += 1 + extra;
    lastTick = timer.counter().lastDeadline();
    events.push_back("tick");
    if (events.size() == 1) timer.wakeAfterLastTick(7);
    if (events.size() == 3) timer.wakeAfterLastTick(20);  // the next tick meets it
    if (events.size() == 5) timer.setEnabled(false);
  });
  timer.setWakeHandler([&] {
    wokeAt = Clock::now();
    events.push_back("wake");
    EXPECT_GE(wokeAt - lastTick, std::chrono::milliseconds(7));
  });
  timer.setEnabled(true);
  QElapsedTimer guard;
  guard.start();
  while (timer.enabled() && guard.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  EXPECT_EQ(events, (std::vector<std::string>{"tick", "wake", "tick", "tick", "tick"}));
  EXPECT_EQ(periods, timer.counter().periodsCounted());
}

INSTANTIATE_TEST_SUITE_P(QtHiTimer, QtHiTimerWake,
                         ::testing::Values(QtHiTimer::Wake::kBest, QtHiTimer::Wake::kQtTimer),
                         [](const auto& info) {
                           return std::string(info.param == QtHiTimer::Wake::kBest ? "KernelTimer" : "QtTimer");
                         });
