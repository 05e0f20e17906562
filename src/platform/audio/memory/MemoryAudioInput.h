#pragma once
// An audio input without a sound card, for tests and the offline tool: it
// "captures" the samples it is given (a wave file's) as a device would, in
// blocks of a device period, each stamped with its capture time: frame 0
// is captured at the time given to open's caller through startAt, and the
// blocks wholly captured by a given time leave when deliverUntil is called.
//
//   MemoryAudioInput mic({"USB microphone"});
//   mic.load("sung.wav");
//   mic.open("USB microphone", receive);
//   mic.startAt(clockNow);
//   mic.deliverUntil(clockNow + 500);   // half a second of sound
#include <string>
#include <vector>

#include "platform/audio/AudioInput.h"
#include "platform/audio/WaveSamples.h"

namespace lyravo::audio {

class MemoryAudioInput : public AudioInput {
 public:
  // A typical device period: 10 ms at 48 kHz.
  static constexpr std::size_t kDefaultBlockFrames = 480;

  explicit MemoryAudioInput(std::vector<std::string> devices = {}) : devices_(std::move(devices)) {}

  std::vector<std::string> deviceNames() const override { return devices_; }
  bool open(const std::string& name, Receive receive) override;
  void close() override;
  bool capturing() const override { return open_; }
  const std::string& error() const override { return error_; }

  // What the device hears; after the samples, silence.
  bool load(const std::string& wavePath);
  void setSamples(MonoSamples samples) { samples_ = std::move(samples); }
  void setBlockFrames(std::size_t frames) { blockFrames_ = frames == 0 ? kDefaultBlockFrames : frames; }
  // Frame 0 (the samples' start) is captured at `ms`; nothing before.
  void startAt(double ms);
  // Hands over every block wholly captured by `nowMs`.
  void deliverUntil(double nowMs);
  // The device is unplugged (it leaves the list and stops capturing) or
  // plugged in again.
  void unplug(const std::string& name);
  void plugIn(const std::string& name);

  std::size_t framesDelivered() const { return position_; }
  // Where the samples end, on the capture clock.
  double endMs() const { return startMs_ + samples_.durationMs(); }

 private:
  std::vector<std::string> devices_;
  MonoSamples samples_{48000, {}};
  std::size_t blockFrames_ = kDefaultBlockFrames;
  std::vector<float> block_;
  Receive receive_;
  std::string error_;
  std::string openName_;
  bool open_ = false;
  double startMs_ = 0.0;
  std::size_t position_ = 0;
};

}  // namespace lyravo::audio
