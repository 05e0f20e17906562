#pragma once
// The musician's side of the instrument adaptations, in the real-piano and
// organ menus:
//  - the repeated-notes panel (screen state 37): A4 struck over and over,
//    with the silence between strikes set on the slider, to hear whether
//    the connected piano repeats that fast;
//  - the trill accent ("Trilles") and its help, the piano type (hammer or
//    electronic, upright), the constant soft pedal;
//  - the lengthening of short notes and the separation of close notes, in
//    both menus;
//  - the organ: connecting and disconnecting it, the octave screen, the
//    overflow notes and the help.
// It also fills the loader's slots of the song adaptations.
#include "app/Screens.h"

namespace lyravo::app {
class Session;
}

namespace lyravo::control::adapt {

// The piano-type question (hammer piano or electronic one): sets
// electronicPiano from the answer and says whether it changed. The menu
// item reloads the song after a change; the settings reader asks the same
// question when no settings file exists yet, without a reload.
bool askPianoKind(app::Session& session);

class Adaptations : public app::ScreenHandler {
 public:
  explicit Adaptations(app::Session& session);
  ~Adaptations() override;
  Adaptations(const Adaptations&) = delete;
  Adaptations& operator=(const Adaptations&) = delete;

  // Repeated-notes panel.
  void mnuNotesRepet();
  void cmdOK() override;        // starts or stops the test
  void cmdOK1() override;       // closes
  void cmdTriTitre() override;  // closes
  void sliderMoved();
  bool repeatTestRunning() const { return testRunning_; }

  // Real-piano menu.
  void mnuAccentTrilles();
  void mnuAideAccentTrilles();
  void mnuPianoElectro();
  void mnuPianoBuffet();
  void mnuPedSoft();
  void lengthenDialog();  // mnuAllongerNotes, mnuAllongerNotesPiano
  void separateDialog();  // mnuSeparerNotes, mnuSeparerNotesPiano

  // Organ menu.
  void mnuDecapPrgChg();
  void mnuOctave();
  void mnuDebordantes();
  void mnuAideOrgue();
  void mnuAppliquerPseudoPedale();  // explains the pseudo-pedal and says whether it is in force

  // The separation has not run for the song in hand (set before each
  // song's separation step, cleared when the separation runs).
  bool separationPending() const { return separationPending_; }
  // The value last typed in the lengthening dialog, sign included.
  long lengthenNotesTyped() const { return lengthenNotesTyped_; }

 private:
  void stopRepeatTest();
  void closeRepeatPanel();
  void trillAccentConfirmed();
  void reloadSong();
  bool songLoaded() const;
  void keepPedalMarksInMeasures();
  app::Session& s_;
  bool testRunning_ = false;
  bool separationPending_ = false;
  long lengthenNotesTyped_ = 0;
};

}  // namespace lyravo::control::adapt
