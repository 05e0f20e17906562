#pragma once
// When the frames read from a sound card were captured, on the steady
// clock. A block is read some time after its last frame was captured (the
// driver's period, the event loop's delay); that delay varies from read to
// read but is never negative. The clock keeps the read with the least
// delay as its reference, and lets the reference move later slowly, so
// that a sound card running a little slower than the steady clock is
// followed.
//
// A stream can also lose frames (the server dropped what the program was
// too busy to read) or pause (a device that sends nothing in silence).
// Counting frames would then stamp all that follows as captured that much
// earlier, for good: a note sung now would reach the follower seconds in
// the past. A read whose frames cannot have been captured where the count
// puts them starts the reference again from that read; a read that was
// merely late is set right by the next prompt one.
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
  // A read this much later than the reference allows is taken for lost
  // frames, not for a delay: longer than the stalls of a loaded machine.
  static constexpr double kLostFramesMs = 250.0;

  int rate_;
  std::size_t total_ = 0;
  double startMs_ = 0.0;  // the capture time of the stream's first frame
  double lastNowMs_ = 0.0;
  bool started_ = false;
};

}  // namespace lyravo::audio
