#pragma once
// The soloist heard through a microphone, for the "Suivre" play mode: a
// singer or an acoustic instrument. The device is chosen in the File menu
// and kept in the settings file like the soloist's MIDI input; what it
// captures goes to the note detector, and each note heard is handed over
// with its onset time (the detection latency taken off). While the play
// mode is "Suivre", the note heard is shown where the play mode's name is
// ("La5"; the name again in silence), so that a singer can check the
// microphone before and while playing.
//
// Threads: the audio input calls in on the thread that owns it (the
// window's thread in the program); everything here runs there.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioInput.h"
#include "playback/listen/HeardRecording.h"
#include "playback/listen/NoteDetector.h"

namespace lyravo::app {
class Session;
}

namespace lyravo::control::follow {

class Microphone {
 public:
  // `input` may be null: the program then has no audio input at all.
  Microphone(app::Session& session, lyravo::audio::AudioInput* input);
  ~Microphone();
  Microphone(const Microphone&) = delete;
  Microphone& operator=(const Microphone&) = delete;

  // Says something to the musician without stopping the music; empty: a
  // message box.
  std::function<void(const std::string& text, const std::string& title)> notify;
  // A note heard: its pitch and when it began, on the capture clock (the
  // steady clock).
  std::function<void(int pitch, double onsetMs)> notePlayed;

  // The input devices there are now.
  std::vector<std::string> devices() const;
  // Takes `device` (kept in the application settings; empty: none) and
  // opens it; false, after one message, when it cannot be opened.
  bool choose(const std::string& device);
  // At start: the microphone of the settings file, when there is one.
  void restore();
  const std::string& device() const;
  bool listening() const { return listening_; }
  // Now and then: a device that stopped or disappeared is closed with one
  // message; when it comes back it is opened again.
  void checkDevice();
  // The range of the part the soloist plays, taken at each start of play,
  // so that a note heard an octave off is taken in the part's octave.
  void setPartRange(playback::listen::PartRange range);
  // The note shown now (-1: none).
  int shownPitch() const { return shown_; }

  // What the device captured (the input's receive).
  void heard(const lyravo::audio::CapturedBlock& block);

 private:
  bool openDevice(bool sayWhy);
  void show(int pitch);
  void say(const std::string& text);

  app::Session& s_;
  lyravo::audio::AudioInput* in_;
  std::unique_ptr<playback::listen::NoteDetector> detector_;
  playback::listen::PartRange range_;
  std::vector<playback::listen::DetectedNote> notes_;
  bool listening_ = false;
  int shown_ = -1;
};

}  // namespace lyravo::control::follow
