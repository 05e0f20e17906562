// The one-shot window timers: the Qt one of the program and the virtual one
// of the tests. Each expires once, is stopped when its handler runs (so the
// handler may start it again), and a stop before the expiry cancels it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <string>
#include <vector>

#include "PlatformTestSupport.h"
#include "platform/timer/qt/QtOneShotTimer.h"
#include "platform/timer/virtual/VirtualOneShotTimer.h"
#include "platform/timer/virtual/VirtualTimer.h"

namespace {

using lyravo::timer::QtOneShotTimer;
using lyravo::timer::VirtualOneShotTimer;
using lyravo::timer::VirtualTimer;

TEST(QtOneShotTimer, ExpiresOnceStoppedAndMayStartItselfAgain) {
  lyravo::testing::qtApp();
  QtOneShotTimer timer;
  int expiries = 0;
  bool activeInHandler = true;
  timer.setExpiryHandler([&] {
    activeInHandler = activeInHandler && timer.active();
    if (++expiries == 1) timer.start(5);
  });
  timer.start(5);
  EXPECT_TRUE(timer.active());
  QElapsedTimer guard;
  guard.start();
  while (guard.elapsed() < 300) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_EQ(expiries, 2) << "once, then once more from its own handler";
  EXPECT_FALSE(activeInHandler);
  EXPECT_FALSE(timer.active());

  timer.start(20);
  timer.stop();
  guard.restart();
  while (guard.elapsed() < 100) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_EQ(expiries, 2) << "stopped before it was due";
}

TEST(VirtualOneShotTimer, ExpiresOnTheVirtualClockInTimeOrderWithTheTicks) {
  VirtualTimer clock;
  VirtualOneShotTimer cue(clock);
  VirtualOneShotTimer end(clock);
  std::vector<std::string> events;
  clock.setTickHandler([&](int) { events.push_back("tick " + std::to_string(clock.nowMs())); });
  cue.setExpiryHandler([&] {
    events.push_back("cue " + std::to_string(clock.nowMs()));
    end.start(6);
  });
  end.setExpiryHandler([&] {
    EXPECT_FALSE(end.active());
    events.push_back("end " + std::to_string(clock.nowMs()));
  });
  clock.setPeriodMs(4);
  clock.setEnabled(true);
  cue.start(6);
  clock.advance(12);
  // A tick due at the same moment as an expiry comes first.
  EXPECT_EQ(events, (std::vector<std::string>{"tick 4", "cue 6", "tick 8", "tick 12", "end 12"}));
  EXPECT_FALSE(cue.active());
  EXPECT_EQ(clock.nowMs(), 12);

  events.clear();
  clock.setEnabled(false);
  cue.start(3);
  cue.stop();
  end.start(8);
  clock.advance(8);
  EXPECT_EQ(events, (std::vector<std::string>{"end 20"})) << "the clock runs with the play timer off";
}

// The play timer's wake-ups between ticks come at their own time on the
// virtual clock, in order with the ticks and the one-shot timers; a tick,
// a stall or disabling the timer drops one still pending.
TEST(VirtualTimer, WakeUpsBetweenTicksComeAtTheirOwnTime) {
  VirtualTimer clock;
  VirtualOneShotTimer cue(clock);
  std::vector<std::string> events;
  clock.setTickHandler([&](int extra) {
    events.push_back("tick " + std::to_string(clock.nowMs()) + (extra ? "+" + std::to_string(extra) : ""));
    if (clock.nowMs() == 4) clock.wakeAfterLastTick(3);
    if (clock.nowMs() == 8) clock.wakeAfterLastTick(4);  // that is the next tick
  });
  clock.setWakeHandler([&] {
    events.push_back("wake " + std::to_string(clock.nowMs()));
    if (clock.nowMs() == 7) clock.wakeAfterLastTick(1);  // already past: dropped
  });
  cue.setExpiryHandler([&] { events.push_back("cue " + std::to_string(clock.nowMs())); });
  clock.setPeriodMs(4);
  clock.setEnabled(true);
  clock.wakeAfterLastTick(2);
  cue.start(6);
  clock.advance(12);
  EXPECT_EQ(events, (std::vector<std::string>{"wake 2", "tick 4", "cue 6", "wake 7", "tick 8", "tick 12"}));

  events.clear();
  clock.wakeAfterLastTick(1);
  clock.stall(1);
  clock.wakeAfterLastTick(2);
  clock.setEnabled(false);
  clock.setEnabled(true);
  clock.advance(8);
  EXPECT_EQ(events, (std::vector<std::string>{"tick 20+1", "tick 24", "tick 28"}));
}

}  // namespace
