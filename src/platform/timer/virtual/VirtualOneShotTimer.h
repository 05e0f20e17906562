#pragma once
// A one-shot timer on the virtual clock of a VirtualTimer: it expires while
// that clock is advanced, in time order with the play timer's ticks (a tick
// due at the same moment comes first). Lets tests see the delayed actions of
// the window (the conductor cue, the next song of a suite) on virtual time.
#include "platform/timer/OneShotTimer.h"

namespace lyravo::timer {

class VirtualTimer;

class VirtualOneShotTimer : public OneShotTimer {
 public:
  explicit VirtualOneShotTimer(VirtualTimer& clock);
  ~VirtualOneShotTimer() override;
  VirtualOneShotTimer(const VirtualOneShotTimer&) = delete;
  VirtualOneShotTimer& operator=(const VirtualOneShotTimer&) = delete;

  void start(int intervalMs) override;
  void stop() override { active_ = false; }
  bool active() const override { return active_; }
  void setExpiryHandler(ExpiryHandler handler) override { handler_ = std::move(handler); }

  // For the clock: when it is due, and its expiry.
  long dueMs() const { return dueMs_; }
  void expire();

 private:
  VirtualTimer& clock_;
  ExpiryHandler handler_;
  bool active_ = false;
  long dueMs_ = 0;
};

}  // namespace lyravo::timer
