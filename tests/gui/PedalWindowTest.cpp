// The sustain pedal's submenu and panels in the program's window: the items
// sit in the real-piano menu's sustain submenu, the panels show their
// controls over the performance screen and give it back when closed, and
// the live capture keys on the Play button reach the pedal.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QtTest/QTest>
#include <cstdlib>
#include <filesystem>

#include "ProgramRig.h"
#include "control/song/LoadPipeline.h"

namespace lyravo::test {
namespace {

// Fixture over the whole program with Frere Jacques loaded and the window shown and active; the
// tests drive menu items, panel buttons and keys, then read the session and the widgets.
class PedalWindow : public ::testing::Test, protected ProgramRig {
 protected:
  PedalWindow() {
    start();
    // The load runs from screen state 4, as when the song is picked in the lists; boxes is cleared
    // afterwards so messages shown while loading are not counted by a test.
    session.screen.screenState = 4;
    const auto r = song::loadSongFile(session, std::string(LYRAVO_DATA_DIR) + "/songs/Frere Jacques.q@n");
    EXPECT_TRUE(r.ok()) << r.reason;
    boxes.clear();
    // The window must be the active one for QTest key events on Play to reach it; the EXPECT only
    // reports a timeout and does not stop the test.
    program.window.show();
    program.window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&program.window));
  }
  ~PedalWindow() override { program.window.hide(); }

  // Does nothing unless LYRAVO_SCREENSHOT_DIR is set; the resize and processEvents lay the panel
  // out at 1280x800 before the grab, and a failed save is not checked.
  void screenshot(const char* name) {
    if (const char* dir = std::getenv("LYRAVO_SCREENSHOT_DIR")) {
      program.window.resize(1280, 800);
      QApplication::processEvents();
      program.window.grab().save(QString::fromStdString((std::filesystem::path(dir) / name).string()));
    }
  }
  QWidget* control(const char* name) const { return program.window.control(name); }
};

// Each of the five items must be found in the actions of the sustain item's own menu, not just
// exist somewhere in the menu bar.
TEST_F(PedalWindow, TheSustainItemsAreASubmenuOfTheRealPianoMenu) {
  QAction* sustain = program.window.menuItem("mnuPedSustain");
  ASSERT_NE(sustain, nullptr);
  ASSERT_NE(sustain->menu(), nullptr);
  for (const char* item : {"mnuPedAuto", "mnuPedMainAide", "mnuRetablirPed", "mnuPedDelete", "mnuLatencePed"}) {
    QAction* a = program.window.menuItem(item);
    ASSERT_NE(a, nullptr) << item;
    EXPECT_TRUE(sustain->menu()->actions().contains(a)) << item;
  }
}

// The slider opens at 200 with a maximum of 1600; moving it to 320 and pressing cmdOK1 must store
// 320 in pedalLatencyMs, hide the slider and show Play again.
TEST_F(PedalWindow, TheDelayPanelOpensFromItsMenuItemAndGivesThePerformanceScreenBack) {
  program.window.menuItem("mnuLatencePed")->trigger();
  ASSERT_EQ(session.screen.screenState, app::screen::kPedalDelay);
  auto* slider = qobject_cast<QSlider*>(control("Slider2"));
  ASSERT_NE(slider, nullptr);
  EXPECT_TRUE(slider->isVisible());
  EXPECT_EQ(slider->maximum(), 1600);
  EXPECT_EQ(slider->value(), 200);
  EXPECT_TRUE(control("cmdOK1")->isVisible());
  EXPECT_FALSE(control("cmdOK")->isVisible()) << "no test cycle on the delay panel";
  screenshot("pedal-delay-panel.png");
  slider->setValue(320);
  qobject_cast<QPushButton*>(control("cmdOK1"))->click();
  EXPECT_EQ(session.app.pedalLatencyMs, 320);
  EXPECT_EQ(session.screen.screenState, app::screen::kPerformance);
  EXPECT_FALSE(slider->isVisible());
  EXPECT_TRUE(control("cmdPlay")->isVisible());
}

// The trial button holds the sustain pedal down; after 12 s on the virtual clock, closing with
// cmdTriTitre must still lift it and go back to the performance screen.
TEST_F(PedalWindow, TheDescentPanelRunsItsTestAndLiftsThePedalWhenClosed) {
  program.sustainPedal.MesurerDescentePedaleForte();
  ASSERT_EQ(session.screen.screenState, app::screen::kPedalDescent);
  auto* trial = qobject_cast<QPushButton*>(control("cmdOK"));
  ASSERT_NE(trial, nullptr);
  EXPECT_TRUE(trial->isVisible());
  trial->click();
  EXPECT_TRUE(program.sustainPedal.testRunning());
  EXPECT_TRUE(session.midi().pedalDown(midi::kSustainPedal));
  screenshot("pedal-descent-panel.png");
  clock.advance(12000);
  qobject_cast<QPushButton*>(control("cmdTriTitre"))->click();
  EXPECT_FALSE(session.midi().pedalDown(midi::kSustainPedal));
  EXPECT_EQ(session.screen.screenState, app::screen::kPerformance);
}

// Space starts play, then J held on Play presses the pedal and its release lifts it. The last
// Space goes to whichever widget has the focus, and the capture must leave pedal marks in the
// song.
TEST_F(PedalWindow, AKeyHeldOnThePlayButtonWhilePlayingPressesThePedal) {
  QWidget* play = control("cmdPlay");
  ASSERT_NE(play, nullptr);
  play->setFocus();
  QTest::keyClick(play, Qt::Key_Space);
  ASSERT_TRUE(session.screen.isPlaying);
  clock.advance(900);
  QTest::keyPress(play, Qt::Key_J);
  EXPECT_TRUE(session.midi().pedalDown(midi::kSustainPedal));
  clock.advance(1500);
  QTest::keyRelease(play, Qt::Key_J);
  EXPECT_FALSE(session.midi().pedalDown(midi::kSustainPedal));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  EXPECT_FALSE(session.screen.isPlaying);
  EXPECT_TRUE(session.song.songHasPedalMarks);
}

// Each panel's long explanation shows in the help frame above it, and the
// red of the panel's title stays on the title: the explanations, the value
// and the buttons are written in the window's own colour, on both panels.
TEST_F(PedalWindow, ThePanelsShowTheirHelpAndKeepTheTitlesRedOnTheTitle) {
  // Each case gives the trace name, which panel to open and the message number of that panel's
  // explanation.
  struct Case {
    const char* name;
    bool delayPanel;
    int explanation;
  } cases[] = {{"delay panel", true, 1051}, {"descent panel", false, 1059}};
  const QColor red(255, 0, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The delay panel opens through its menu item, while the descent panel opens by calling the
    // pedal object directly.
    if (c.delayPanel) program.window.menuItem("mnuLatencePed")->trigger();
    else program.sustainPedal.MesurerDescentePedaleForte();
    QApplication::processEvents();
    auto* help = qobject_cast<QLabel*>(control("lblTempo"));
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_TRUE(control("Frame2")->isAncestorOf(help));
    // The messages use \r\n line breaks and the label shows \n, so they are compared after the
    // replace.
    EXPECT_EQ(help->text(), QString::fromStdString(session.messages(c.explanation)).replace("\r\n", "\n"));
    // Labels draw with WindowText and buttons with ButtonText, so both roles are checked on every
    // control.
    for (const char* name : {"lblSlider", "lblTessiture", "cmdOK1", "cmdTriTitre", "cmdHelpDefault"}) {
      const QPalette p = control(name)->palette();
      EXPECT_NE(p.color(QPalette::WindowText), red) << name;
      EXPECT_NE(p.color(QPalette::ButtonText), red) << name;
    }
    screenshot(c.delayPanel ? "pedal-delay-help.png" : "pedal-descent-help.png");
    // Closing the panel returns to the performance screen, so the next case opens its panel from
    // the same screen.
    qobject_cast<QPushButton*>(control("cmdTriTitre"))->click();
    EXPECT_EQ(session.screen.screenState, app::screen::kPerformance);
  }
}

}  // namespace
}  // namespace lyravo::test
