#pragma once
// Offline rendering through the built-in synthesizer: timed short messages
// in, a 16-bit stereo 44100 Hz WAV file out, as fast as the CPU allows.
// Used by `lyravo-tool play --wav` to let a musician hear (or a test check)
// what a song sends, on a machine without sound.
//
// Messages are fed in time order (a message earlier than the previous one
// plays at the previous time); finish() renders a tail so that released
// notes ring out, then writes the file. The synthesizer's own level leaves
// a piano song some 30 dB below full scale, so the whole rendering is kept
// (as floating-point samples in a scratch file) and written with its peak
// brought to kPeakDbfs. The WAV goes through the durable writer: nothing
// is written before finish(), and the old file stays until the new one is
// complete on the disk.
#include <fluidsynth.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/files/DurableWrite.h"

namespace lyravo::midi {

class FluidRenderer {
 public:
  struct Message {
    long ms = 0;
    int status = 0;
    int data1 = 0;
    int data2 = 0;
  };

  static constexpr long kDefaultTailMs = 2000;
  // The loudest sample of a rendering, in dB below full scale.
  static constexpr double kPeakDbfs = -1.0;

  FluidRenderer();
  ~FluidRenderer();
  FluidRenderer(const FluidRenderer&) = delete;
  FluidRenderer& operator=(const FluidRenderer&) = delete;

  // Opens the output (through its temporary name) and loads the soundfont
  // (empty: the system's GM one). False, with error() set, when either fails.
  bool begin(const std::string& wavPath, const std::string& soundFont = {});
  // Renders up to `ms`, then plays the message.
  bool send(long ms, int status, int data1, int data2);
  bool send(long ms, std::uint32_t packed) {
    return send(ms, static_cast<int>(packed & 0xFF), static_cast<int>((packed >> 8) & 0xFF),
                static_cast<int>((packed >> 16) & 0xFF));
  }
  // Renders `tailMs` more and writes the file. When this is not reached
  // (or fails) no file is written and an old one is left as it was.
  bool finish(long tailMs = kDefaultTailMs);

  // All in one go; false with `error` set on failure.
  static bool renderToWav(const std::vector<Message>& messages, const std::string& wavPath, std::string& error,
                          long tailMs = kDefaultTailMs, const std::string& soundFont = {});

  const std::string& error() const { return error_; }
  long renderedMs() const;
  std::uint64_t framesWritten() const { return frames_; }
  // The loudest sample rendered so far (1.0 = full scale), before the gain.
  float peak() const { return peak_; }

 private:
  bool renderUntilFrame(std::uint64_t frame);
  bool fail(std::string why);
  void release();

  fluid_settings_t* settings_ = nullptr;
  fluid_synth_t* synth_ = nullptr;
  bool writeWav();

  std::FILE* scratch_ = nullptr;  // the rendering as floats, until finish()
  files::DurableFile out_;
  std::string path_;
  std::string error_;
  std::uint64_t frames_ = 0;
  float peak_ = 0.0F;
  std::vector<float> block_;
};

}  // namespace lyravo::midi
