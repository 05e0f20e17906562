#pragma once
// When the frames read from a sound card were captured, on the steady
// clock. A block is read some time after its last frame was captured (the
// driver's period, the event loop's delay); that delay varies from read to
// read but is never negative. The clock keeps the read with the least
// delay as its reference, and lets the reference move later slowly, so
// that a sound card running a little slower than the steady clock is
// followed.
#include <cstddef>

namespace lyravo::audio {

class CaptureClock {
 public:
  explicit CaptureClock(int sampleRate) : rate_(sampleRate > 0 ? sampleRate : 1) {}

  // `frames` have just been read at `nowMs`: the capture time of the first.
  double blockRead(std::size_t frames, double nowMs);

 private:
  // How much later the reference may move per millisecond of reading: a
  // thousandth, far more than any sound card's drift.
  static constexpr double kDriftPerMs = 0.001;

  int rate_;
  std::size_t total_ = 0;
  double startMs_ = 0.0;  // the capture time of the stream's first frame
  double lastNowMs_ = 0.0;
  bool started_ = false;
};

}  // namespace lyravo::audio
