/*
 * Decodes a whole wave file into mono floats: the file is read into memory, its chunks are walked
 * for the format and the sound, and each frame's channels are averaged through sampleAt into one
 * value. readWaveMono fills out and returns true, or sets why and returns false with out left
 * untouched.
 */
#include "platform/audio/WaveSamples.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

namespace lyravo::audio {

namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
// An extensible format names its real code in the sub-format, which is read further down.
constexpr std::uint16_t kFormatExtensible = 0xFFFE;
// In an extensible format the sub-format GUID starts with the plain code.
constexpr std::size_t kSubFormatOffset = 24;

// Assembles bytes stored lowest first: bytes 0x34 0x12 with bytes 2 give 0x1234.
std::uint32_t littleEndian(const unsigned char* p, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

// One sample at `p` in [-1, 1].
float sampleAt(const unsigned char* p, std::uint16_t format, int bits) {
  if (format == kFormatFloat) {
    float f = 0.0F;
    std::memcpy(&f, p, sizeof f);
    return f;
  }
  switch (bits) {
    case 8:
      // 8-bit samples are unsigned with silence at 128: 0 gives -1 and 255 gives about 0.99.
      return (static_cast<float>(p[0]) - 128.0F) / 128.0F;
    case 16:
      return static_cast<float>(static_cast<std::int16_t>(littleEndian(p, 2))) / 32768.0F;
    case 24: {
      // Shifting the 24 bits to the top and back down carries the sign, so 0xFFFFFF becomes -1.
      const auto v = static_cast<std::int32_t>(littleEndian(p, 3) << 8) >> 8;
      return static_cast<float>(v) / 8388608.0F;
    }
    default:
      return static_cast<float>(static_cast<double>(static_cast<std::int32_t>(littleEndian(p, 4))) / 2147483648.0);
  }
}

}  // namespace

bool readWaveMono(const std::string& path, MonoSamples& out, std::string& why) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    why = "cannot be read";
    return false;
  }
  const std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) {
    why = "not a wave file";
    return false;
  }
  std::uint16_t format = 0;
  int channels = 0, bits = 0, rate = 0;
  const unsigned char* data = nullptr;
  std::size_t dataBytes = 0;
  // Chunks follow the 12-byte header as a 4-byte id, a 4-byte length and the body; a length past
  // the end is cut to what the file holds, and a later fmt or data chunk replaces an earlier one.
  for (std::size_t at = 12; at + 8 <= b.size();) {
    const std::size_t len = littleEndian(&b[at + 4], 4);
    const std::size_t body = at + 8;
    const std::size_t have = std::min(len, b.size() - body);
    if (std::memcmp(&b[at], "fmt ", 4) == 0 && have >= 16) {
      format = static_cast<std::uint16_t>(littleEndian(&b[body], 2));
      channels = static_cast<int>(littleEndian(&b[body + 2], 2));
      rate = static_cast<int>(littleEndian(&b[body + 4], 4));
      bits = static_cast<int>(littleEndian(&b[body + 14], 2));
      if (format == kFormatExtensible && have >= kSubFormatOffset + 2)
        format = static_cast<std::uint16_t>(littleEndian(&b[body + kSubFormatOffset], 2));
    } else if (std::memcmp(&b[at], "data", 4) == 0) {
      data = &b[body];
      dataBytes = have;
    }
    // A body of odd length carries a pad byte, so a 5-byte body advances 6.
    at = body + len + (len & 1);
  }
  const bool pcm = format == kFormatPcm && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
  const bool floats = format == kFormatFloat && bits == 32;
  if (!(pcm || floats) || channels < 1 || rate <= 0 || data == nullptr) {
    why = "a wave format that is not read (PCM of 8 to 32 bits or 32-bit float)";
    return false;
  }
  // Stereo 16-bit gives 4 bytes a frame; bytes after the last whole frame are dropped.
  const std::size_t frameBytes = static_cast<std::size_t>(channels) * static_cast<std::size_t>(bits / 8);
  const std::size_t frames = dataBytes / frameBytes;
  out.sampleRate = rate;
  out.frames.assign(frames, 0.0F);
  for (std::size_t i = 0; i < frames; ++i) {
    float sum = 0.0F;
    for (int c = 0; c < channels; ++c)
      sum += sampleAt(data + i * frameBytes + static_cast<std::size_t>(c * bits / 8), format, bits);
    out.frames[i] = sum / static_cast<float>(channels);
  }
  return true;
}

}  // namespace lyravo::audio
