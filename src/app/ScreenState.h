#pragma once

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
};

}  // namespace lyravo::app
