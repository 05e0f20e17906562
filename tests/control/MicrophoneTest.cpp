// The "Suivre" play mode with the soloist heard through a microphone, on the
// virtual clock: an in-memory audio input "captures" a sung line as a sound
// card would, block by block with capture times; the notes the detector
// hears lead the accompaniment, which waits at the Long passage until the
// singer's next note is heard, and the note heard is shown where the play
// mode's name is. A microphone that cannot be opened or goes away says so.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "app/AppSettingsFile.h"
#include "control/KeysRig.h"
#include "control/follow/FollowMode.h"
#include "platform/audio/memory/MemoryAudioInput.h"
#include "platform/midi/memory/MemoryMidiIn.h"
#include "playback/listen/NoteDetector.h"
#include "song/Pitch.h"

namespace lyravo::test {
namespace {

constexpr long kBeat = 500;
constexpr const char* kMic = "USB microphone";
constexpr int kRate = 44100;

// Melody and accompaniment a beat apart; a Long passage from the third
// melody note (64) to the fourth (65), whose chord (53) waits for the singer.
std::vector<std::vector<Line>> songWithLongPassage() {
  return {{{"FM", 60, 0}, {"FA", 48, kBeat}, {"nFM", 60, 0}, {"nFA", 48, 0},
           {"FM", 62, 0}, {"FA", 50, kBeat}, {"nFM", 62, 0}, {"nFA", 50, 0},
           {"FM", 64, 0, song::longmark::kSongBipedalStart}, {"FA", 52, kBeat}, {"nFM", 64, 0}, {"nFA", 52, 0},
           {"FM", 65, 0, 0, song::longmark::kSongBipedalEnd}, {"FA", 53, kBeat}, {"nFM", 65, 0}, {"nFA", 53, 0},
           {"FM", 67, 0}, {"FA", 55, kBeat}, {"nFM", 67, 0}, {"nFA", 55, 0}}};
}

struct Sung {
  int pitch;
  double fromMs;
  double toMs;
};

// A voice-like tone per note (a fundamental and two overtones, a short
// swell and fade), silence between the notes given apart.
audio::MonoSamples sing(const std::vector<Sung>& notes, double totalMs) {
  audio::MonoSamples s;
  s.sampleRate = kRate;
  s.frames.assign(static_cast<std::size_t>(totalMs * kRate / 1000.0), 0.0F);
  constexpr double kSwellMs = 30.0;
  for (const auto& n : notes) {
    const double hz = 440.0 * std::pow(2.0, (n.pitch - 69) / 12.0);
    const auto from = static_cast<std::size_t>(n.fromMs * kRate / 1000.0);
    const auto to = std::min(s.frames.size(), static_cast<std::size_t>(n.toMs * kRate / 1000.0));
    for (std::size_t i = from; i < to; ++i) {
      const double t = static_cast<double>(i - from) / kRate;
      const double left = static_cast<double>(to - i) / kRate;
      const double envelope = std::min({1.0, 1000.0 * t / kSwellMs, 1000.0 * left / kSwellMs});
      const double w = 2.0 * M_PI * hz * t;
      s.frames[i] += static_cast<float>(0.3 * envelope * (std::sin(w) + 0.5 * std::sin(2 * w) + 0.25 * std::sin(3 * w)));
    }
  }
  return s;
}

class MicrophoneRig : public KeysRig {
 public:
  MicrophoneRig() : keyboard(std::vector<std::string>{}), mic({kMic}), follow(session, &keyboard, &mic, [this] { return double(clock.nowMs()); }) {
    setSong(songWithLongPassage());
    session.settings.playMode = "Suivre";
    follow.microphone.notify = [this](const std::string& text, const std::string&) { notices.push_back(text); };
  }
  // Time passes; what the microphone captured meanwhile reaches the
  // program in blocks, between the play timer's ticks.
  void listen(long ms) {
    for (long t = 0; t < ms; t += kTickMs) {
      advance(kTickMs);
      mic.deliverUntil(static_cast<double>(clock.nowMs()));
    }
  }
  std::map<int, std::vector<long>> strikes() const {
    std::map<int, std::vector<long>> out;
    for (const auto& m : noteOns()) out[m.data1].push_back(static_cast<long>(m.timeMs));
    return out;
  }

  static constexpr long kTickMs = 10;
  midi::MemoryMidiIn keyboard;
  audio::MemoryAudioInput mic;
  control::follow::FollowMode follow;
  std::vector<std::string> notices;
};

std::string frenchName(int pitch) {
  const std::string both = song::Noteke(pitch, false);
  return both.substr(both.find_first_not_of(' '), 7 - both.find_first_not_of(' '));
}

TEST(Microphone, TheSingerLeadsTheAccompanimentWhichWaitsAtTheLongPassageAndTheNoteHeardIsShown) {
  MicrophoneRig rig;
  ASSERT_TRUE(rig.follow.microphone.choose(kMic));
  // The singer holds the third note through a fermata of three seconds.
  const std::vector<Sung> line = {{60, 500, 990}, {62, 1000, 1490}, {64, 1500, 4490}, {65, 4500, 4990}, {67, 5000, 5600}};
  rig.mic.setSamples(sing(line, 7000));
  rig.space();
  ASSERT_TRUE(rig.session.screen.isPlaying);
  EXPECT_TRUE(rig.notices.empty()) << "the microphone listens: no \"nothing listens\" message";
  const long t0 = rig.clock.nowMs();
  rig.mic.startAt(static_cast<double>(t0));
  const auto latency = static_cast<long>(std::ceil(1000.0 * playback::listen::kDetectionLatencyFrames / kRate));

  rig.listen(3000);
  EXPECT_EQ(rig.view.text("lblMode"), frenchName(64)) << "the note held is shown while it sounds";
  EXPECT_EQ(rig.strikes().count(53), 0U) << "the chord after the Long passage left before the singer went on";
  rig.listen(4000);

  const auto struck = rig.strikes();
  for (int note : {48, 50, 52, 53, 55}) {
    ASSERT_EQ(struck.count(note), 1U) << note << " never sent";
    EXPECT_EQ(struck.at(note).size(), 1U) << note << " sent more than once";
  }
  // The first chord and the one after the fermata come as soon as their
  // note is heard: its onset plus the detection latency, at the next block.
  const long block = static_cast<long>(std::ceil(1000.0 * audio::MemoryAudioInput::kDefaultBlockFrames / kRate));
  EXPECT_GE(struck.at(48)[0], t0 + 500);
  EXPECT_LE(struck.at(48)[0], t0 + 500 + latency + block + MicrophoneRig::kTickMs);
  EXPECT_GE(struck.at(53)[0], t0 + 4500);
  EXPECT_LE(struck.at(53)[0], t0 + 4500 + latency + block + MicrophoneRig::kTickMs);
  EXPECT_FALSE(rig.session.screen.isPlaying) << "the last note heard ends the song";
  EXPECT_EQ(rig.view.text("lblMode"), "Suivre") << "in silence the play mode's name is back";
  rig.listen(200);
  EXPECT_EQ(rig.soundingNotes(), 0);
}

TEST(Microphone, AMicrophoneThatCannotBeOpenedOrGoesAwaySaysSoAndIsKeptInTheSettingsFile) {
  MicrophoneRig rig;
  EXPECT_FALSE(rig.follow.microphone.choose("Headset"));
  ASSERT_EQ(rig.notices.size(), 1U);
  EXPECT_EQ(rig.notices[0], rig.session.messages(1279) + "\r\n" + "Headset");
  EXPECT_FALSE(rig.follow.microphone.listening());

  ASSERT_TRUE(rig.follow.microphone.choose(kMic));
  rig.mic.unplug(kMic);
  rig.follow.microphone.checkDevice();
  EXPECT_FALSE(rig.follow.microphone.listening());
  ASSERT_EQ(rig.notices.size(), 2U);
  EXPECT_EQ(rig.notices[1], rig.session.messages(1282) + "\r\n" + kMic);
  rig.follow.microphone.checkDevice();
  EXPECT_EQ(rig.notices.size(), 2U) << "said once";
  rig.mic.plugIn(kMic);
  rig.follow.microphone.checkDevice();
  EXPECT_TRUE(rig.follow.microphone.listening()) << "plugged in again, it listens again";

  // Nothing listens at all: the musician is told at the start of play.
  ASSERT_TRUE(rig.follow.microphone.choose(""));
  rig.space();
  ASSERT_EQ(rig.view.boxes.size(), 1U);
  EXPECT_EQ(rig.view.boxes[0].text, rig.session.messages(1139));

  std::string device;
  EXPECT_TRUE(app::parseSoloistMicrophoneRecord(app::soloistMicrophoneRecord(kMic), device));
  EXPECT_EQ(device, kMic);
  EXPECT_TRUE(app::soloistMicrophoneRecord("").empty());
  EXPECT_FALSE(app::parseSoloistMicrophoneRecord("EntreeSoliste|Violin 30:0", device));
}

TEST(Microphone, WithoutAnyAudioInputThereIsNoDeviceAndNothingOpens) {
  MicrophoneRig rig;
  control::follow::Microphone none(rig.session, nullptr);
  none.notify = [&](const std::string& text, const std::string&) { rig.notices.push_back(text); };
  EXPECT_TRUE(none.devices().empty());
  EXPECT_FALSE(none.choose(kMic));
  EXPECT_EQ(rig.notices.size(), 1U);
}

}  // namespace
}  // namespace lyravo::test
