#pragma once
// The periodic timer that paces play: a period in milliseconds, an enabled
// state, and a tick that tells how many whole periods were missed since the
// previous tick (0 when on time). Ticks are raised on the main thread.
//
// Between two ticks the timer can also wake once for a deadline of its
// owner (a note due 2 ms after a tick): the period goes on as before, the
// wake-up only lets that deadline be met instead of waiting for the tick.
#include <functional>

namespace lyravo::timer {

class HiTimer {
 public:
  using TickHandler = std::function<void(int extraPeriods)>;
  using WakeHandler = std::function<void()>;
  virtual ~HiTimer() = default;
  virtual void setPeriodMs(int ms) = 0;
  virtual int periodMs() const = 0;
  virtual void setEnabled(bool enabled) = 0;
  virtual bool enabled() const = 0;
  virtual void setTickHandler(TickHandler handler) = 0;
  // Asks for one wake-up `offsetMs` after the deadline of the last tick (or
  // after the start, before the first tick). Only an offset that falls
  // before the next tick is kept; a new request replaces the one pending,
  // and a tick or disabling the timer drops it. The wake-up counts no period.
  virtual void wakeAfterLastTick(int offsetMs) = 0;
  virtual void setWakeHandler(WakeHandler handler) = 0;
};

}  // namespace lyravo::timer
