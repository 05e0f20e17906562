#pragma once

namespace lyravo::app {

// Which dialogue the main window shows, and whether the song is playing.
struct ScreenState {
  int screenState = 0;
  bool isPlaying = false;
  int savedScreenState = 0;
};

}  // namespace lyravo::app
