#include "platform/timer/qt/QtHiTimer.h"

#include <QSocketNotifier>

#include <algorithm>
#include <cstdint>
#include <thread>

#if defined(__linux__)
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>
#define LYRAVO_HAVE_TIMERFD 1
#endif

namespace lyravo::timer {

namespace {
using std::chrono::milliseconds;
using std::chrono::nanoseconds;
// Fallback only: woken this early by Qt (which counts whole milliseconds and
// may wake up to one late), the rest is slept with nanosecond precision.
constexpr auto kPrecisionMargin = milliseconds(1);
constexpr auto kLongestSleep = milliseconds(2);
}  // namespace

QtHiTimer::QtHiTimer(QObject* parent, Wake wake) : QObject(parent), wake_(wake) {}

// Made on first use rather than in the constructor: a socket notifier needs
// the thread's event dispatcher, which exists only once the application does.
void QtHiTimer::ensureWakeSource() {
  if (wakeReady_) return;
  wakeReady_ = true;
#ifdef LYRAVO_HAVE_TIMERFD
  // steady_clock is CLOCK_MONOTONIC here, so its deadlines can be handed
  // to the kernel as they are.
  static_assert(std::is_same_v<TickCounter::Clock, std::chrono::steady_clock>);
  if (wake_ == Wake::kBest) timerFd_ = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
  if (timerFd_ >= 0) {
    notifier_ = new QSocketNotifier(timerFd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &QtHiTimer::onWake);
    return;
  }
#endif
  qtimer_.setSingleShot(true);
  qtimer_.setTimerType(Qt::PreciseTimer);
  connect(&qtimer_, &QTimer::timeout, this, &QtHiTimer::onWake);
}

QtHiTimer::~QtHiTimer() {
  if (timerFd_ >= 0) {
    delete notifier_;  // before the descriptor it watches goes away
    ::close(timerFd_);
  }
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
  wakePending_ = false;
  if (enabled_) {
    counter_.start(milliseconds(periodMs_));
    arm();
  } else {
    disarm();
  }
}

void QtHiTimer::wakeAfterLastTick(int offsetMs) {
  if (!enabled_) return;
  const auto at = counter_.lastDeadline() + milliseconds(std::max(offsetMs, 0));
  // A deadline the next tick meets anyway needs no wake-up of its own; one
  // already passed is met at once.
  wakePending_ = at < counter_.nextDeadline() && offsetMs > 0;
  if (!wakePending_) return;
  wakeAt_ = at;
  arm();
}

TickCounter::TimePoint QtHiTimer::nextWake() const {
  const auto tick = counter_.nextDeadline();
  return wakePending_ && wakeAt_ < tick ? wakeAt_ : tick;
}

void QtHiTimer::arm() {
  ensureWakeSource();
  armed_ = true;
#ifdef LYRAVO_HAVE_TIMERFD
  if (timerFd_ >= 0) {
    const auto ns = std::chrono::duration_cast<nanoseconds>(nextWake().time_since_epoch()).count();
    itimerspec spec{};
    spec.it_value.tv_sec = static_cast<time_t>(ns / 1000000000);
    spec.it_value.tv_nsec = static_cast<long>(ns % 1000000000);
    if (spec.it_value.tv_sec == 0 && spec.it_value.tv_nsec == 0) spec.it_value.tv_nsec = 1;  // 0 would disarm
    ::timerfd_settime(timerFd_, TFD_TIMER_ABSTIME, &spec, nullptr);
    return;
  }
#endif
  const auto remaining = nextWake() - counter_.now();
  const auto ms = std::chrono::ceil<milliseconds>(remaining) - kPrecisionMargin;
  qtimer_.start(static_cast<int>(std::max<milliseconds::rep>(0, ms.count())));
}

void QtHiTimer::disarm() {
  armed_ = false;
#ifdef LYRAVO_HAVE_TIMERFD
  if (timerFd_ >= 0) {
    itimerspec off{};
    ::timerfd_settime(timerFd_, 0, &off, nullptr);
    std::uint64_t expirations;
    while (::read(timerFd_, &expirations, sizeof expirations) > 0) {
    }
    return;
  }
#endif
  qtimer_.stop();
}

void QtHiTimer::onWake() {
#ifdef LYRAVO_HAVE_TIMERFD
  if (timerFd_ >= 0) {
    std::uint64_t expirations;
    if (::read(timerFd_, &expirations, sizeof expirations) <= 0) return;  // spurious wake-up
  }
#endif
  armed_ = false;
  if (!enabled_) return;
  if (timerFd_ < 0) {
    const auto deadline = nextWake();
    const auto remaining = deadline - counter_.now();
    if (remaining > kLongestSleep) {
      arm();
      return;
    }
    if (remaining > nanoseconds::zero()) std::this_thread::sleep_until(deadline);
  }
  const auto extra = counter_.onTick();
  if (extra < 0) {
    // No tick yet: either the wake-up asked for between ticks, or an early
    // wake (the clock says not yet) that waits again.
    if (wakePending_ && counter_.now() >= wakeAt_) {
      wakePending_ = false;
      if (wakeHandler_) wakeHandler_();
      if (enabled_ && !armed_) arm();
      return;
    }
    arm();
    return;
  }
  // The tick meets whatever deadline was pending before it.
  wakePending_ = false;
  if (handler_) handler_(static_cast<int>(extra));
  // The handler may have disabled the timer, or restarted it (then it is armed).
  if (enabled_ && !armed_) arm();
}

}  // namespace lyravo::timer
