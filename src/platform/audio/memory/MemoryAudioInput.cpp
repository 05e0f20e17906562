/*
 * Plays loaded samples through the AudioInput contract: open checks the name against the device
 * list and keeps the receiver, startAt fixes when frame 0 is captured, and deliverUntil hands out
 * fixed-size blocks stamped by frame count; unplug ends capturing as a lost device would.
 */
#include "platform/audio/memory/MemoryAudioInput.h"

#include <algorithm>

namespace lyravo::audio {

bool MemoryAudioInput::open(const std::string& name, Receive receive) {
  // Closing first drops any earlier receiver, so a failed open leaves the input closed.
  close();
  if (std::find(devices_.begin(), devices_.end(), name) == devices_.end()) {
    error_ = "no such audio input";
    return false;
  }
  error_.clear();
  receive_ = std::move(receive);
  openName_ = name;
  open_ = true;
  position_ = 0;
  return true;
}

void MemoryAudioInput::close() {
  open_ = false;
  receive_ = nullptr;
  openName_.clear();
}

bool MemoryAudioInput::load(const std::string& wavePath) {
  MonoSamples s;
  if (!readWaveMono(wavePath, s, error_)) return false;
  samples_ = std::move(s);
  return true;
}

void MemoryAudioInput::startAt(double ms) {
  startMs_ = ms;
  position_ = 0;
}

void MemoryAudioInput::deliverUntil(double nowMs) {
  const int rate = samples_.sampleRate;
  while (open_ && rate > 0) {
    // A block leaves only once its last frame is captured: 480 frames at 48 kHz from 0 ms need
    // nowMs 10.
    const double blockEndMs = startMs_ + 1000.0 * static_cast<double>(position_ + blockFrames_) / rate;
    if (blockEndMs > nowMs) return;
    block_.assign(blockFrames_, 0.0F);
    // Past the samples' end the block stays zeroed, so silence follows.
    const std::size_t have = position_ < samples_.frames.size() ? samples_.frames.size() - position_ : 0;
    std::copy_n(samples_.frames.begin() + static_cast<std::ptrdiff_t>(position_ < samples_.frames.size() ? position_ : 0),
                std::min(have, blockFrames_), block_.begin());
    const CapturedBlock b{block_.data(), blockFrames_, rate, startMs_ + 1000.0 * static_cast<double>(position_) / rate};
    position_ += blockFrames_;
    if (receive_) receive_(b);
  }
}

void MemoryAudioInput::unplug(const std::string& name) {
  devices_.erase(std::remove(devices_.begin(), devices_.end(), name), devices_.end());
  if (open_ && openName_ == name) open_ = false;  // stops capturing, as a device gone does
}

void MemoryAudioInput::plugIn(const std::string& name) {
  if (std::find(devices_.begin(), devices_.end(), name) == devices_.end()) devices_.push_back(name);
}

}  // namespace lyravo::audio
