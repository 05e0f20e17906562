/*
 * Reads 16-bit PCM WAV files into a plain structure and writes mono sine tones for tests. readWav
 * walks the RIFF chunks in whatever order they come, taking the format from the "fmt " chunk and
 * the samples from the "data" chunk. writeToneWav writes a 44-byte header followed by the samples.
 */
#pragma once
// Wave files for the tests: a reader of 16-bit PCM files and a tone writer.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace lyravo::testing {

// All zero with no samples is what readWav returns on failure.
struct Wav {
  int channels = 0;
  int sampleRate = 0;
  int bits = 0;
  std::vector<std::int16_t> samples;  // interleaved
};

// Reads a 16-bit PCM WAV (any chunk order); an empty result on failure.
inline Wav readWav(const std::string& path) {
  Wav w;
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened gives an empty buffer, which the size check below turns into the
  // empty result.
  std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Little-endian value of the n bytes at `at`: the bytes 0x40 0x1F give 8000.
  auto le = [&](std::size_t at, int n) {
    std::uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | b[at + static_cast<std::size_t>(i)];
    return v;
  };
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) return w;
  // Each chunk starts with a 4-byte id and a 4-byte length; the walk stops once fewer than 8 bytes
  // remain.
  for (std::size_t at = 12; at + 8 <= b.size();) {
    const std::uint32_t len = le(at + 4, 4);
    // After the 8-byte chunk header come the 2-byte format tag, the channels (+10), the rate
    // (+12), the byte rate and block align, then the bits (+22).
    if (std::memcmp(b.data() + at, "fmt ", 4) == 0 && at + 24 <= b.size()) {
      w.channels = static_cast<int>(le(at + 10, 2));
      w.sampleRate = static_cast<int>(le(at + 12, 4));
      w.bits = static_cast<int>(le(at + 22, 2));
    } else if (std::memcmp(b.data() + at, "data", 4) == 0) {
      // The sample count is clipped to the bytes actually present, and an odd trailing byte is
      // dropped.
      const std::size_t n = std::min<std::size_t>(len, b.size() - at - 8) / 2;
      w.samples.resize(n);
      std::memcpy(w.samples.data(), b.data() + at + 8, n * 2);
    }
    // Chunks are padded to an even length, so a 5-byte chunk moves the walk on by 14 bytes.
    at += 8 + len + (len & 1);
  }
  return w;
}

// Writes `seconds` of a mono 16-bit sine tone.
inline bool writeToneWav(const std::string& path, double seconds, double hz = 440.0, int rate = 8000) {
  // The sample count is truncated: 1.5 s at 8000 Hz gives 12000 samples, or 24000 data bytes.
  const auto n = static_cast<std::uint32_t>(seconds * rate);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  auto put = [&](std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) std::fputc(static_cast<int>((v >> (8 * i)) & 0xFF), f);
  };
  std::fwrite("RIFF", 1, 4, f);
  // The RIFF size counts the 36 header bytes after this field plus the data.
  put(36 + n * 2, 4);
  std::fwrite("WAVEfmt ", 1, 8, f);
  // The fmt chunk is 16 bytes: PCM (format 1), one channel, the rate, a byte rate of two bytes per
  // sample, a block align of 2 and 16 bits.
  put(16, 4);
  put(1, 2);
  put(1, 2);
  put(static_cast<std::uint32_t>(rate), 4);
  put(static_cast<std::uint32_t>(rate) * 2, 4);
  put(2, 2);
  put(16, 2);
  std::fwrite("data", 1, 4, f);
  put(n * 2, 4);
  // The amplitude is 8000. Casting through int16 keeps the two's-complement bits of negative
  // samples when they are written as unsigned.
  for (std::uint32_t i = 0; i < n; ++i)
    put(static_cast<std::uint16_t>(static_cast<std::int16_t>(8000 * std::sin(2 * M_PI * hz * i / rate))), 2);
  // A failed close makes the write fail, so buffered write errors are reported too.
  return std::fclose(f) == 0;
}

}  // namespace lyravo::testing
