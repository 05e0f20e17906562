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

}  // namespace
