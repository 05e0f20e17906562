#pragma once
// Moving the playing position while the song is stopped: to the start
// (cmdDebut, "<<"), back one phrase (cmdArriere, "<"), forward one phrase
// (cmdAvant, ">") and to a chosen phrase (cmdVers, the phrase list of
// screen state 15). The position is always the first line of a phrase.
//
// For the keys: F1, the key left of Z (226), F5 and F9 reach these commands
// by raising the Click of cmdDebut, cmdArriere, cmdAvant and cmdVers in
// session.events; the Navigation object below registers those Clicks. The
// same commands are plain functions here for callers that do not go
// through the window (the stop of the audio mode goes to the start).
//
// Each button means something else on other screens: the performance screen
// (14) is handled here; the score learning view (23) pages through the
// score's bands here, with the band table and the drawing lent by the score
// display; the tempo editor (17) and the note-by-note list (5) own their
// moves and plug them into Navigation::hooks.
#include <functional>
#include <string>
#include <vector>

#include "app/ControlEvents.h"
#include "app/Screens.h"

namespace lyravo::app {
class Session;
}
namespace lyravo::song {
struct Song;
}

namespace lyravo::control::navigation {

// French: "start", "back", "forward", "to" (go to a phrase); declared with
// the window's controls, so that the screens that own their moves (the
// tempo editor) need nothing of this part.
using Button = app::NavigationButton;

// --- Position helpers over the song's section index -------------------------
// (isPhrase and firstPhrase are playback/Position.h's.)

// The phrase snap without its last-line rule: currentSection back to the
// nearest phrase (not below 2), currentLine its first line.
void snapToPhraseStart(song::Song& song);
// The first section from 2 on whose ordinal is `phrase` (sectionCount when
// none), with currentLine and shownSection following.
void goToPhrase(song::Song& song, int phrase);
// 1 plus the "FR" lines after sectionStart(2) up to and including
// currentLine.
int phraseCount(const song::Song& song);
// The line raised to the first delay step of the song / lowered to its last.
// PremierTrait / DernierTrait: French "first / last stroke".
long PremierTrait(const song::Song& song, long line);
long DernierTrait(const song::Song& song, long line);

// --- The phrase list ---------------------------------------------------------

// One item per "FR" line from sectionStart(2): "Phrase 3 - Mesure = 17"
// ("Point " for imported songs); the phrase at which a named play-order
// entry starts carries its name after " - ".
std::vector<std::string> phraseListItems(const app::Session& s);
// Fills lstListe with those items.
// AfficherCmdVers: French "show the go-to list".
void AfficherCmdVers(app::Session& s);
// The phrase number an item carries (the number from its 7th character).
int phraseOfItem(const std::string& item);

// --- The performance screen (state 14) ----------------------------------------

void cmdDebut(app::Session& s);
void cmdArriere(app::Session& s);  // EnArriere
void cmdAvant(app::Session& s);
// Opens the phrase list (state 15).
void cmdVers(app::Session& s);

// Registers the four buttons' Clicks, the phrase list (state 15) and its
// "+" / "-" keys, and clears the pending moves at every stop.
class Navigation : public app::ScreenHandler {
 public:
  explicit Navigation(app::Session& session);
  ~Navigation() override;
  Navigation(const Navigation&) = delete;
  Navigation& operator=(const Navigation&) = delete;

  // A button press, dispatched on screenState.
  void press(Button button);

  // Phrase list: OK, Cancel, help.
  void cmdOK() override;
  void cmdOK1() override;
  void cmdTriAuteur() override;
  // "+" or "-" typed in the phrase list: the next or previous item, and the
  // position follows at once.
  void listKey(int character);

  // The moves of the screens that own them; a press there does nothing
  // while its slot is empty.
  struct Hooks {
    std::function<void(Button)> tempoEditor;  // state 17
    std::function<void(Button)> noteList;     // state 5 (cmdVers does nothing there)
    // Score learning view (state 23): the band labels 1..scoreBandCount
    // (index 0 unused) and the drawing of the two bands from a band index.
    std::function<std::vector<std::string>()> scoreBands;
    std::function<void(long band)> drawLearningBand;
    // The score display: the position just moved while stopped, and the
    // position display painted the band of the new position as the one
    // being played, so the band switch when play reaches it is not needed.
    std::function<void()> suppressBandSwitch;
  } hooks;

  // Score learning view: the band index and the direction of the last move
  // ("Avant", "Arriere" or empty), which the foot mouse also uses.
  long learningBand = 1;
  std::string learningDirection;

  // Presses that came while the song played, when the buttons do not act;
  // cleared at every stop.
  int pendingForward = 0;
  int pendingBack = 0;

 private:
  void learningMove(Button button);
  void positionMoved();
  app::Session& s_;
  bool pictureHidden_ = false;  // cmdVers hid the score picture
};

}  // namespace lyravo::control::navigation
