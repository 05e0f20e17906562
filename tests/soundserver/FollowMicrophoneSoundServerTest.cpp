// The program as main() builds it, listening through Qt Multimedia to a real
// sound server's capture device, in the "Suivre" play mode: the violinist
// tries the microphone, waits, then plays the song's melody into it, with
// rubato and a held fermata, from the first note to the last, in real time. The accompaniment goes
// with it all the way: every line leaves once, near where the violinist's
// own timing puts it, and the song ends by itself.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "SoundServer.h"
#include "gui/GuiApplication.h"
#include "gui/ProgramRig.h"
#include "app/Session.h"
#include "app/gui/Program.h"
#include "control/follow/FollowMode.h"
#include "control/song/LoadPipeline.h"
#include "platform/audio/WaveSamples.h"
#include "platform/audio/qt/QtAudioInput.h"
#include "platform/midi/fluidsynth/SoundFont.h"
#include "platform/midi/memory/MemoryMidiDevices.h"
#include "platform/timer/qt/QtHiTimer.h"
#include "platform/timer/qt/QtOneShotTimer.h"
#include "support/GeneratedPerformance.h"
#include "support/RenderedPerformance.h"
#include "support/SilentWave.h"
#include "support/TempFolder.h"

namespace lyravo::test {
namespace {

// The microphone on the sound server, built before the program.
struct ServerMicrophone {
  audio::QtAudioInput microphone;
};

struct ListeningProgram : ServerMicrophone, RealTimeProgram {
  ListeningProgram() : RealTimeProgram(nullptr, &microphone) {
    session.app.deviceFA = 0;
    session.app.staffDevice[0] = 1;
  }
};

TEST(FollowMicrophoneSoundServer, AViolinPlayedIntoTheMicrophoneLeadsTheWholeSong) {
  if (midi::findSoundFont().empty()) GTEST_SKIP() << "no soundfont in /usr/share/sounds/sf2";
  testing::PulseSoundServer& server = soundServer();
  ASSERT_TRUE(server.ready()) << "pulseaudio (scripts/install-deps) did not start";
  ListeningProgram p;
  auto& s = p.session;
  s.screen.screenState = 4;  // the song is chosen from the lists
  ASSERT_TRUE(song::loadSongFile(s, std::string(LYRAVO_DATA_DIR) + "/songs/Amazing Grace.q@n").ok());
  p.program.window.show();
  QApplication::processEvents();

  const std::vector<std::string> devices = p.microphone.deviceNames();
  ASSERT_FALSE(devices.empty()) << "the server's capture device is not offered as a microphone";
  p.program.follow.microphone.choose(devices.front());
  ASSERT_TRUE(p.program.follow.microphone.listening());
  s.settings.playMode = "Suivre";

  // The violinist tries the microphone first (one long note), and waits a
  // few seconds before playing: the device sends nothing meanwhile.
  TempFolder folder;
  std::string error;
  const std::string tryWav = folder.file("try.wav");
  ASSERT_TRUE(renderNotes({{69, 100.0, true}}, kViolin, tryWav, error)) << error;
  audio::MonoSamples trySound;
  ASSERT_TRUE(audio::readWaveMono(tryWav, trySound, error)) << error;
  server.play(trySound);
  QElapsedTimer wait;
  wait.start();
  constexpr qint64 kPauseMs = 3000;
  while (wait.elapsed() < kPauseMs || !server.played()) QTest::qWait(10);

  p.program.window.setFocus("cmdPlay");
  QApplication::processEvents();
  QTest::keyClick(p.program.window.control("cmdPlay"), Qt::Key_Space);
  ASSERT_TRUE(s.screen.isPlaying);
  const auto& score = p.program.follow.play.score();

  // The violinist: rubato, noise, no wrong note (the detector's own faults
  // are measured elsewhere), fermatas held about a second and a half.
  PerformanceShape shape(3);
  shape.withoutMistakes();
  shape.rubato = 0.1;
  shape.fermataMs = 1500.0;
  shape.fermataSpreadMs = 0.0;
  const GeneratedPerformance performance(score, shape);
  const std::string wav = folder.file("violin.wav");
  ASSERT_TRUE(renderNotes(performance.notes(), kViolin, wav, error)) << error;
  audio::MonoSamples sound;
  ASSERT_TRUE(audio::readWaveMono(wav, sound, error)) << error;
  const double playedAt = server.play(sound);

  QElapsedTimer guard;
  guard.start();
  const auto limit = static_cast<qint64>(sound.durationMs() + 15000.0);
  while (s.screen.isPlaying && guard.elapsed() < limit) {
    QApplication::processEvents(QEventLoop::AllEvents, 5);
    QTest::qWait(1);
  }
  EXPECT_FALSE(s.screen.isPlaying) << "the song did not end by itself";

  const auto* follower = p.program.follow.play.follower();
  ASSERT_NE(follower, nullptr);
  EXPECT_TRUE(follower->done()) << "the accompaniment did not reach the end";
  // Each accompaniment line once, near where the violinist's timing puts it.
  constexpr double kToleranceMs = 250.0;
  std::map<long, int> strikesOfLine;
  std::vector<double> errors;
  for (const auto& m : follower->sent()) {
    if ((m.status & 0xF0) != 0x90 || m.line == 0) continue;
    ++strikesOfLine[m.line];
    const double ideal = playedAt + performance.idealMsOf(m.scoreMs);
    errors.push_back(m.ms - ideal);
    EXPECT_LE(std::abs(m.ms - ideal), kToleranceMs)
        << "line " << m.line << " at score " << m.scoreMs << " ms left " << m.ms - ideal << " ms off";
  }
  for (const auto& [line, n] : strikesOfLine) EXPECT_EQ(n, 1) << "line " << line << " sent " << n << " times";
  for (const auto& a : score.accompaniment) {
    if (a.isNoteOn()) {
      EXPECT_EQ(strikesOfLine.count(a.line), 1U) << "line " << a.line << " never sent";
    }
  }
  std::sort(errors.begin(), errors.end(), [](double a, double b) { return std::abs(a) < std::abs(b); });
  if (!errors.empty()) {
    std::printf("accompaniment onset error over %zu notes: p50 %.0f ms, p95 %.0f ms\n", errors.size(),
                std::abs(errors[errors.size() / 2]), std::abs(errors[errors.size() * 95 / 100]));
  }
}

}  // namespace
}  // namespace lyravo::test
