#pragma once
// State of the main window's shell that engine code shares: the picture
// panel, the keyboard display flags that Cacher reads, the window scale and
// the hooks through which the window's own parts are reached.
#include <functional>
#include <vector>

#include "app/Lyrics.h"
#include "base/Colours.h"

namespace lyravo::app {

struct PicturePanel {
  // Numbers of the "RedUdado<n>.bmp" pictures (ascending), then of the
  // "RedUdado<n>.jpg" ones (ascending).
  std::vector<int> numbers;
  int firstJpgPosition = 0;  // 1-based position of the first .jpg; 0 = none
  int pouleState = 0;        // 0 may choose, 1 chosen, 2 clear the picture
  bool captionFlag = false;  // flips at every Photo
};

struct KeyboardFlags {
  bool keyboardsBuilt = false;
  bool keyboardsShown = false;
  bool keyboardsKeepHidden = false;  // one-shot: the synth menu hid them itself
  bool keyboardsSkipShow = false;    // one-shot: the next Cacher must not show them
  // Set by the keyboard display; Cacher calls them.
  // CacherClaviers / AfficherClaviers: French "hide / show the keyboards".
  std::function<void()> CacherClaviers;
  std::function<void()> AfficherClaviers;
  // SupprimerClaviers ("remove the keyboards"): as switching the display
  // off, for a caller that needs the score area back (score learning).
  std::function<void()> SupprimerClaviers;
  // Set by the keyboard display; the MIDI output calls it to colour a key
  // while notes are sent. keyboard 1 or 2; key > 0 white key index, < 0
  // black key index (as computed from the note); rgb as for View.
  std::function<void(int keyboard, int key, unsigned rgb)> paintKey;
};

struct ShellState {
  PicturePanel pictures;
  KeyboardFlags keyboards;
  // The words the lyrics picture paints.
  LyricsPanel lyrics;
  // Scale of the logical 12000 x 8295 grid, in twips per logical unit.
  double scaleX = 1.0;
  double scaleY = 1.0;
  // The window's background colour, remembered at start-up so that a
  // label that flashed can be given its own colour back.
  unsigned windowBackColor = base::kColorButtonFace;
  // One-shot: the next caption refresh in state 0 leaves lblExecution as
  // it is (a caller has just written something there).
  bool keepExecutionCaption = false;
  // Set while the program is ending, so that auxiliary windows close quietly.
  bool appEnding = false;
  // The tessitura / key-signature picture panel, drawn once when a screen
  // needs it; set by the display that owns it.
  bool tessituraPanelDrawn = false;
  std::function<void()> drawTessituraPanel;
  // Caption refresh of the dialogue shown, for screen states whose texts
  // their own module owns; called by Traduire after the fixed captions.
  std::function<void(int screenState)> refreshScreenTexts;
};

}  // namespace lyravo::app
