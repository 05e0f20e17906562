#pragma once
// How the window shows what the MIDI output and the scheduler report: the
// pedal indicators, the drawn keyboards, the Long label, the conductor cue,
// the position label and the end of the song.
#include <string>

#include "playback/PlaybackDisplay.h"

namespace lyravo::app {

class Session;

class PlaybackView final : public playback::MidiDisplay, public playback::SchedulerDisplay {
 public:
  explicit PlaybackView(Session& session) : s_(session) {}

  // What the MIDI output shows.
  void pedalShown(long controller, bool down) override;
  void noDevice() override;
  void deviceGone(const std::string& entry) override;
  long referenceToneNote() const override;
  bool keyboardsShown() const override;
  void paintKey(int keyboard, int key, unsigned colour) override;

  // What the scheduler shows.
  void processEvents() override;
  void longSkipShown(bool phase) override;
  void longWaitShown(bool phase) override;
  void longPausedByPress() override;
  void longCleared() override;
  void cueLit() override;
  void cueOut() override;
  void endPress() override;
  void songEndShown() override;
  void measureShown(long phrase, const std::string& measureLabel) override;
  void positionBlink(bool on) override;
  void positionRefreshed() override;
  void positionRefreshedAt(long line) override;
  void sustainIndicatorOff() override;
  void menusEnabled() override;
  void focusOnPlay() override;
  void languageMenuDisabled() override;
  int testSlider() const override;

 private:
  bool inTempoEditor() const;
  // The Long label's font: smaller while a score text is shown.
  double longFont(double withScore, double without) const;
  void flashLong(bool phase, unsigned first, unsigned second, double fontWithScore, double fontWithout,
                 int message);

  Session& s_;
};

}  // namespace lyravo::app
