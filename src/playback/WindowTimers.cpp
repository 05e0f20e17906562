/*
 * Wires the scheduler's two window timers and a MIDI output's slow note-off timer, and undoes both
 * wirings. connectWindowTimers sends each timer's expiry to the matching scheduler handler and
 * fills the scheduler's startOneShot hook. connectSlowNoteOffTimer runs one pending continuation
 * per timer expiry. The handlers capture the scheduler and timer by reference, so each disconnect
 * must run before those objects go.
 */
#include "playback/WindowTimers.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "playback/MidiOutput.h"
#include "playback/Scheduler.h"

namespace lyravo::playback {

void connectWindowTimers(Scheduler& scheduler, WindowTimers timers) {
  timers.TimerVB6.setExpiryHandler([&scheduler] { scheduler.TimerVB6(); });
  timers.TimerVB7.setExpiryHandler([&scheduler] { scheduler.TimerVB7(); });
  // The struct holds references, so this copy still starts the caller's own timers.
  scheduler.hooks.startOneShot = [timers](WindowTimer which, int intervalMs) {
    (which == WindowTimer::VB6 ? timers.TimerVB6 : timers.TimerVB7).start(intervalMs);
  };
}

void disconnectWindowTimers(Scheduler& scheduler, WindowTimers timers) {
  timers.TimerVB6.stop();
  timers.TimerVB7.stop();
  timers.TimerVB6.setExpiryHandler(nullptr);
  timers.TimerVB7.setExpiryHandler(nullptr);
  scheduler.hooks.startOneShot = nullptr;
}

void connectSlowNoteOffTimer(MidiOutput& midi, timer::OneShotTimer& timer) {
  // One wait at a time: a new silencing finishes the previous one first.
  auto pending = std::make_shared<std::function<void()>>();
  timer.setExpiryHandler([pending] {
    // Cleared before the call, so a continuation that schedules another wait keeps its new one.
    auto then = std::move(*pending);
    *pending = nullptr;
    if (then) then();
  });
  midi.setLater([&timer, pending](std::chrono::microseconds delay, std::function<void()> then) {
    *pending = std::move(then);
    // Rounds up so the wait is never shorter than asked: 1500 µs starts a 2 ms timer.
    timer.start(static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(delay).count()));
  });
}

void disconnectSlowNoteOffTimer(MidiOutput& midi, timer::OneShotTimer& timer) {
  timer.stop();
  // Sends what still waits while the later hook is still in place.
  midi.FinishSlowNoteOffs();
  midi.setLater(nullptr);
  timer.setExpiryHandler(nullptr);
}

}  // namespace lyravo::playback
