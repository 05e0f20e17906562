#pragma once
// The counting behind the real-time timer, apart from any event loop: ticks
// are due at absolute deadlines start + k * period, so a late tick does not
// push the later ones back; a tick that comes after a stall reports how many
// whole periods it missed, so that ticks + missed periods always equals the
// elapsed time divided by the period.
//
// The clock is a parameter (a function returning the time) so that tests can
// drive it by hand.
#include <chrono>
#include <cstdint>
#include <functional>

namespace lyravo::timer {

class TickCounter {
 public:
  using Clock = std::chrono::steady_clock;
  using TimePoint = Clock::time_point;
  using Duration = Clock::duration;
  using NowFn = std::function<TimePoint()>;

  explicit TickCounter(NowFn now = &Clock::now) : now_(std::move(now)) {}

  // Starts counting from now. A period below 1 ms is taken as 1 ms.
  void start(std::chrono::milliseconds period) {
    period_ = period.count() > 0 ? Duration(period) : Duration(std::chrono::milliseconds(1));
    start_ = now_();
    counted_ = 0;
    ticks_ = 0;
  }

  // Called when the event loop wakes for a tick. Returns -1 when the next
  // deadline has not come yet (the loop woke early and must wait again),
  // otherwise the number of whole periods missed beyond the one this tick
  // stands for.
  std::int64_t onTick() {
    const std::int64_t elapsed = (now_() - start_) / period_;
    if (elapsed <= counted_) return -1;
    const std::int64_t extra = elapsed - counted_ - 1;
    counted_ = elapsed;
    ++ticks_;
    return extra;
  }

  // When the next tick is due.
  TimePoint nextDeadline() const { return start_ + (counted_ + 1) * period_; }
  // The deadline the last tick stood for (its lateness is measured from it).
  TimePoint lastDeadline() const { return start_ + counted_ * period_; }
  TimePoint startTime() const { return start_; }
  Duration period() const { return period_; }
  // Periods accounted so far: ticks raised + missed periods reported.
  std::int64_t periodsCounted() const { return counted_; }
  std::int64_t ticks() const { return ticks_; }
  TimePoint now() const { return now_(); }

 private:
  NowFn now_;
  Duration period_{std::chrono::milliseconds(4)};
  TimePoint start_{};
  std::int64_t counted_ = 0;
  std::int64_t ticks_ = 0;
};

}  // namespace lyravo::timer
