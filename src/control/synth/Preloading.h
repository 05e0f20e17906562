#pragma once
// Sample preloading after a song opens (when the musician asked for it in
// the settings): the notes the song needs are played once, almost
// silently, step by step on the play timer, with the progress in the Long
// label; Space stops it at its next step. At its end the closing scale
// tells the musician the song is ready.
#include <vector>

#include "synth/Preload.h"

namespace lyravo::app {
class Session;
}

namespace lyravo::control::synth {

class Preloading {
 public:
  explicit Preloading(app::Session& session);
  ~Preloading();
  Preloading(const Preloading&) = delete;
  Preloading& operator=(const Preloading&) = delete;

  // JouerSteinberg ("play the Steinberg samples"): starts the preloading.
  void JouerSteinberg();
  bool running() const { return running_; }
  // Space: the preloading stops at its next step.
  void requestStop() { stopRequested_ = true; }
  // One step, run by the play timer; returns the wait before the next.
  long step();

 private:
  void releaseStruck();
  void restoreVolume();
  void finish(bool stopped);
  void showProgress();

  app::Session& s_;
  bool running_ = false;
  bool stopRequested_ = false;
  int savedScreenState_ = 0;
  double savedLongFont_ = 0;  // the Long label's size before the progress took it
  std::vector<lyravo::synth::PreloadStep> steps_;
  std::size_t next_ = 0;
  std::vector<lyravo::synth::PreloadNote> struck_;
  long totalMs_ = 0;
  long playedMs_ = 0;
  int percent_ = 1;  // the next percentage to show
};

}  // namespace lyravo::control::synth
