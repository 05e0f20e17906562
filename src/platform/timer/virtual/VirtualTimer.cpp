/*
 * Simulates the play timer on a millisecond counter that moves only in advance and stall. Each
 * loop pass in advance picks the earliest pending event among one-shot expiry, requested wake-up
 * and tick, raises it, and then looks again, because a handler may change timers. Ticks are never
 * late here, so advance always reports 0 missed periods; only stall reports catch-up.
 */
#include "platform/timer/virtual/VirtualTimer.h"

#include <algorithm>

#include "platform/timer/virtual/VirtualOneShotTimer.h"

namespace lyravo::timer {

void VirtualTimer::setEnabled(bool enabled) {
  // Only a real off-to-on change restarts the count: with period 4 and the clock at 10, the first
  // tick is due at 14.
  if (enabled && !enabled_) {
    nextDueMs_ = nowMs_ + periodMs_;
    lastTickMs_ = nowMs_;
  }
  enabled_ = enabled;
  if (!enabled_) wakeDueMs_ = -1;
}

void VirtualTimer::wakeAfterLastTick(int offsetMs) {
  const long due = lastTickMs_ + std::max(offsetMs, 0);
  // Past deadlines and those the next tick meets anyway need no wake-up.
  wakeDueMs_ = enabled_ && due > nowMs_ && due < nextDueMs_ ? due : -1;
}

void VirtualTimer::attach(VirtualOneShotTimer& oneShot) { oneShots_.push_back(&oneShot); }

void VirtualTimer::detach(VirtualOneShotTimer& oneShot) {
  oneShots_.erase(std::remove(oneShots_.begin(), oneShots_.end(), &oneShot), oneShots_.end());
}

VirtualOneShotTimer* VirtualTimer::firstOneShotDue(long endMs) const {
  VirtualOneShotTimer* first = nullptr;
  for (VirtualOneShotTimer* t : oneShots_) {
    // Strict comparison means that among equal due times the earliest attached timer expires
    // first.
    if (t->active() && t->dueMs() <= endMs && (!first || t->dueMs() < first->dueMs())) first = t;
  }
  return first;
}

void VirtualTimer::advance(long ms) {
  const long end = nowMs_ + ms;
  for (;;) {
    const bool tickDue = enabled_ && nextDueMs_ <= end;
    const bool wakeDue = enabled_ && wakeDueMs_ >= 0 && wakeDueMs_ <= end;
    VirtualOneShotTimer* oneShot = firstOneShotDue(end);
    // A one-shot wins only when strictly earlier, so a tick or wake-up due at the same millisecond
    // is raised before it.
    if (oneShot && (!tickDue || oneShot->dueMs() < nextDueMs_) && (!wakeDue || oneShot->dueMs() < wakeDueMs_)) {
      nowMs_ = std::max(nowMs_, oneShot->dueMs());
      oneShot->expire();
      continue;
    }
    if (wakeDue && (!tickDue || wakeDueMs_ < nextDueMs_)) {
      nowMs_ = wakeDueMs_;
      wakeDueMs_ = -1;
      if (wakeHandler_) wakeHandler_();
      continue;
    }
    // With period 4 from 0, advance(10) ticks at 4 and 8 and then leaves the clock at 10 with the
    // next tick due at 12.
    if (!tickDue) break;
    nowMs_ = nextDueMs_;
    lastTickMs_ = nowMs_;
    nextDueMs_ += periodMs_;
    wakeDueMs_ = -1;
    if (handler_) handler_(0);
  }
  nowMs_ = end;
}

void VirtualTimer::stall(int extraPeriods) {
  if (!enabled_) return;
  // With period 4 and next due 8, stall(2) sets the clock to 16 and the next tick to 20.
  nowMs_ = nextDueMs_ + static_cast<long>(extraPeriods) * periodMs_;
  lastTickMs_ = nowMs_;
  nextDueMs_ = nowMs_ + periodMs_;
  wakeDueMs_ = -1;  // the stalled tick meets every deadline it passed
  if (handler_) handler_(extraPeriods);
  // The one-shot timers that fell due during the stall expire late, after it.
  while (VirtualOneShotTimer* oneShot = firstOneShotDue(nowMs_)) oneShot->expire();
}

}  // namespace lyravo::timer
