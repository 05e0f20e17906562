#pragma once
// The two dialogues of a song's interpretations, in the work area of the
// main window:
//  - the choice (screen state 10), opened by cmdDefault and by the loader
//    when the song has interpretations: a letter shows its summary; OK
//    applies it, "Par Défaut" the default settings, "Supprimer" deletes it,
//    "?" explains the summary, Annuler keeps the song's own settings. The
//    song load that waited for the choice goes on afterwards.
//  - the save (screen state 20), opened by cmdLong ("Enregistrer") on the
//    performance screen: a new letter (the first free one) or an existing
//    letter to overwrite.
#include "app/Screens.h"

namespace lyravo::app {
class Session;
}

namespace lyravo::control::interpretation {

class InterpretationDialogs : public app::ScreenHandler {
 public:
  // Registers both screen states, the clicks of cmdDefault, cmdLong,
  // cmdHelpDefault, lstListe, optDuo and optAccpt in those states, and the
  // loader's cmdDefault slot.
  explicit InterpretationDialogs(app::Session& session);
  ~InterpretationDialogs() override;
  InterpretationDialogs(const InterpretationDialogs&) = delete;
  InterpretationDialogs& operator=(const InterpretationDialogs&) = delete;

  // cmdDefault: the choice, or (no interpretation) message 287 and the load goes on.
  void cmdDefault_Click();
  // cmdLong as "Enregistrer": the save dialogue.
  void openSave();

  void cmdOK() override;
  void cmdOK1() override;
  void cmdTriTitre() override;   // "Par Défaut"
  void cmdTriAuteur() override;  // "Supprimer"

  // A letter clicked in lstListe: its summary (choice), or OK allowed (save).
  void selectLetter();
  void help();
  // optDuo / optAccpt in the save dialogue: new letter or overwrite.
  void chooseNewLetter();
  void chooseOverwrite();

 private:
  void openChoice();
  void confirmChoice();
  void defaults();
  void deleteLetter();
  void cancelChoice();
  void save();
  void closeSave();
  void continueLoad();
  app::Session& s_;
};

}  // namespace lyravo::control::interpretation
