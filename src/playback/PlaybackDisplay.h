#pragma once
// What the MIDI output and the scheduler show, and tell, the window. The
// engine says what happened ("the Long label blinks", "a pedal went
// down"); the window decides which label, colour and message show it. The
// program's window and the tests each give their own.
#include <string>

namespace lyravo::playback {

class MidiDisplay {
 public:
  virtual ~MidiDisplay() = default;
  // A pedal controller (64 sustain, 66 sostenuto, 67 soft) went down or up.
  virtual void pedalShown(long controller, bool down) = 0;
  // No MIDI output device exists: the musician is told so.
  virtual void noDevice() = 0;
  // A device chosen in the set-up is gone (its list entry given): its notes
  // go to the first device, the built-in synthesizer.
  virtual void deviceGone(const std::string& entry) {}
  // The note of the transposition panel's reference tone, as chosen in its
  // list (middle C for the value 0).
  virtual long referenceToneNote() const = 0;
  // The drawn keyboards: whether they are shown, and painting one key
  // (keyboard 1 or 2, key index of KeyIndexOfNote, colour).
  virtual bool keyboardsShown() const = 0;
  virtual void paintKey(int keyboard, int key, unsigned colour) = 0;
};

class SchedulerDisplay {
 public:
  virtual ~SchedulerDisplay() = default;
  // The window handles the input that is waiting; a key handler may stop
  // play meanwhile.
  virtual void processEvents() = 0;
  // The Long label. `phase` alternates at every call, so the label flashes:
  // a passage played through on its own (blinking), a pause that waits for
  // the musician, the same pause entered by a press; then cleared.
  virtual void longSkipShown(bool phase) = 0;
  virtual void longWaitShown(bool phase) = 0;
  virtual void longPausedByPress() = 0;
  virtual void longCleared() = 0;
  // The conductor cue: lit when its time is up, put out after the reaction time.
  virtual void cueLit() = 0;
  virtual void cueOut() = 0;
  // The end of the song is reached: first the pedal press that stops play
  // (the window's key handling does it), then the end shown.
  virtual void endPress() = 0;
  virtual void songEndShown() = 0;
  // Position: a measure start reached (its phrase and label), the position label
  // blinking in step with the measures, the position refreshed for the
  // current line or for an earlier one (a note played late by the latency
  // compensation).
  virtual void measureShown(long phrase, const std::string& measureLabel) = 0;
  virtual void positionBlink(bool on) = 0;
  virtual void positionRefreshed() = 0;
  virtual void positionRefreshedAt(long line) = 0;
  // The sustain pedal indicator back to rest.
  virtual void sustainIndicatorOff() = 0;
  // Play has ended: the menus usable again; the focus back on Play; the
  // language menu closed (end of note-by-note listening).
  virtual void menusEnabled() = 0;
  virtual void focusOnPlay() = 0;
  virtual void languageMenuDisabled() = 0;
  // The slider of the repeated-note and pedal test panels.
  virtual int testSlider() const = 0;
};

}  // namespace lyravo::playback
