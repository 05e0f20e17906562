#pragma once
// The "Suivre" play mode (follow the soloist): the musician plays the
// melody on a MIDI instrument and the accompaniment follows, at the
// musician's pace, waiting at a Long passage until the musician's next note.
//
// The start of play (Space, the pedal, Play) hands the accompaniment to a
// Follower instead of the scheduler's steps; the play timer's ticks then
// advance the follower with times from the steady clock (never a count of
// ticks: a tick may come late). Each accompaniment message leaves as the
// step would send its line: the line's verdict for the play mode, layout
// and per-staff routing, and MidiOutput::EmettreMidi with its velocity maps
// and devices. The stop of play goes on as for every mode (Interrompre
// silences what sounds).
//
// The soloist's notes come from a MIDI input port of their own, chosen in
// the File menu and kept in the settings file like the pedal's, or from a
// microphone chosen the same way (see Microphone.h).
//
// Threads: the input backend calls in on its own thread; that side only
// queues the message and calls `wake`, which must get the main thread to
// call drain() soon. Everything else runs on the main thread.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "control/follow/Microphone.h"
#include "platform/audio/AudioInput.h"
#include "platform/midi/MidiInDevices.h"
#include "platform/midi/MidiInQueue.h"
#include "playback/follow/Follower.h"

namespace lyravo::app {
class Session;
}

namespace lyravo::control::follow {

// Milliseconds of the steady clock.
double steadyNowMs();

class SoloistInput {
 public:
  // `input` may be null: the program then has no MIDI input at all.
  SoloistInput(app::Session& session, midi::MidiInBackend* input);
  ~SoloistInput();
  SoloistInput(const SoloistInput&) = delete;
  SoloistInput& operator=(const SoloistInput&) = delete;

  // Called on the input thread after a message was queued.
  std::function<void()> wake;
  // Says something to the musician without stopping the music; empty: a
  // message box.
  std::function<void(const std::string& text, const std::string& title)> notify;
  // A note-on of the soloist, handed over on the main thread.
  std::function<void(int pitch)> notePlayed;

  // The input ports there are now.
  std::vector<std::string> ports() const;
  // Takes `port` (kept in the application settings; empty: none) and opens
  // it; false, after one message, when it cannot be opened.
  bool choose(const std::string& port);
  // At start: the port of the settings file, when there is one.
  void restore();
  const std::string& port() const;
  bool connected() const { return connected_; }
  // Whether a note an octave (or two) off the written one is followed; kept
  // in the application settings, and ticked in the File menu.
  bool octaveSlips() const;
  void setOctaveSlips(bool allowed);

  // Main thread: hands over every note that arrived.
  void drain();
  // Main thread, now and then: a port that disappeared is closed with one
  // message; when it comes back it is opened again.
  void checkPort();
  // The musician is told that nothing listens to the soloist (at a start of
  // play in the follow mode with no input open).
  void sayNotListening();
  // Tells the musician something under the soloist's title, without
  // stopping the music when `notify` is set.
  void say(const std::string& text);

 private:
  int findPort(const std::string& name) const;
  bool openPort(bool sayWhy);

  app::Session& s_;
  midi::MidiInBackend* in_;
  midi::MidiInQueue queue_;
  bool connected_ = false;
};

class FollowPlay {
 public:
  using Clock = std::function<double()>;  // milliseconds

  explicit FollowPlay(app::Session& session, Clock clock = steadyNowMs);

  // How the soloist's notes are matched, taken at every start of play.
  std::function<playback::follow::MatchOptions()> matchOptions;

  // Start of play: in the follow mode, the follower takes the accompaniment
  // from the start line and the play timer runs (true); else nothing (false).
  bool start();
  // Stop of play: the follower is let go.
  void stop();
  bool playing() const { return follower_ != nullptr && !finished_; }

  // A note of the soloist, now.
  void notePlayed(int pitch);
  // A note of the soloist that began at `playedMs` of the play clock (a
  // note heard through the microphone, known some time after its onset).
  void notePlayed(int pitch, double playedMs);
  // While waiting at a Long passage: the soloist's next note taken as
  // played now, so that a press of Space or the pedal goes on (true);
  // false at any other time.
  bool resumeAtLong();
  // A tick (or wake-up) of the play timer: true while the follower takes
  // them, so that no step runs.
  bool tick();
  // Runs first at every tick (the input's drain).
  std::function<void()> beforeTick;

  // The follower of the play under way, or of the last one until the next
  // start; null before any.
  const playback::follow::Follower* follower() const { return follower_.get(); }
  // The score of the last start: the soloist's part and the accompaniment
  // from the start line on.
  const playback::follow::FollowScore& score() const { return score_; }

 private:
  void send(const playback::follow::SentMessage& m);
  // The lines the follower's place has passed: the position, the measures
  // shown, the section counter moved on.
  void showPlace();
  bool reachedEnd() const;
  void end(double nowMs);

  app::Session& s_;
  Clock clock_;
  playback::follow::FollowScore score_;
  std::unique_ptr<playback::follow::Follower> follower_;
  // The line whose note-on sounds, by the follower's channel and note key,
  // so that a release the follower sends on its own leaves as that line's
  // note-off.
  std::map<int, long> onLine_;
  long placeLine_ = 0;  // the last line the place has passed
  bool atLong_ = false;  // waiting at a Long passage for the soloist's next note
  bool finished_ = false;
  double startMs_ = 0.0;  // the play clock at the start
};

// All three, plugged into the session: the start and stop slots of the
// keys, the scheduler's tick slot, and the inputs' notes to the follower.
// The microphone's capture times are on the steady clock: with it, the
// play clock must be the steady clock too.
class FollowMode {
 public:
  FollowMode(app::Session& session, midi::MidiInBackend* input, FollowPlay::Clock clock = steadyNowMs);
  FollowMode(app::Session& session, midi::MidiInBackend* input, lyravo::audio::AudioInput* microphone,
             FollowPlay::Clock clock = steadyNowMs);
  ~FollowMode();
  FollowMode(const FollowMode&) = delete;
  FollowMode& operator=(const FollowMode&) = delete;

  SoloistInput input;
  Microphone microphone;
  FollowPlay play;

  // Keeps the tempo the musician took in the last followed performance as
  // the song's local tempos, and says so (or that there is none to keep:
  // no performance followed yet); true when kept.
  bool keepTempoTaken();

 private:
  app::Session& s_;
};

}  // namespace lyravo::control::follow
