#pragma once
// A timer on a virtual clock: nothing happens until the owner advances the
// clock, and then every tick that became due is raised at once, in order,
// with the catch-up count a real timer would report. Makes the scheduler
// deterministic in tests and lets lyravo-tool play a song in no time.
#include <vector>

#include "platform/timer/HiTimer.h"

namespace lyravo::timer {

class VirtualOneShotTimer;

class VirtualTimer : public HiTimer {
 public:
  // A new period while running counts from now, as the real timer's does:
  // a test pattern that sets the length of its next phase gets that length.
  void setPeriodMs(int ms) override {
    periodMs_ = ms > 0 ? ms : 1;
    if (enabled_) nextDueMs_ = nowMs_ + periodMs_;
  }
  int periodMs() const override { return periodMs_; }
  void setEnabled(bool enabled) override;
  bool enabled() const override { return enabled_; }
  void setTickHandler(TickHandler handler) override { handler_ = std::move(handler); }
  void wakeAfterLastTick(int offsetMs) override;
  void setWakeHandler(WakeHandler handler) override { wakeHandler_ = std::move(handler); }

  long nowMs() const { return nowMs_; }
  // Raises one tick per period until `ms` have passed (or the timer is
  // disabled), and the wake-ups asked for between them at their own times.
  void advance(long ms);
  // Raises a single tick that reports `extraPeriods` missed periods, as after a
  // stall of the main thread, and moves the clock by (extraPeriods + 1) periods.
  void stall(int extraPeriods);

  // The one-shot timers that run on this clock (they attach themselves).
  void attach(VirtualOneShotTimer& oneShot);
  void detach(VirtualOneShotTimer& oneShot);

 private:
  // The running one-shot timer due first, at or before `endMs`; null when none.
  VirtualOneShotTimer* firstOneShotDue(long endMs) const;

  TickHandler handler_;
  WakeHandler wakeHandler_;
  int periodMs_ = 4;
  bool enabled_ = false;
  long nowMs_ = 0;
  long nextDueMs_ = 0;
  long lastTickMs_ = 0;  // the last tick, or the start before the first
  long wakeDueMs_ = -1;  // the pending wake-up; -1 none
  std::vector<VirtualOneShotTimer*> oneShots_;
};

}  // namespace lyravo::timer
