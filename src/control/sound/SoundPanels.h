#pragma once
// The sound panels of the performance screen, sharing the work area and
// the general-purpose buttons (cmdOK confirms and keeps the panel open,
// cmdOK1 closes):
//  - velocity (cmdVelo, screen state 11): the target ranges of melody and
//    accompaniment on two sliders, and the melody-accompaniment gap;
//  - volume (cmdVolume, state 13): the main volume of each channel, sent at
//    once and again at every start of play;
//  - transposition (cmdTranspo, state 9): the transposition, and the key of
//    the soloist's instrument found against a sounding reference tone;
//  - pitch (cmdTessiture, state 27): the way to the tessitura display.
#include <functional>

#include "app/Screens.h"

namespace lyravo::app {
class Session;
}

namespace lyravo::control::sound {

class SoundPanels : public app::ScreenHandler {
 public:
  explicit SoundPanels(app::Session& session);
  ~SoundPanels() override;
  SoundPanels(const SoundPanels&) = delete;
  SoundPanels& operator=(const SoundPanels&) = delete;

  void openVelocity();
  void openVolume();
  void openTransposition();
  void openPitch();

  void cmdOK() override;
  void cmdOK1() override;
  void cmdTriAuteur() override;

  // Velocity panel: the option chosen, and a slider moved (released = the
  // change event at the end of a drag or a key step).
  void chooseVelocityOption();
  void slider1Moved(bool released);
  void slider2Moved(bool released);
  // Volume panel: a channel chosen; "+"/"-" typed in a list (true when used).
  void chooseChannel();
  bool volumeKey(const char* list, int character);
  // Transposition panel: transposition or soloist's key; the list moved;
  // "+"/"-" typed.
  void chooseTranspositionOption();
  void transpositionListChanged();
  bool transpositionKey(int character);

  // The tessitura display of the pitch panel; nothing happens while empty.
  std::function<void()> openTessitura;

 private:
  enum class VelocityOption { Accpt, Melody, Gap };
  VelocityOption velocityOption() const;
  void showVelocityRange();
  void confirmVelocity();
  void confirmVolume();
  void confirmTransposition();
  void startReferenceTone();
  void stopReferenceTone();
  void close();
  app::Session& s_;
  bool positioning_ = false;   // sliders moved by the panel itself
  int ignoreChanges_ = 0;      // change events the panel's own snap causes
  long savedLine_ = 0;         // the play cursor while the reference tone sounds
};

}  // namespace lyravo::control::sound
