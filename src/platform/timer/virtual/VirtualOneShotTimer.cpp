/*
 * Keeps an absolute due time on the shared virtual clock, which finds and expires it during
 * advance or stall.
 */
#include "platform/timer/virtual/VirtualOneShotTimer.h"

#include <algorithm>

#include "platform/timer/virtual/VirtualTimer.h"

namespace lyravo::timer {

VirtualOneShotTimer::VirtualOneShotTimer(VirtualTimer& clock) : clock_(clock) { clock_.attach(*this); }

VirtualOneShotTimer::~VirtualOneShotTimer() { clock_.detach(*this); }

void VirtualOneShotTimer::start(int intervalMs) {
  dueMs_ = clock_.nowMs() + std::max(0, intervalMs);
  active_ = true;
}

void VirtualOneShotTimer::expire() {
  // Cleared before the handler runs, so the handler can start the timer again.
  active_ = false;
  if (handler_) handler_();
}

}  // namespace lyravo::timer
