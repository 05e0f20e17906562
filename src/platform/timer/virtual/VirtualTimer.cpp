#include "platform/timer/virtual/VirtualTimer.h"

#include <algorithm>

#include "platform/timer/virtual/VirtualOneShotTimer.h"

namespace lyravo::timer {

void VirtualTimer::setEnabled(bool enabled) {
  if (enabled && !enabled_) nextDueMs_ = nowMs_ + periodMs_;
  enabled_ = enabled;
}

void VirtualTimer::attach(VirtualOneShotTimer& oneShot) { oneShots_.push_back(&oneShot); }

void VirtualTimer::detach(VirtualOneShotTimer& oneShot) {
  oneShots_.erase(std::remove(oneShots_.begin(), oneShots_.end(), &oneShot), oneShots_.end());
}

VirtualOneShotTimer* VirtualTimer::firstOneShotDue(long endMs) const {
  VirtualOneShotTimer* first = nullptr;
  for (VirtualOneShotTimer* t : oneShots_) {
    if (t->active() && t->dueMs() <= endMs && (!first || t->dueMs() < first->dueMs())) first = t;
  }
  return first;
}

void VirtualTimer::advance(long ms) {
  const long end = nowMs_ + ms;
  for (;;) {
    const bool tickDue = enabled_ && nextDueMs_ <= end;
    VirtualOneShotTimer* oneShot = firstOneShotDue(end);
    if (oneShot && (!tickDue || oneShot->dueMs() < nextDueMs_)) {
      nowMs_ = std::max(nowMs_, oneShot->dueMs());
      oneShot->expire();
      continue;
    }
    if (!tickDue) break;
    nowMs_ = nextDueMs_;
    nextDueMs_ += periodMs_;
    if (handler_) handler_(0);
  }
  nowMs_ = end;
}

void VirtualTimer::stall(int extraPeriods) {
  if (!enabled_) return;
  nowMs_ = nextDueMs_ + static_cast<long>(extraPeriods) * periodMs_;
  nextDueMs_ = nowMs_ + periodMs_;
  if (handler_) handler_(extraPeriods);
  // The one-shot timers that fell due during the stall expire late, after it.
  while (VirtualOneShotTimer* oneShot = firstOneShotDue(nowMs_)) oneShot->expire();
}

}  // namespace lyravo::timer
