#pragma once
// The sound of a wave file as mono floating-point frames: PCM of 8, 16, 24
// or 32 bits and 32-bit float, any number of channels (mixed down to their
// mean), plain or extensible format. Used by the in-memory audio input and
// by `lyravo-tool follow` on a recorded soloist.
#include <string>
#include <vector>

namespace lyravo::audio {

struct MonoSamples {
  int sampleRate = 0;
  std::vector<float> frames;  // in [-1, 1]
  double durationMs() const { return sampleRate > 0 ? 1000.0 * static_cast<double>(frames.size()) / sampleRate : 0.0; }
};

// False, with `why` set, for a missing file, a file that is not a wave file
// or a sample format it does not read.
bool readWaveMono(const std::string& path, MonoSamples& out, std::string& why);

}  // namespace lyravo::audio
