#include "playback/WindowTimers.h"

#include <string>

#include "playback/Scheduler.h"

namespace lyravo::playback {

void connectWindowTimers(Scheduler& scheduler, WindowTimers timers) {
  timers.TimerVB6.setExpiryHandler([&scheduler] { scheduler.TimerVB6(); });
  timers.TimerVB7.setExpiryHandler([&scheduler] { scheduler.TimerVB7(); });
  scheduler.hooks.startOneShot = [timers](const std::string& name, int intervalMs) {
    if (name == kTimerVB6) timers.TimerVB6.start(intervalMs);
    if (name == kTimerVB7) timers.TimerVB7.start(intervalMs);
  };
}

void disconnectWindowTimers(Scheduler& scheduler, WindowTimers timers) {
  timers.TimerVB6.stop();
  timers.TimerVB7.stop();
  timers.TimerVB6.setExpiryHandler(nullptr);
  timers.TimerVB7.setExpiryHandler(nullptr);
  scheduler.hooks.startOneShot = nullptr;
}

}  // namespace lyravo::playback
