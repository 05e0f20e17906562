#pragma once
#include <string>

namespace lyravo::app {

// Which dialogue the main window shows, and whether the song is playing.
struct ScreenState {
  int screenState = 0;
  bool isPlaying = false;
  int savedScreenState = 0;
  // Alt-key state of the key handling: 0 normal, 1 Alt was released,
  // 2 one Play click let through after Alt. Menu clicks reset 1 to 0.
  int altState = 0;
  // The window's key handler already took this Space release: the Play
  // button's own click that the same key produces is ignored once.
  bool spaceHandled = false;
  // A mouse release during the violin set-up: the next Play click is ignored.
  bool swallowPlayClick = false;
  // Modifier mask of the last key release (Shift 1, Ctrl 2, Alt 4), for
  // handlers that run later in the same command.
  int lastShift = 0;
  // One-shot permission for a Space or pedal press in the audio guided run
  // and the violin set-up; set by the loader and that set-up.
  bool pedalArmed = false;
  // Ctrl is held on the Play button, or Shift was released once on it:
  // the keyboard pictures then sound notes while the song is stopped.
  bool ctrlDown = false;
  bool shiftReleasedOnce = false;
  // The last Space press went to the Play button, so its release will
  // click it (the click is then the same command and must be ignored).
  bool spacePressOnPlay = false;
  // The floor mouse: time of the last right-button press and how long it
  // was held, in seconds since midnight.
  double mouseDownTime = 0.0;
  double mouseHoldTime = 0.0;
  // A MIDI message typed on the Play button ("177 cc 5 g 127"), sent once
  // at the next start of play.
  std::string pendingTestMessage;
};

}  // namespace lyravo::app
