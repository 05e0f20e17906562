#pragma once
// The shared state of one running program: the song, its settings, the
// application settings, the message table, the screen state, and the MIDI
// output and scheduler that work on them. Everything runs on the main thread.
#include <memory>

#include "app/AppSettings.h"
#include "app/ControlEvents.h"
#include "app/ScreenState.h"
#include "app/Screens.h"
#include "app/ShellState.h"
#include "app/View.h"
#include "app/KeyHooks.h"
#include "base/TimeOfDay.h"
#include "i18n/MessageTable.h"
#include "platform/audio/WavePlayer.h"
#include "platform/midi/MidiOutDevices.h"
#include "platform/timer/HiTimer.h"
#include "app/LoadHooks.h"
#include "song/Song.h"
#include "song/SongSettings.h"
#include "song/library/Catalogue.h"
#include "synth/Routing.h"

namespace lyravo::playback {
class MidiOutput;
class Scheduler;
}  // namespace lyravo::playback

namespace lyravo::app {

// The platform stand-ins a session talks to; owned by whoever creates it
// (the window, the command-line tool or a test).
struct Platform {
  midi::MidiOutDevices& devices;
  timer::HiTimer& timer;
  audio::WavePlayer& wave;
  View& view;
};

class Session {
 public:
  explicit Session(Platform platform);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  Platform platform;
  song::Song song;
  song::SongSettings settings;
  AppSettings app;
  i18n::MessageTable messages;
  ScreenState screen;
  ScreenDispatch screens;
  synth::Routing routing;  // per-staff routing and the device names found at opening
  ControlEvents events;  // clicks, keys, focus of the window's controls
  ShellState shell;      // picture panel, keyboard flags, window scale
  song::library::Catalogue catalogue;  // the song lists of the folder last opened
  song::LoadHooks loadHooks;  // steps of opening a song that other parts own
  KeyHooks keyHooks;  // commands the musician's keys reach in other parts

  playback::MidiOutput& midi() { return *midi_; }
  playback::Scheduler& scheduler() { return *scheduler_; }
  View& view() { return platform.view; }

  // The time of day (when play started, how long the foot mouse was held,
  // the stamps of the journal and of the struck keys): the system clock
  // unless a test or the tool hands its own, which must outlive the session.
  base::TimeOfDay& timeOfDay() { return *timeOfDay_; }
  void setTimeOfDay(base::TimeOfDay& clock) { timeOfDay_ = &clock; }

 private:
  base::SystemTimeOfDay systemTimeOfDay_;
  base::TimeOfDay* timeOfDay_ = &systemTimeOfDay_;
  std::unique_ptr<playback::MidiOutput> midi_;
  std::unique_ptr<playback::Scheduler> scheduler_;
};

}  // namespace lyravo::app
