#pragma once
// A one-shot window timer: started with an interval, it expires once, stops
// itself and then calls its handler (which may start it again). Starting it
// while it runs counts the interval again from now. Expiries are raised on
// the main thread, between the ticks of the play timer.
#include <functional>

namespace lyravo::timer {

class OneShotTimer {
 public:
  using ExpiryHandler = std::function<void()>;
  virtual ~OneShotTimer() = default;
  // An interval below 0 counts as 0: the timer expires at the next turn.
  virtual void start(int intervalMs) = 0;
  virtual void stop() = 0;
  virtual bool active() const = 0;
  virtual void setExpiryHandler(ExpiryHandler handler) = 0;
};

}  // namespace lyravo::timer
