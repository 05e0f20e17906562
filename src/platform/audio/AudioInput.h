#pragma once
// An audio input (a microphone): mono frames in [-1, 1], each block with the
// time its first frame was captured, in milliseconds of the steady clock
// (the clock the play timer and the follower run on).
//
// Threads: `receive` is called on the thread that owns the input (the
// window's thread for the Qt one, the caller of deliver for the in-memory
// one), never on an audio thread of its own.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace lyravo::audio {

struct CapturedBlock {
  const float* frames = nullptr;
  std::size_t count = 0;
  int sampleRate = 0;
  double firstFrameMs = 0.0;  // capture time of frames[0]
};

class AudioInput {
 public:
  using Receive = std::function<void(const CapturedBlock&)>;

  virtual ~AudioInput() = default;
  // The input devices there are now; empty on a machine without any (no
  // sound card, no sound server).
  virtual std::vector<std::string> deviceNames() const = 0;
  // Opens the device named `name` and starts capturing; false, with error()
  // saying why, when it cannot (no such device, refused, busy).
  virtual bool open(const std::string& name, Receive receive) = 0;
  virtual void close() = 0;
  // Open and capturing; false again once the device went away.
  virtual bool capturing() const = 0;
  virtual const std::string& error() const = 0;
};

}  // namespace lyravo::audio
