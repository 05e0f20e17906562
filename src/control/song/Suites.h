#pragma once
// Song suites: the songs of one folder played one after another without the
// musician's intervention, round and round, each with its interpretation
// "a". After a song has played to its end the next one opens after a pause
// of five seconds and starts by itself; Space in that pause holds the next
// song back, and the following press plays the current song again. The
// suite ends by its menu command or by the next use of Open.
//
//   song::SongSuites suites(session, timerVB6);  // lives as long as the window
#include "platform/timer/OneShotTimer.h"

namespace lyravo::app {
class Session;
}

namespace lyravo::song {

class SongSuites {
 public:
  SongSuites(app::Session& session, timer::OneShotTimer& timerVB6);
  ~SongSuites();
  SongSuites(const SongSuites&) = delete;
  SongSuites& operator=(const SongSuites&) = delete;

  // The two menu commands.
  void mnuSuiteSongs();
  void mnuDeleteSuiteChansons();

  // The pause after a song of the suite is running.
  bool pauseRunning() const;

 private:
  void takeSuiteSongs();
  bool openNextSong();
  void startSong();

  app::Session& s_;
  timer::OneShotTimer& timer_;
  int failedInARow_ = 0;  // songs of the suite that could not be opened, one after another
};

}  // namespace lyravo::song
