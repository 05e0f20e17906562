#pragma once
// Note-by-note mode: the melody of the song as a list (lstListe) to study
// away from the performance screen. The musician walks through it with the
// function keys, listens to it one note at a time (screen state 18), prints
// it, and edits three performance marks the list shows: the kind of each
// Long passage (bipedal or autoskip), the conductor cues ("$") and the
// reaction time that places those cues ahead of their note.
//
// The object registers itself on construction and withdraws on
// destruction:
//   - screen handlers of states 5 (the list) and 18 (listening);
//   - the Clicks of cmdNoteParNote (open; sharp/flat toggle in state 5),
//     cmdTempo (Close in state 5, also through loadHooks.closeNoteByNote),
//     cmdTessiture (Print) and cmdMode (cancel printing) in state 5; other
//     states go on to the handler registered before;
//   - the key releases and characters of lstListe, its clicks, and the key
//     relays of the buttons (keyHooks.noteListKeyUp);
//   - keyHooks.startListening and keyHooks.noteListHelp, which the window's
//     key dispatcher calls when Space starts or stops the listening;
//   - the scheduler's fmSuivantNpn, which follows the melody in the list.
// The phrase buttons (cmdDebut, cmdArriere, cmdAvant) reach press() through
// Navigation::hooks.noteList; connectNavigation() plugs it in.
//
// Printing is the window's business: hooks.print gets the lines of the list
// and prints them (Qt's print dialog in the program, see ui/print).
#include <functional>
#include <string>
#include <vector>

#include "app/ControlEvents.h"
#include "app/Screens.h"
#include "control/notebynote/NoteList.h"

namespace lyravo::app {
class Session;
struct EventArgs;
}  // namespace lyravo::app
namespace lyravo::control::navigation {
class Navigation;
}  // namespace lyravo::control::navigation

namespace lyravo::control::notebynote {

// What became of a print request.
enum class PrintOutcome { Printed, Cancelled, NoPrinter, Failed };

class NoteByNote : public app::ScreenHandler {
 public:
  explicit NoteByNote(app::Session& session);
  ~NoteByNote() override;
  NoteByNote(const NoteByNote&) = delete;
  NoteByNote& operator=(const NoteByNote&) = delete;

  // --- Opening, closing ------------------------------------------------------
  // cmdNoteParNote: opens the mode, or in state 5 toggles sharps and flats.
  void cmdNoteParNote();
  void open();
  void toggleSharpFlat();
  // cmdTempo, Enter or Escape in state 5.
  void close();

  // --- The list ---------------------------------------------------------------
  // AfficherNpN: French "show note by note": fills the note list.
  void AfficherNpN();
  // The key help in lblTessiture.
  // LabelNoteParNote: French "note-by-note label".
  void LabelNoteParNote();
  // The next / previous note line from the selection; a phrase line passed
  // on the way moves the current phrase and its label.
  // FMsuivantNpn / FMPrecedentNpN: French "next / previous melody (FM) line, note by note".
  void FMsuivantNpn();
  void FMPrecedentNpN();
  // The song event a list line stands for; 0 outside the list.
  // LocaliserSurListe: French "locate on the list".
  long LocaliserSurListe(int line) const;
  // The list line of a song event (its first line); -1 when it has none.
  int lineOfEvent(long event) const;
  const std::vector<ListLine>& lines() const { return lines_; }

  // --- Keys -----------------------------------------------------------------
  // A key release in the list (or relayed from a button): state 5 and 18.
  void listKeyUp(int key, int shift);
  // A character typed in the list: Enter closes the mode in state 5.
  // Returns true when the character was used.
  bool listCharacter(int character);
  // The phrase buttons in state 5.
  void press(app::NavigationButton button);

  // --- Listening (state 18) -----------------------------------------------
  // The listening position set on the phrase shown and the scheduler armed
  // (step state 9); the key dispatcher then runs the first step.
  void startListening();
  // lblTempo gets back the help of the list (the stop of the listening).
  void showListHelp();

  // --- Marks ----------------------------------------------------------------
  void switchLong();     // F8
  void toggleFlash();    // F12
  void nextRepeats();    // F7
  void stepReactionTime(bool up);  // F11 / Shift+F11
  void goToMeasure();    // Shift+F7

  // --- Printing ---------------------------------------------------------------
  void print();        // cmdTessiture
  void cancelPrint();  // cmdMode

  struct Hooks {
    // Prints the lines; runs while the mode stays in state 5.
    std::function<PrintOutcome(const std::vector<std::string>& lines)> print;
    // Asks a print under way to stop at its next page.
    std::function<void()> cancelPrint;
  } hooks;

  // Sharps ("Do#") or flats ("Reb") in the note names.
  bool flatNames = false;
  // The list's font before the mode, given back at closing.
  std::string listFontName;

 private:
  void registerEvents();
  void unregisterEvents();
  void rebuildKeepingPlace();
  void fillView();
  int selection() const;
  // The selection moved by a key: eighth visible line, phrase follows.
  void selectLine(int line);
  // The phrase of the line (nearest phrase line at or above) becomes the
  // current phrase; with `moveEvent` the current event is its first event.
  void followPhrase(int line, bool moveEvent);
  int phraseSlotOfLine(int line) const;
  int search(int from, int step, const std::function<bool(const ListLine&)>& match) const;
  void searchAndSelect(bool backward, const std::function<bool(const ListLine&)>& match);
  void stateListKey(int key, int shift);
  void listeningKey(int key, int shift);
  void continueFrom(int line);
  void refreshRepeatsCaption();
  void markChanged();
  std::string listHelpText() const;

  app::Session& s_;
  struct PreviousSlots {
    std::function<void(app::Session&)> closeNoteByNote;
    std::function<void(app::EventArgs&)> noteListKeyUp;
    std::function<void()> startListening, noteListHelp, fmSuivantNpn;
  } previous_;
  std::vector<ListLine> lines_;
  std::string helpText_;  // lblTempo while the list is shown
};

// The phrase buttons of state 5 go to npn.press().
void connectNavigation(NoteByNote& npn, navigation::Navigation& navigation);

}  // namespace lyravo::control::notebynote
