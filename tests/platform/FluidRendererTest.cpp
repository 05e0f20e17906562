/*
 * Tests for the FluidSynth renderer, which writes a timed list of MIDI messages to a 16-bit stereo
 * 44.1 kHz wave file. The helpers turn a time span of the file into mono samples and measure its
 * loudness and the strength of single pitches. The tests check pitch and timing, late messages,
 * reported failures, peak normalisation, and that an unfinished rendering leaves no partial file.
 * Most tests are skipped when no soundfont is found.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "PlatformTestSupport.h"
#include "platform/midi/fluidsynth/FluidRenderer.h"
#include "platform/midi/fluidsynth/SoundFont.h"
#include "support/TempFolder.h"

using lyravo::midi::FluidRenderer;
using lyravo::testing::readWav;
using lyravo::test::TempFolder;

namespace {

// Mono mix of frames [from, to) of an interleaved stereo file.
std::vector<double> monoSpan(const lyravo::testing::Wav& w, double fromS, double toS) {
  std::vector<double> out;
  // Seconds become frame indices; for example, 1.3 s at 44100 Hz is frame 57330. The end is
  // clamped to the frame count, which is half the interleaved sample count.
  const auto from = static_cast<std::size_t>(fromS * w.sampleRate);
  const auto to = std::min(static_cast<std::size_t>(toS * w.sampleRate), w.samples.size() / 2);
  for (std::size_t i = from; i < to; ++i) out.push_back((w.samples[2 * i] + w.samples[2 * i + 1]) / 2.0);
  return out;
}

double rms(const std::vector<double>& x) {
  double s = 0;
  for (double v : x) s += v * v;
  // An empty span yields 0 instead of dividing by zero.
  return x.empty() ? 0 : std::sqrt(s / static_cast<double>(x.size()));
}

// Power of one frequency (Goertzel), Hann-windowed so that a strong
// neighbour does not leak into it.
double power(const std::vector<double>& x, double hz, int rate) {
  const double w = 2 * M_PI * hz / rate;
  // In the Goertzel recurrence, coeff = 2cos(w) carries the resonator from one sample to the next.
  const double coeff = 2 * std::cos(w);
  double s1 = 0, s2 = 0;
  const double n = static_cast<double>(x.size());
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double hann = 0.5 - 0.5 * std::cos(2 * M_PI * static_cast<double>(i) / (n - 1));
    const double s0 = x[i] * hann + coeff * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  // This is the squared magnitude of the bin, derived from the last two states of the recurrence.
  return s1 * s1 + s2 * s2 - coeff * s1 * s2;
}

// Equal temperament with note 69 at 440 Hz; note 60 comes out at about 261.63 Hz.
double midiHz(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

}  // namespace

TEST(FluidRenderer, CMajorChordSoundsAtItsThreePitchesAndOnTime) {
  if (lyravo::midi::findSoundFont().empty()) GTEST_SKIP() << "no soundfont in /usr/share/sounds/sf2";
  TempFolder dir;
  const std::string wav = dir.file("chord.wav");
  // Strings (program 48) hold a steady tone, which makes the pitch check sharp.
  std::vector<FluidRenderer::Message> chord = {
      {0, 0xC0, 48, 0},
      {1000, 0x90, 60, 100}, {1000, 0x90, 64, 100}, {1000, 0x90, 67, 100},
      {2500, 0x80, 60, 0},   {2500, 0x80, 64, 0},   {2500, 0x80, 67, 0},
  };
  std::string error;
  ASSERT_TRUE(FluidRenderer::renderToWav(chord, wav, error, 2000)) << error;

  const auto w = readWav(wav);
  ASSERT_EQ(w.channels, 2);
  ASSERT_EQ(w.sampleRate, 44100);
  ASSERT_EQ(w.bits, 16);
  EXPECT_NEAR(static_cast<double>(w.samples.size()) / 2 / 44100, 4.5, 0.01) << "2.5 s of song + 2 s tail";

  EXPECT_LT(rms(monoSpan(w, 0.0, 0.95)), 5.0) << "sound before the chord starts";
  const auto held = monoSpan(w, 1.3, 2.4);
  // The window 1.3–2.4 s lies after the 1 s onset and before the 2.5 s release, where the strings
  // sound steadily.
  ASSERT_GT(rms(held), 300.0) << "the chord is (nearly) silent";

  // Each chord pitch stands far above the semitones around it that are not
  // in the chord (and not harmonics of it).
  const int chordNotes[] = {60, 64, 67};
  const int strangers[] = {61, 63, 66, 68};
  double weakestChord = 1e300, strongestStranger = 0;
  for (int n : chordNotes) weakestChord = std::min(weakestChord, power(held, midiHz(n), 44100));
  for (int n : strangers) strongestStranger = std::max(strongestStranger, power(held, midiHz(n), 44100));
  // A factor of 20 between the weakest chord pitch and the strongest neighbouring semitone shows
  // that all three notes sound.
  EXPECT_GT(weakestChord, 20 * strongestStranger)
      << "weakest chord pitch " << weakestChord << ", strongest other " << strongestStranger;
}

TEST(FluidRenderer, LateMessagePlaysAtTheCurrentTimeAndFailuresAreReported) {
  TempFolder dir;
  if (!lyravo::midi::findSoundFont().empty()) {
    FluidRenderer r;
    ASSERT_TRUE(r.begin(dir.file("a.wav")));
    ASSERT_TRUE(r.send(500, 0x90, 60, 100));
    // An earlier time does not move the render clock back, so renderedMs stays at 500.
    ASSERT_TRUE(r.send(100, 0x80, 60, 0));  // earlier than the previous one: plays at 500 ms
    EXPECT_EQ(r.renderedMs(), 500);
    ASSERT_TRUE(r.finish(100));
    // finish adds its 100 ms tail to the 500 ms already rendered.
    EXPECT_EQ(r.renderedMs(), 600);
  }

  FluidRenderer noFont;
  EXPECT_FALSE(noFont.begin(dir.file("b.wav"), dir.file("missing.sf2")));
  EXPECT_NE(noFont.error().find("missing.sf2"), std::string::npos) << noFont.error();
  // A failed begin must not leave an output file behind.
  EXPECT_FALSE(std::filesystem::exists(dir.file("b.wav")));

  std::string error;
  EXPECT_FALSE(FluidRenderer::renderToWav({{0, 0x90, 60, 100}}, dir.file("no/such/folder/c.wav"), error));
  EXPECT_FALSE(error.empty());
}

TEST(FluidRenderer, UnfinishedRenderingLeavesNoHalfFile) {
  if (lyravo::midi::findSoundFont().empty()) GTEST_SKIP() << "no soundfont in /usr/share/sounds/sf2";
  TempFolder dir;
  {
    FluidRenderer r;
    ASSERT_TRUE(r.begin(dir.file("half.wav")));
    // The renderer is destroyed without finish.
    r.send(200, 0x90, 60, 100);
  }
  EXPECT_FALSE(std::filesystem::exists(dir.file("half.wav")));
}

// The synthesizer's own level leaves a song some 30 dB below full scale;
// the file is brought to -1 dBFS, whatever the velocity.
TEST(FluidRenderer, TheLoudestSampleIsOneDecibelBelowFullScale) {
  if (lyravo::midi::findSoundFont().empty()) GTEST_SKIP() << "no soundfont in /usr/share/sounds/sf2";
  TempFolder dir;
  for (int velocity : {30, 100}) {
    std::string error;
    const std::string wav = dir.file("soft.wav");
    ASSERT_TRUE(FluidRenderer::renderToWav({{0, 0x90, 60, velocity}, {1000, 0x80, 60, 0}}, wav, error, 500)) << error;
    const auto w = readWav(wav);
    double peak = 0;
    for (double v : w.samples) peak = std::max(peak, std::fabs(v));
    // A peak of −1 dBFS is about 29204 on the 16-bit scale (32767 × 10^(−1/20)). Both velocities
    // must reach it, which shows the output is normalised rather than merely scaled with velocity.
    const double dbfs = 20 * std::log10(peak / 32767.0);
    EXPECT_NEAR(dbfs, -1.0, 0.1) << "velocity " << velocity;
  }
}

TEST(FluidRenderer, AnUnfinishedRenderingLeavesTheOldFileAsItWas) {
  if (lyravo::midi::findSoundFont().empty()) GTEST_SKIP() << "no soundfont in /usr/share/sounds/sf2";
  TempFolder dir;
  const std::string wav = dir.file("song.wav");
  std::string error;
  ASSERT_TRUE(FluidRenderer::renderToWav({{0, 0x90, 60, 100}, {300, 0x80, 60, 0}}, wav, error, 100)) << error;
  const auto before = std::filesystem::file_size(wav);
  {
    FluidRenderer r;  // killed before it finishes
    ASSERT_TRUE(r.begin(wav));
    r.send(2000, 0x90, 64, 100);
  }
  ASSERT_TRUE(std::filesystem::exists(wav)) << "the old file is gone";
  EXPECT_EQ(std::filesystem::file_size(wav), before);
  // The interrupted rendering must leave only song.wav in the folder, at its earlier size.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1)
      << "a temporary file is left";
}
