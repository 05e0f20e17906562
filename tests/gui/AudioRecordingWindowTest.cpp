// The "Audio" play mode with real recordings: the demo song that ships
// with one opens on its interpretation "a" in the Audio mode, and a real
// wave file played by the Qt (GStreamer) player starts at audioStartMs when
// the scheduler reaches the song's first melody note.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QListWidget>
#include <algorithm>
#include <filesystem>
#include <string>

#include "GuiApplication.h"
#include "ProgramRig.h"
#include "app/Shell.h"
#include "control/audio/AudioPlay.h"
#include "control/keys/Keys.h"
#include "control/song/LoadPipeline.h"
#include "platform/audio/qt/QtWavePlayer.h"
#include "support/RecordingView.h"
#include "support/SessionRig.h"
#include "support/TempFolder.h"
#include "support/WaveFiles.h"

namespace lyravo::test {
namespace {

namespace fs = std::filesystem;
constexpr int kSpace = 32;

void pressSpace(app::Session& s) {
  app::EventArgs key;
  key.keyCode = kSpace;
  s.events.raise("frmMain", app::ControlEvent::KeyUp, key);
}

class DemoRecording : public ::testing::Test, protected ProgramRig {
 protected:
  DemoRecording() { start(); }
};

TEST_F(DemoRecording, TheDemoSongOpensOnItsRecordingInTheAudioMode) {
  const fs::path demo = fs::path(LYRAVO_DATA_DIR) / "songs";
  ASSERT_TRUE(fs::exists(demo / "AuClairViolon.wav"));
  ASSERT_TRUE(song::loadSongFile(session, (demo / "Au clair de la lune.q@n").string()).ok());
  ASSERT_EQ(session.screen.screenState, app::screen::kInterpretationChoice);
  auto* letters = qobject_cast<QListWidget*>(program.window.control("lstListe"));
  ASSERT_NE(letters, nullptr);
  ASSERT_EQ(letters->item(0)->text().toStdString(), "a");
  letters->setCurrentRow(0);
  QApplication::processEvents();
  qobject_cast<QAbstractButton*>(program.window.control("cmdOK"))->click();
  QApplication::processEvents();

  const auto& st = session.settings;
  EXPECT_EQ(session.screen.screenState, app::screen::kPerformance);
  EXPECT_EQ(st.playMode, "Audio");
  EXPECT_EQ(st.audioMode, control::audio::kAudioChosen);
  EXPECT_EQ(fs::path(st.audioFilePath), demo / "AuClairViolon.wav");
  EXPECT_EQ(st.audioStartMs, 1000) << "a second of silence before the first note";
  EXPECT_EQ(session.scheduler().audioStartLine(), control::audio::firstMelodyLine(session));
  EXPECT_EQ(std::count(boxes.begin(), boxes.end(), session.messages(1146)), 0);

  pressSpace(session);
  ASSERT_TRUE(session.screen.isPlaying);
  clock.advance(3000);
  const auto& sent = wave.commands;
  const auto open = std::find(sent.begin(), sent.end(), "open");
  ASSERT_NE(open, sent.end());
  EXPECT_NE(std::find(open, sent.end(), "Play"), sent.end()) << "the recording starts with the melody";
}

// The Qt player as on a machine with a sound server: its position moves
// the same whether or not a sound output is there to hear it, and a test
// machine has none.
class QtWaveWithOutput : public audio::QtWavePlayer {
 public:
  bool hasSoundOutput() const override { return true; }
};

// The real player on a real file: the scheduler runs on the virtual clock,
// the recording in the media framework's own time.
struct QtAudioRig : SessionRig<RecordingView, QtWaveWithOutput> {
  QtAudioRig() : SessionRig({"Synth FA", "Synth FM"}) {
    playOnVirtualClock();
    view.unscriptedAnswer = app::Answer::Ok;
    app::registerShellHandlers(session);
    control::keys::registerKeyHandlers(session);
  }
  control::audio::AudioPlay audio{session};
};

TEST(AudioRecording, ARealFileStartsAtItsStartPositionWithTheFirstMelodyNote) {
  guiApplication();
  QtAudioRig r;
  TempFolder folder;
  const std::string take = folder.file("take.wav");
  ASSERT_TRUE(testing::writeToneWav(take, 3.0));
  ASSERT_TRUE(song::loadSongFile(r.session, std::string(LYRAVO_TEST_DATA) + "/songs/audio_intro.q@n").ok());
  r.session.screen.screenState = app::screen::kPerformance;
  auto& st = r.session.settings;
  st.playMode = "Audio";
  st.audioMode = control::audio::kAudioChosen;
  st.audioFilePath = take;
  st.audioStartMs = 1200;
  r.session.scheduler().setAudioStartLine(control::audio::firstMelodyLine(r.session));

  pressSpace(r.session);
  ASSERT_TRUE(r.session.screen.isPlaying);
  EXPECT_EQ(r.wave.mode(), audio::kModeStopped) << "opened at the start of play, not yet playing";
  r.advance(400);
  EXPECT_EQ(r.wave.mode(), audio::kModeStopped) << "the accompaniment plays alone before the melody";
  r.advance(200);
  ASSERT_EQ(r.wave.mode(), audio::kModePlaying);

  long lowest = 1L << 30;
  QElapsedTimer t;
  t.start();
  while (r.wave.positionMs() <= 1500 && r.wave.lastError().empty() && t.elapsed() < 3000) {
    lowest = std::min(lowest, r.wave.positionMs());
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  if (!r.wave.lastError().empty()) GTEST_SKIP() << "the media framework cannot play here: " << r.wave.lastError();
  EXPECT_GT(r.wave.positionMs(), 1500) << "the recording plays on";
  EXPECT_GE(lowest, 1200 - 50) << "it started at audioStartMs (later by the start latency), not before";
  EXPECT_LE(lowest, 1200 + r.wave.startLatencyMs() + 300);

  pressSpace(r.session);  // stop
  EXPECT_EQ(r.wave.mode(), audio::kModeNotOpen) << "stopped and closed with the song";
}

}  // namespace
}  // namespace lyravo::test
