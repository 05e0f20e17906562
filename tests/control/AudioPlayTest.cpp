// The "Audio" play mode: the recording opens with the start of play, starts
// at audioStartMs when the scheduler reaches the song's first melody note,
// and stops and closes with the song; a recording that cannot be played is
// said, and the song plays on with its melody on the synthesizer.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/Session.h"
#include "app/Shell.h"
#include "control/audio/AudioPlay.h"
#include "control/keys/Keys.h"
#include "control/song/LoadPipeline.h"
#include "platform/audio/NullWavePlayer.h"
#include "playback/Scheduler.h"
#include "support/RecordingView.h"
#include "support/SessionRig.h"
#include "support/TempFolder.h"
#include "support/WaveFiles.h"

namespace lyravo::test {
namespace {

// The recording player's stand-in: keeps the command contract and notes
// every call with the time of the virtual clock.
class RecordingWave : public audio::NullWavePlayer {
 public:
  struct Call {
    long ms;
    std::string what;
  };
  void setFrom(long ms) override {
    NullWavePlayer::setFrom(ms);
    calls.push_back({now ? now() : 0, "From " + std::to_string(ms)});
  }
  bool command(const std::string& cmd) override {
    calls.push_back({now ? now() : 0, cmd});
    return NullWavePlayer::command(cmd);
  }
  long startLatencyMs() const override { return latencyMs; }
  bool hasSoundOutput() const override { return soundOutput; }
  // The time of the first call `what`; -1 when never made.
  long timeOf(const std::string& what) const {
    for (const auto& c : calls) {
      if (c.what == what) return c.ms;
    }
    return -1;
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& c : calls) out.push_back(c.what);
    return out;
  }

  std::function<long()> now;
  long latencyMs = 0;
  bool soundOutput = true;
  std::vector<Call> calls;
};

class AudioPlayRig : public SessionRig<RecordingView, RecordingWave> {
 public:
  AudioPlayRig() : SessionRig({"Synth FA", "Synth FM"}) {
    playOnVirtualClock();
    view.unscriptedAnswer = app::Answer::Ok;
    wave.now = [this] { return clock.nowMs(); };
    app::registerShellHandlers(session);
    control::keys::registerKeyHandlers(session);
    EXPECT_TRUE(song::loadSongFile(session, std::string(LYRAVO_TEST_DATA) + "/songs/audio_intro.q@n").ok());
    session.screen.screenState = app::screen::kPerformance;
  }
  // The song as an interpretation with a recording leaves it.
  void attach(const std::string& path, long startMs) {
    auto& st = session.settings;
    st.playMode = "Audio";
    st.audioMode = control::audio::kAudioChosen;
    st.audioFilePath = path;
    st.audioStartMs = startMs;
    session.scheduler().setAudioStartLine(control::audio::firstMelodyLine(session));
  }
  void space() { keyUp(32); }
  // When the first melody note-on left for the melody device; -1 when none.
  long firstMelodyNoteMs() const {
    for (const auto& m : devices.sent()) {
      if (m.device == 1 && (m.status & 0xF0) == 0x90 && m.data2 > 0) return m.timeMs;
    }
    return -1;
  }

  TempFolder folder;
  control::audio::AudioPlay audio{session};
};

TEST(AudioPlay, TheRecordingStartsWithTheFirstMelodyNoteAndStopsWithTheSong) {
  // Where the melody note sounds when the synthesizer plays it.
  long melodyMs = -1;
  {
    AudioPlayRig duo;
    duo.space();
    duo.advance(2000);
    melodyMs = duo.firstMelodyNoteMs();
    ASSERT_GT(melodyMs, 0) << "the song opens on its accompaniment";
  }
  AudioPlayRig r;
  const std::string take = r.folder.file("take.wav");
  ASSERT_TRUE(testing::writeToneWav(take, 3.0));
  r.attach(take, 2350);
  const long started = r.clock.nowMs();
  r.space();
  ASSERT_TRUE(r.session.screen.isPlaying);
  EXPECT_EQ(r.wave.timeOf("open"), started) << "opened at the start of play";
  r.advance(melodyMs + 200);
  ASSERT_TRUE(r.session.screen.isPlaying);
  EXPECT_EQ(r.wave.timeOf("Play") - started, melodyMs);
  EXPECT_EQ(r.wave.timeOf("From 2350"), r.wave.timeOf("Play"));
  EXPECT_EQ(r.firstMelodyNoteMs(), -1) << "the recording is the melody";
  EXPECT_TRUE(r.view.boxes.empty());

  r.space();  // stop
  const auto names = r.wave.names();
  ASSERT_GE(names.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(names.end() - 2, names.end()), (std::vector<std::string>{"stop", "close"}));
  EXPECT_EQ(r.wave.mode(), audio::kModeNotOpen);
}

// The player's start latency is made up for once it exceeds one period of
// the play timer: the recording starts that much further in.
TEST(AudioPlay, StartsLaterInTheRecordingByTheStartLatencyOfThePlayer) {
  struct Case {
    long latency, from;
  };
  for (const Case c : {Case{0, 1500}, Case{4, 1500}, Case{5, 1505}, Case{60, 1560}}) {
    AudioPlayRig r;
    const std::string take = r.folder.file("take.wav");
    ASSERT_TRUE(testing::writeToneWav(take, 3.0));
    r.wave.latencyMs = c.latency;
    r.attach(take, 1500);
    r.space();
    r.advance(2000);
    EXPECT_NE(r.wave.timeOf("From " + std::to_string(c.from)), -1) << "latency " << c.latency;
  }
}

TEST(AudioPlay, ARecordingThatCannotBePlayedIsSaidAndTheMelodyGoesToTheSynthesizer) {
  for (const char* kind : {"missing", "not a wave file"}) {
    AudioPlayRig r;
    const std::string path = r.folder.file("take.wav");
    if (std::string(kind) == "not a wave file") std::ofstream(path) << "these are notes, not sound";
    r.attach(path, 0);
    r.space();
    ASSERT_EQ(r.view.boxes.size(), 1u) << kind;
    EXPECT_EQ(r.view.boxes[0].text, r.session.messages(1146) + "\r\n" + path);
    EXPECT_EQ(r.view.boxes[0].title, r.session.messages(1084));
    EXPECT_TRUE(r.session.screen.isPlaying) << "play goes on";
    EXPECT_EQ(r.session.settings.playMode, "Duo");
    r.advance(2000);
    EXPECT_GT(r.firstMelodyNoteMs(), 0) << kind;
    EXPECT_EQ(r.wave.timeOf("Play"), -1);
  }
}

// Without a sound server the recording would run on in silence: the
// musician is told once in the run, and every start in the "Audio" mode
// plays the melody on the synthesizer.
TEST(AudioPlay, NoSoundOutputIsSaidOnceAndTheMelodyGoesToTheSynthesizer) {
  AudioPlayRig r;
  const std::string take = r.folder.file("take.wav");
  ASSERT_TRUE(testing::writeToneWav(take, 3.0));
  r.wave.soundOutput = false;
  for (int start = 1; start <= 2; ++start) {
    r.attach(take, 0);
    r.space();
    ASSERT_TRUE(r.session.screen.isPlaying) << "start " << start;
    EXPECT_EQ(r.session.settings.playMode, "Duo") << "start " << start;
    r.advance(2000);  // to the end of the song
    ASSERT_FALSE(r.session.screen.isPlaying) << "start " << start;
    EXPECT_GT(r.firstMelodyNoteMs(), 0) << "start " << start;
  }
  ASSERT_EQ(r.view.boxes.size(), 1u);
  EXPECT_EQ(r.view.boxes[0].text, r.session.messages(1147));
  EXPECT_EQ(r.view.boxes[0].title, r.session.messages(1084));
  EXPECT_EQ(r.wave.timeOf("Play"), -1);
  EXPECT_EQ(r.wave.timeOf("open"), -1);
}

TEST(AudioPlay, ANewSongDoesNotKeepTheAudioModeOfThePreviousOne) {
  AudioPlayRig r;
  r.attach(r.folder.file("take.wav"), 0);
  r.session.app.songFilePlayMode = "Audio";
  ASSERT_TRUE(song::loadSongFile(r.session, std::string(LYRAVO_TEST_DATA) + "/songs/audio_intro.q@n").ok());
  EXPECT_EQ(r.session.settings.playMode, "Duo");
  EXPECT_EQ(r.session.settings.audioMode, 0);
  EXPECT_TRUE(r.session.settings.audioFilePath.empty());
}

}  // namespace
}  // namespace lyravo::test
