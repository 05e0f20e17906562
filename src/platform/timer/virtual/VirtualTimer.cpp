#include "platform/timer/virtual/VirtualTimer.h"

namespace lyravo::timer {

void VirtualTimer::setEnabled(bool enabled) {
  if (enabled && !enabled_) nextDueMs_ = nowMs_ + periodMs_;
  enabled_ = enabled;
}

void VirtualTimer::advance(long ms) {
  const long end = nowMs_ + ms;
  while (enabled_ && nextDueMs_ <= end) {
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
}

}  // namespace lyravo::timer
