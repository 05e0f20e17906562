#pragma once
// A MIDI foot switch, or the sustain pedal of the musician's keyboard, as the
// musician's pedal. A press goes through exactly the floor mouse's handlers
// (the window's right-button press and release), so every rule of the foot
// mouse holds: start, the Long-passage presses, resume, stop, the page
// turning of the score learning view.
//
// A pedal is held down, not clicked: on the performance screen the command
// runs at the press (the right-button release follows at once), elsewhere the
// release comes with the pedal's own release, so the hold time still tells
// a short press from a long one.
//
// Threads: the input backend calls in on its own thread; that side only
// queues the message (lock-free) and calls `wake`, which must get the main
// thread to call drain() soon (main.cpp: a Qt event-loop wake-up). The
// timer tick and every command run on the main thread, as always.
#include <functional>
#include <string>
#include <vector>

#include "app/AppSettings.h"
#include "platform/midi/MidiInDevices.h"
#include "platform/midi/MidiInQueue.h"

namespace lyravo::app {
class Session;
}

namespace lyravo::control::keys {

enum class PedalEdge { kNone, kPress, kRelease };
// What one message means for a pedal chosen as `choice` (a controller value
// of 64 or more is down, below is up; with anyNote a note-on with a velocity
// is down and a note-off, or a note-on without velocity, is up).
PedalEdge pedalEdge(const app::MidiPedalChoice& choice, const midi::MidiInMessage& m);

// The same port seen again: ALSA ports carry a client:port address at the end
// of their name, which changes when a USB device is plugged in again.
bool samePort(const std::string& a, const std::string& b);

class MidiPedal {
 public:
  MidiPedal(app::Session& session, midi::MidiInBackend& input);
  ~MidiPedal();
  MidiPedal(const MidiPedal&) = delete;
  MidiPedal& operator=(const MidiPedal&) = delete;

  // Called on the input thread after a message was queued.
  std::function<void()> wake;
  // Says something to the musician without stopping the music; empty: a
  // message box.
  std::function<void(const std::string& text, const std::string& title)> notify;

  // The input ports there are now.
  std::vector<std::string> ports() const;
  // Takes `choice` (kept in the application settings) and opens its port;
  // false, after one message, when the port cannot be opened.
  bool choose(const app::MidiPedalChoice& choice);
  // At start: the choice of the settings file, when there is one.
  void restore();
  const app::MidiPedalChoice& choice() const;
  bool connected() const { return connected_; }

  // Main thread: acts on every message that arrived.
  void drain();
  // Main thread, now and then: a port that disappeared is closed with one
  // message (keyboard and mouse go on working); when it comes back it is
  // opened again.
  void checkPort();

 private:
  int findPort(const std::string& name) const;
  bool openPort(bool sayWhy);
  void press();
  void release();
  // One message about the port, with what still works.
  void say(int message);

  app::Session& s_;
  midi::MidiInBackend& in_;
  midi::MidiInQueue queue_;
  bool connected_ = false;
  bool down_ = false;
  bool releaseOwed_ = false;
};

}  // namespace lyravo::control::keys
