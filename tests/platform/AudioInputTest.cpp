// The audio layer under the microphone: wave files read as mono floats
// (PCM and float, any channel count), the capture clock that stamps the
// blocks a sound card delivers, and the in-memory input that plays a wave
// file's samples as a device would.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/audio/CaptureClock.h"
#include "platform/audio/WaveSamples.h"
#include "platform/audio/memory/MemoryAudioInput.h"
#include "support/TempFolder.h"

namespace lyravo::test {
namespace {

// A wave file of `format` (1 PCM, 3 float) holding `data` as it is.
void writeWave(const std::string& path, int format, int channels, int bits, int rate, const std::string& data) {
  std::string h = "RIFF";
  auto put = [&h](std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) h += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  put(static_cast<std::uint32_t>(36 + data.size()), 4);
  h += "WAVEfmt ";
  put(16, 4);
  put(static_cast<std::uint32_t>(format), 2);
  put(static_cast<std::uint32_t>(channels), 2);
  put(static_cast<std::uint32_t>(rate), 4);
  put(static_cast<std::uint32_t>(rate * channels * bits / 8), 4);
  put(static_cast<std::uint32_t>(channels * bits / 8), 2);
  put(static_cast<std::uint32_t>(bits), 2);
  h += "data";
  put(static_cast<std::uint32_t>(data.size()), 4);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(h.data(), 1, h.size(), f);
  std::fwrite(data.data(), 1, data.size(), f);
  std::fclose(f);
}

template <class T>
std::string bytesOf(const std::vector<T>& v) {
  return std::string(reinterpret_cast<const char*>(v.data()), v.size() * sizeof(T));
}

TEST(WaveSamples, EachFormatIsReadAsMonoFloatsChannelsMixedToTheirMean) {
  TempFolder folder;
  struct Case {
    const char* name;
    int format, channels, bits;
    std::string data;
    std::vector<float> mono;
  };
  const std::vector<Case> cases = {
      {"16-bit stereo", 1, 2, 16, bytesOf(std::vector<std::int16_t>{16384, 0, -32768, -32768}), {0.25F, -1.0F}},
      {"8-bit mono", 1, 1, 8, std::string("\x80\xC0", 2), {0.0F, 0.5F}},
      {"24-bit mono", 1, 1, 24, std::string("\x00\x00\x40\x00\x00\xC0", 6), {0.5F, -0.5F}},
      {"float mono", 3, 1, 32, bytesOf(std::vector<float>{0.125F, -0.75F}), {0.125F, -0.75F}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder.file("x.wav");
    writeWave(path, c.format, c.channels, c.bits, 22050, c.data);
    audio::MonoSamples s;
    std::string why;
    ASSERT_TRUE(audio::readWaveMono(path, s, why)) << why;
    EXPECT_EQ(s.sampleRate, 22050);
    ASSERT_EQ(s.frames.size(), c.mono.size());
    for (std::size_t i = 0; i < c.mono.size(); ++i) EXPECT_NEAR(s.frames[i], c.mono[i], 1e-4);
  }
  std::string why;
  audio::MonoSamples s;
  writeWave(folder.file("adpcm.wav"), 2, 1, 4, 8000, std::string(8, '\0'));
  EXPECT_FALSE(audio::readWaveMono(folder.file("adpcm.wav"), s, why));
  EXPECT_FALSE(why.empty());
  EXPECT_FALSE(audio::readWaveMono(folder.file("missing.wav"), s, why));
}

TEST(CaptureClock, BlocksAreStampedFromTheReadWithTheLeastDelay) {
  audio::CaptureClock clock(1000);  // a frame a millisecond
  // Blocks of 10 frames captured from 0 on. The first read, 5 ms after its
  // last frame, puts the stream's start at 5; the second, 1 ms after, at 1;
  // the third comes 30 ms late and moves the start by no more than the
  // drift allowed (a thousandth of the 39 ms between the reads).
  EXPECT_DOUBLE_EQ(clock.blockRead(10, 15.0), 5.0);
  EXPECT_DOUBLE_EQ(clock.blockRead(10, 21.0), 11.0);
  EXPECT_NEAR(clock.blockRead(10, 60.0), 21.039, 1e-9);
}

// A stream that stopped for six seconds (frames lost, or a device silent
// in silence) and goes on: what comes after is stamped when it was read,
// not six seconds in the past where the count of frames would put it. A
// read merely late, then a prompt one, keep the stream's own timeline.
TEST(CaptureClock, FramesAfterAGapInTheStreamAreStampedWhenTheyCameNotWhereTheCountPutsThem) {
  audio::CaptureClock clock(1000);
  EXPECT_DOUBLE_EQ(clock.blockRead(10, 10.0), 0.0);
  EXPECT_DOUBLE_EQ(clock.blockRead(10, 6020.0), 6010.0) << "stamped as if no time had passed";
  EXPECT_DOUBLE_EQ(clock.blockRead(10, 6030.0), 6020.0);
  EXPECT_DOUBLE_EQ(clock.blockRead(10, 6040.0), 6030.0);

  // A stall of 400 ms: the backlog comes in a small block, then the rest
  // at once.
  audio::CaptureClock late(1000);
  EXPECT_DOUBLE_EQ(late.blockRead(10, 10.0), 0.0);
  EXPECT_DOUBLE_EQ(late.blockRead(10, 420.0), 410.0) << "a small late block looks like a gap at first";
  EXPECT_DOUBLE_EQ(late.blockRead(400, 421.0), 21.0) << "the backlog puts the timeline back";
  EXPECT_DOUBLE_EQ(late.blockRead(10, 431.0), 421.0);
}

TEST(MemoryAudioInput, DeliversTheBlocksCapturedByTheTimeGivenThenSilenceAndStopsWhenUnplugged) {
  audio::MemoryAudioInput mic({"Mic"});
  mic.setSamples(audio::MonoSamples{1000, std::vector<float>(25, 0.5F)});
  mic.setBlockFrames(10);
  std::vector<audio::CapturedBlock> got;
  std::vector<float> values;
  EXPECT_FALSE(mic.open("Other", [](const audio::CapturedBlock&) {}));
  ASSERT_TRUE(mic.open("Mic", [&](const audio::CapturedBlock& b) {
    got.push_back(b);
    values.insert(values.end(), b.frames, b.frames + b.count);
  }));
  mic.startAt(100.0);
  mic.deliverUntil(119.0);
  ASSERT_EQ(got.size(), 1U) << "only the block wholly captured";
  EXPECT_DOUBLE_EQ(got[0].firstFrameMs, 100.0);
  mic.deliverUntil(140.0);
  ASSERT_EQ(got.size(), 4U);
  EXPECT_DOUBLE_EQ(got[3].firstFrameMs, 130.0);
  EXPECT_EQ(values[24], 0.5F);
  EXPECT_EQ(values[25], 0.0F) << "silence after the samples";
  mic.unplug("Mic");
  EXPECT_FALSE(mic.capturing());
  mic.deliverUntil(200.0);
  EXPECT_EQ(got.size(), 4U);
}

}  // namespace
}  // namespace lyravo::test
