#include "platform/timer/qt/QtHiTimer.h"

#include <algorithm>
#include <thread>

namespace lyravo::timer {

namespace {
using std::chrono::milliseconds;
using std::chrono::nanoseconds;
// Woken this early by Qt, the rest is slept with nanosecond precision. Qt's
// event loop only counts whole milliseconds and wakes up to one late.
constexpr auto kPrecisionMargin = milliseconds(1);
// Beyond this the early wake-up is re-armed instead of slept (keeps the main
// thread free when Qt wakes far too early, which it should not).
constexpr auto kLongestSleep = milliseconds(2);
}  // namespace

QtHiTimer::QtHiTimer(QObject* parent) : QObject(parent) {
  qtimer_.setSingleShot(true);
  qtimer_.setTimerType(Qt::PreciseTimer);
  connect(&qtimer_, &QTimer::timeout, this, &QtHiTimer::onTimeout);
}

void QtHiTimer::setPeriodMs(int ms) {
  periodMs_ = ms > 0 ? ms : 1;
  if (enabled_) {
    counter_.start(milliseconds(periodMs_));
    arm();
  }
}

void QtHiTimer::setEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  if (enabled_) {
    counter_.start(milliseconds(periodMs_));
    arm();
  } else {
    qtimer_.stop();
  }
}

void QtHiTimer::arm() {
  const auto remaining = counter_.nextDeadline() - counter_.now();
  // Whole milliseconds, rounded up, less the margin slept precisely.
  const auto ms = std::chrono::ceil<milliseconds>(remaining) - kPrecisionMargin;
  qtimer_.start(static_cast<int>(std::max<milliseconds::rep>(0, ms.count())));
}

void QtHiTimer::onTimeout() {
  if (!enabled_) return;
  const auto deadline = counter_.nextDeadline();
  const auto remaining = deadline - counter_.now();
  if (remaining > kLongestSleep) {
    arm();
    return;
  }
  if (remaining > nanoseconds::zero()) std::this_thread::sleep_until(deadline);
  const auto extra = counter_.onTick();
  if (extra < 0) {  // the clock says not yet: wait again
    arm();
    return;
  }
  if (handler_) handler_(static_cast<int>(extra));
  // The handler may have disabled the timer, or restarted it with a new period.
  if (enabled_ && !qtimer_.isActive()) arm();
}

}  // namespace lyravo::timer
