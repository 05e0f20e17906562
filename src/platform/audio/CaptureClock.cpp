#include "platform/audio/CaptureClock.h"

#include <algorithm>

namespace lyravo::audio {

double CaptureClock::blockRead(std::size_t frames, double nowMs) {
  const double firstOfBlock = 1000.0 * static_cast<double>(total_) / rate_;
  total_ += frames;
  // Were this read without delay, the stream would have begun here.
  const double start = nowMs - 1000.0 * static_cast<double>(total_) / rate_;
  if (!started_ || start - startMs_ > kLostFramesMs) {
    startMs_ = start;
    started_ = true;
  } else {
    startMs_ = std::min(start, startMs_ + kDriftPerMs * std::max(0.0, nowMs - lastNowMs_));
  }
  lastNowMs_ = nowMs;
  return startMs_ + firstOfBlock;
}

}  // namespace lyravo::audio
