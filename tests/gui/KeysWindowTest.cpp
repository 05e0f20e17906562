// The musician's controls on the real window: Qt key and mouse events on
// frmMain reach the key handlers, which play a demo song into an in-memory
// device on the virtual clock.
#include <gtest/gtest.h>

#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <map>
#include <tuple>

#include "support/SentMessages.h"
#include "WindowRig.h"
#include "app/Session.h"
#include "app/Shell.h"
#include "platform/audio/NullWavePlayer.h"
#include "playback/MidiOutput.h"
#include "playback/Scheduler.h"
#include "control/song/LoadPipeline.h"
#include "ui/frmMain.h"

namespace lyravo::test {
namespace {

namespace fs = std::filesystem;

class KeysWindow : public ::testing::Test, protected WindowRig<audio::NullWavePlayer> {
 protected:
  KeysWindow() : WindowRig({"Synth FA", "Synth FM"}) {
    window.messageBoxHook = [](const ui::frmMain::Box&) { return app::Answer::Ok; };
    window.inputBoxHook = [](const std::string&, const std::string&, const std::string& initial) { return initial; };
    window.modalHook = [](QDialog& dialog) {
      if (auto* b = dialog.findChild<QPushButton*>("cmdLangue1")) b->click();
    };
    window.attach(session);
    auto& midi = session.midi();
    midi.setPause([](std::chrono::microseconds) {});
    timer.setTickHandler([this](int extra) {
      devices.setNowMs(timer.nowMs());
      session.scheduler().tick(extra);
    });
    timer.setWakeHandler([this] {
      devices.setNowMs(timer.nowMs());
      session.scheduler().wake();
    });
    session.app.deviceFA = 0;
    session.app.staffDevice[0] = 1;
    app::ShellOptions options;
    options.programFolder = LYRAVO_DATA_DIR;
    options.changeCurrentFolder = false;
    window.load(options);
    session.screen.screenState = 4;  // the song is chosen from the lists
    const auto r = song::loadSongFile(session, std::string(LYRAVO_DATA_DIR) + "/songs/Frere Jacques.q@n");
    EXPECT_TRUE(r.ok()) << r.reason;
    EXPECT_EQ(session.screen.screenState, 14);
    window.show();
    window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    window.setFocus("cmdPlay");
    QApplication::processEvents();
  }
  ~KeysWindow() override {
    if (session.screen.isPlaying) space();
    window.hide();
  }

  QWidget* play() const { return window.control("cmdPlay"); }
  // Space pressed and released on the widget that has the focus.
  void space() {
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    QTest::keyClick(focused, Qt::Key_Space);
  }
  void rightClick(const char* control) {
    QWidget* w = window.control(control);
    ASSERT_NE(w, nullptr) << control;
    QTest::mouseClick(w, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
  }
  void advance(long ms) { timer.advance(ms); }

  std::vector<midi::SentMessage> noteOns() const { return noteOnsOf(devices); }
  int soundingNotes() const { return soundingNotesOf(devices); }
  int openDevices() const { return devices.openCount(0) + devices.openCount(1); }
  // The first note of the phrase that starts at line `start`.
  int firstNoteFrom(long start) const {
    const auto& song = session.song;
    for (long l = start; l <= song.eventCount; ++l) {
      const auto& k = song.at(l).kind;
      if (k == "FM" || k == "FA" || k == "FM+" || k == "FA+") return static_cast<int>(song.at(l).note);
    }
    return -1;
  }
};

TEST_F(KeysWindow, SpaceStartsAtOnceAndSpaceAgainReleasesEverySoundingNote) {
  ASSERT_EQ(QApplication::focusWidget(), play());
  space();
  ASSERT_TRUE(session.screen.isPlaying);
  ASSERT_FALSE(noteOns().empty()) << "the first note leaves on the key release, before any tick";
  EXPECT_EQ(noteOns().front().timeMs, 0);
  EXPECT_EQ(window.text("cmdPlay"), session.messages(230));
  EXPECT_EQ(QApplication::focusWidget(), play());
  // While playing only Play answers: the other buttons wait for the stop.
  for (const char* off : {"cmdTempo", "cmdMode", "cmdDebut", "cmdVers", "cmdLong"}) {
    EXPECT_FALSE(window.control(off)->isEnabled()) << off;
  }
  EXPECT_TRUE(play()->isEnabled());

  advance(1500);
  EXPECT_FALSE(window.control("cmdTempo")->isEnabled()) << "still off while the song plays";
  ASSERT_GT(soundingNotes(), 0);
  space();
  EXPECT_FALSE(session.screen.isPlaying);
  EXPECT_EQ(soundingNotes(), 0);
  EXPECT_EQ(openDevices(), 0);
  EXPECT_EQ(window.text("cmdPlay"), session.messages(141));
  EXPECT_EQ(window.text("lblMvt"), session.messages(140));
  for (const char* on : {"cmdTempo", "cmdMode", "cmdDebut", "cmdVers"}) {
    EXPECT_TRUE(window.control(on)->isEnabled()) << on;
  }
}

TEST_F(KeysWindow, ASpaceReleaseOnTheFocusedPlayButtonActsOnce) {
  // The release reaches the window's dispatcher first; when Play is still
  // down it then clicks it too, and that click must not act again.
  int clicks = 0;
  QObject::connect(static_cast<QPushButton*>(play()), &QPushButton::clicked, [&] { ++clicks; });
  space();
  EXPECT_TRUE(session.screen.isPlaying);
  QApplication::processEvents();
  space();
  EXPECT_EQ(clicks, 1) << "the stop leaves Play enabled: the release clicks it";
  EXPECT_FALSE(session.screen.isPlaying);
  QApplication::processEvents();
  // A mouse click on Play is the next command, after a start as after a stop.
  QTest::mouseClick(play(), Qt::LeftButton);
  EXPECT_TRUE(session.screen.isPlaying);
  QApplication::processEvents();
  QTest::mouseClick(play(), Qt::LeftButton);
  EXPECT_FALSE(session.screen.isPlaying);
  QApplication::processEvents();
  space();
  QApplication::processEvents();
  EXPECT_TRUE(session.screen.isPlaying);
  QTest::mouseClick(play(), Qt::LeftButton);
  EXPECT_FALSE(session.screen.isPlaying);
}

TEST_F(KeysWindow, HoldingSpaceDownActsOnlyOnItsRealRelease) {
  QTest::keyPress(play(), Qt::Key_Space);
  for (int i = 0; i < 3; ++i) {
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " ", true);
    QApplication::sendEvent(play(), &release);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ", true);
    QApplication::sendEvent(play(), &press);
  }
  EXPECT_FALSE(session.screen.isPlaying);
  QTest::keyRelease(play(), Qt::Key_Space);
  EXPECT_TRUE(session.screen.isPlaying);
}

TEST_F(KeysWindow, TheRightMouseButtonOnALabelStartsPlayLikeSpace) {
  rightClick("lblTempo");
  ASSERT_TRUE(session.screen.isPlaying);
  EXPECT_FALSE(noteOns().empty());
  advance(800);
  rightClick("Frame5");
  EXPECT_FALSE(session.screen.isPlaying);
  EXPECT_EQ(soundingNotes(), 0);
  // The left button is no pedal.
  QTest::mouseClick(window.control("lblTempo"), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  EXPECT_FALSE(session.screen.isPlaying);
}

TEST_F(KeysWindow, AFermataInAccompanimentPlayPausesResumesThenStops) {
  auto& song = session.song;
  session.settings.playMode = "Accpt";
  // A song fermata on the third accompaniment note, ending four notes later.
  long marked = 0, ended = 0;
  int seen = 0;
  for (long l = 1; l <= song.eventCount; ++l) {
    if (song.at(l).kind != "FA" || song.at(l).delayMs <= 0) continue;
    ++seen;
    if (seen == 3) marked = l;
    if (seen == 7) ended = l;
  }
  ASSERT_GT(ended, marked);
  song.at(marked).longStartMark = 111;
  song.at(ended).longEndMark = 112;

  space();
  for (int i = 0; i < 2000 && session.scheduler().longPause() != playback::LongPause::Timed; ++i) advance(4);
  ASSERT_EQ(session.scheduler().longPause(), playback::LongPause::Timed);

  space();  // first press: the song waits, message 223 flashes
  EXPECT_TRUE(session.screen.isPlaying);
  EXPECT_EQ(window.text("lblLong"), session.messages(223));
  EXPECT_FALSE(timer.enabled());
  const auto waiting = noteOns().size();
  advance(3000);
  EXPECT_EQ(noteOns().size(), waiting);

  space();  // second press: play resumes after the passage
  EXPECT_TRUE(timer.enabled());
  EXPECT_EQ(window.text("lblLong"), "");
  advance(400);
  EXPECT_GT(noteOns().size(), waiting);

  space();  // third press: stop
  EXPECT_FALSE(session.screen.isPlaying);
  EXPECT_EQ(soundingNotes(), 0);
}

TEST_F(KeysWindow, AStartWhosePhraseIsTheLastLineStartsFromThePreviousPhrase) {
  auto& song = session.song;
  // The last phrase marker stands on the song's last line.
  int last = song.sectionCount;
  while (last > 2 && song.sectionOrdinal[static_cast<std::size_t>(last)] <= 0) --last;
  ASSERT_GT(last, 2);
  int previous = last - 1;
  while (previous > 2 && song.sectionOrdinal[static_cast<std::size_t>(previous)] <= 0) --previous;
  song.sectionStart[static_cast<std::size_t>(last)] = song.eventCount;
  song.currentSection = last;
  song.currentLine = song.eventCount;

  space();
  ASSERT_FALSE(noteOns().empty());
  EXPECT_EQ(song.currentSection, previous);
  EXPECT_EQ(noteOns().front().data1, firstNoteFrom(song.sectionStart[static_cast<std::size_t>(previous)]));
}

TEST_F(KeysWindow, CtrlWithTheKeypadPlusAndMinusDoesNothing) {
  const long tempo = session.settings.songTempo;
  const std::string tempoText = window.text("lblTempo");
  for (int state : {14, 17}) {
    session.screen.screenState = state;
    for (Qt::Key key : {Qt::Key_Plus, Qt::Key_Minus}) {
      QTest::keyClick(play(), key, Qt::ControlModifier | Qt::KeypadModifier);
    }
  }
  session.screen.screenState = 14;
  EXPECT_FALSE(session.screen.isPlaying);
  EXPECT_TRUE(devices.sent().empty());
  EXPECT_EQ(session.settings.songTempo, tempo);
  EXPECT_EQ(window.text("lblTempo"), tempoText);

  // While playing they neither stop nor change anything. (Ctrl is held
  // throughout: its own release on Play is the panic key.)
  space();
  const auto sent = devices.sent().size();
  for (Qt::Key key : {Qt::Key_Plus, Qt::Key_Minus}) {
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
      QKeyEvent e(type, key, Qt::ControlModifier | Qt::KeypadModifier, key == Qt::Key_Plus ? "+" : "-");
      QApplication::sendEvent(play(), &e);
    }
  }
  EXPECT_TRUE(session.screen.isPlaying);
  EXPECT_EQ(devices.sent().size(), sent);
  EXPECT_EQ(session.settings.songTempo, tempo);
}

TEST_F(KeysWindow, ShiftReleasedTwiceOnPlaySilencesAndClosesAndTheNextStartReopens) {
  space();
  advance(700);
  ASSERT_GT(soundingNotes(), 0);
  ASSERT_GT(openDevices(), 0);
  QTest::keyClick(play(), Qt::Key_Shift);
  EXPECT_GT(openDevices(), 0);
  QTest::keyClick(play(), Qt::Key_Shift);
  EXPECT_EQ(soundingNotes(), 0);
  EXPECT_EQ(openDevices(), 0);

  space();  // stop
  devices.clearSent();
  space();  // start again: the outputs open and the song sounds
  EXPECT_TRUE(session.screen.isPlaying);
  EXPECT_GT(openDevices(), 0);
  EXPECT_FALSE(noteOns().empty());
}

}  // namespace
}  // namespace lyravo::test
