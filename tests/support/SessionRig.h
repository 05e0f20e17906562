#pragma once
// A headless session: in-memory MIDI devices, the virtual clock, a wave
// player and a view chosen by the test, with the French messages loaded as
// at start-up. Rigs derive from it and add the handlers they exercise.
#include <chrono>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "app/Session.h"
#include "i18n/Language.h"
#include "platform/audio/NullWavePlayer.h"
#include "platform/midi/memory/MemoryMidiDevices.h"
#include "platform/timer/virtual/VirtualTimer.h"
#include "playback/MidiOutput.h"
#include "playback/Scheduler.h"

namespace lyravo::test {

template <class View, class Wave = audio::NullWavePlayer>
class SessionRig {
 public:
  SessionRig() { prepare(); }
  explicit SessionRig(std::vector<std::string> deviceNames) : devices(std::move(deviceNames)) { prepare(); }
  SessionRig(const SessionRig&) = delete;
  SessionRig& operator=(const SessionRig&) = delete;

  // Accompaniment on device 0 and melody on device 1; the MIDI output never
  // sleeps, and each tick of the virtual clock
  // stamps the devices with its time before the scheduler runs, so a test
  // plays a whole song in no real time and reads exact times back.
  void playOnVirtualClock() {
    session.app.deviceFA = 0;
    session.app.staffDevice[0] = 1;
    auto& midi = session.midi();
    midi.setPause([](std::chrono::microseconds) {});
    clock.setTickHandler([this](int extra) {
      devices.setNowMs(clock.nowMs());
      session.scheduler().tick(extra);
    });
    clock.setWakeHandler([this] {
      devices.setNowMs(clock.nowMs());
      session.scheduler().wake();
    });
  }
  // Velocities leave as written in the song: no curve, no offset.
  void keepVelocities() {
    for (int i = 1; i < 128; ++i) {
      session.song.velocityMapFM[static_cast<std::size_t>(i)] = i;
      session.song.velocityMapFA[static_cast<std::size_t>(i)] = i;
    }
    session.settings.velocityOffset = 0;
  }
  void advance(long ms) { clock.advance(ms); }

  // A press or release of `key` as the window hands it over: to the window
  // first, then, unless the window took it, to `focused`, the control that
  // holds the focus.
  void keyDown(int key, int shift = 0, const std::string& focused = "cmdPlay") {
    raiseKey(app::ControlEvent::KeyDown, key, shift, focused);
  }
  void keyUp(int key, int shift = 0, const std::string& focused = "cmdPlay") {
    raiseKey(app::ControlEvent::KeyUp, key, shift, focused);
  }

  // The session keeps references to everything above it.
  midi::MemoryMidiDevices devices;
  timer::VirtualTimer clock;
  Wave wave;
  View view;
  base::FakeTimeOfDay timeOfDay;  // the time of day the session reads
  app::Session session{app::Platform{devices, clock, wave, view}};

 private:
  void prepare() {
    session.setTimeOfDay(timeOfDay);
    i18n::ChargerTaal(session.messages);
  }
  void raiseKey(app::ControlEvent event, int key, int shift, const std::string& focused) {
    app::EventArgs a;
    a.keyCode = key;
    a.shift = shift;
    session.events.raise("frmMain", event, a);
    if (!a.handled && !focused.empty()) session.events.raise(focused, event, a);
  }
};

}  // namespace lyravo::test
