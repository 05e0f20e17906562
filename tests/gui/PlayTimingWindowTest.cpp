// The program as main() builds it, on real time: the Qt play timer and
// one-shot timers, in-memory devices that stamp every message with the
// steady clock. Space pressed right after launch plays the first chord
// inside the press itself (before the first 4 ms tick could); Space again
// stops without waiting for the slow note-offs, which follow 50 ms later
// while the window goes on answering.
#include <gtest/gtest.h>

#include <QDialog>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "GuiApplication.h"
#include "ProgramRig.h"
#include "app/Shell.h"
#include "app/gui/Program.h"
#include "control/song/LoadPipeline.h"
#include "platform/midi/memory/MemoryMidiDevices.h"
#include "platform/timer/qt/QtHiTimer.h"
#include "platform/timer/qt/QtOneShotTimer.h"
#include "playback/MidiOutput.h"
#include "support/SilentWave.h"

namespace lyravo::test {
namespace {

using Clock = std::chrono::steady_clock;

// Every message kept with the moment it left.
class StampedDevices : public midi::MemoryMidiDevices {
 public:
  using MemoryMidiDevices::MemoryMidiDevices;
  struct Stamped {
    Clock::time_point at;
    int status, data1, data2;
  };
  midi::MidiResult send(midi::MidiHandle handle, std::uint32_t packed) override {
    stamped.push_back({Clock::now(), static_cast<int>(packed & 0xFF), static_cast<int>((packed >> 8) & 0xFF),
                       static_cast<int>((packed >> 16) & 0xFF)});
    return MemoryMidiDevices::send(handle, packed);
  }
  std::vector<Stamped> stamped;
};

bool isNoteOn(const StampedDevices::Stamped& m) { return (m.status & 0xF0) == 0x90 && m.data2 > 0; }
bool isRelease(const StampedDevices::Stamped& m) {
  return (m.status & 0xF0) == 0x80 || ((m.status & 0xF0) == 0x90 && m.data2 == 0) || (m.status & 0xF0) == 0xB0;
}

struct RealTimeProgram {
  RealTimeProgram() {
    auto& window = program.window;
    answerModals(window);
    loadFromSourceTree(window);
    session.app.deviceFA = 0;
    session.app.staffDevice[0] = 1;
  }
  ~RealTimeProgram() { program.window.hide(); }

  QApplication& app = guiApplication();
  StampedDevices devices{{"Synth FA", "Synth FM"}};
  timer::QtHiTimer timer;
  timer::QtOneShotTimer timerVB6;
  timer::QtOneShotTimer timerVB7;
  timer::QtOneShotTimer slowNoteOffs;
  SilentWave wave;
  app::Program program{{devices, timer, wave, timerVB6, timerVB7, slowNoteOffs}};
  app::Session& session = program.session;
};

TEST(PlayTimingWindow, FirstPressPlaysAtOnceAndAStopNeverHoldsTheWindow) {
  RealTimeProgram p;
  p.session.screen.screenState = 4;  // the song is chosen from the lists
  ASSERT_TRUE(song::loadSongFile(p.session, std::string(LYRAVO_DATA_DIR) + "/songs/Frere Jacques.q@n").ok());
  ASSERT_EQ(p.session.screen.screenState, 14);
  p.program.window.show();
  p.program.window.setFocus("cmdPlay");
  QApplication::processEvents();
  QWidget* play = p.program.window.control("cmdPlay");
  ASSERT_NE(play, nullptr);

  // The song's first chord is due at the press: it leaves within the press
  // itself, before the play timer's first tick.
  const auto pressed = Clock::now();
  QTest::keyClick(play, Qt::Key_Space);
  const auto answered = Clock::now();
  ASSERT_TRUE(p.session.screen.isPlaying);
  const auto firstOn = std::find_if(p.devices.stamped.begin(), p.devices.stamped.end(), isNoteOn);
  ASSERT_NE(firstOn, p.devices.stamped.end());
  EXPECT_GE(firstOn->at, pressed);
  EXPECT_LE(firstOn->at, answered);
  EXPECT_EQ(p.timer.counter().ticks(), 0);

  // Let it play a little on real time, then stop.
  QTest::qWait(300);
  ASSERT_TRUE(p.session.screen.isPlaying);
  const std::size_t beforeStop = p.devices.stamped.size();
  const auto stopPressed = Clock::now();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  const auto stopAnswered = Clock::now();
  ASSERT_FALSE(p.session.screen.isPlaying);
  const std::size_t atReturn = p.devices.stamped.size();
  EXPECT_GT(atReturn, beforeStop);  // the sounding notes were silenced at once

  // The window answers while the slow note-offs wait.
  bool answeredMeanwhile = false;
  std::size_t sentWhenAnswered = 0;
  QTimer::singleShot(0, [&] {
    answeredMeanwhile = true;
    sentWhenAnswered = p.devices.stamped.size();
  });
  QElapsedTimer guard;
  guard.start();
  while (p.session.midi().SlowNoteOffsWaiting() && guard.elapsed() < 5000) {
    QApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
  }
  ASSERT_FALSE(p.session.midi().SlowNoteOffsWaiting());
  EXPECT_TRUE(answeredMeanwhile);
  EXPECT_EQ(sentWhenAnswered, atReturn);
  ASSERT_GT(p.devices.stamped.size(), atReturn);
  const auto& slow = p.devices.stamped[atReturn];
  EXPECT_TRUE(isRelease(slow));
  EXPECT_GE(slow.at - stopPressed, playback::MidiOutput::kSlowNoteOffPause);
  EXPECT_LT(stopAnswered, slow.at);
  for (std::size_t i = atReturn; i < p.devices.stamped.size(); ++i) EXPECT_TRUE(isRelease(p.devices.stamped[i])) << i;
  EXPECT_EQ(p.devices.openCount(0) + p.devices.openCount(1), 0);  // closed after them
}

}  // namespace
}  // namespace lyravo::test
