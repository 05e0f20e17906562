#pragma once
// The periodic timer that paces play: a period in milliseconds, an enabled
// state, and a tick that tells how many whole periods were missed since the
// previous tick (0 when on time). Ticks are raised on the main thread.
#include <functional>

namespace lyravo::timer {

class HiTimer {
 public:
  using TickHandler = std::function<void(int extraPeriods)>;
  virtual ~HiTimer() = default;
  virtual void setPeriodMs(int ms) = 0;
  virtual int periodMs() const = 0;
  virtual void setEnabled(bool enabled) = 0;
  virtual bool enabled() const = 0;
  virtual void setTickHandler(TickHandler handler) = 0;
};

}  // namespace lyravo::timer
