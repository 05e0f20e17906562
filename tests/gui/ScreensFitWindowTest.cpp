// Every screen and panel a musician opens from the performance screen, in the
// whole program, in three languages at two screen sizes: each caption, label,
// choice, list line, device name and drawn text can be read whole and none is
// written over another control. The screens are reached with the window's
// own buttons, menu items and keys.
//
// With LYRAVO_SCREENSHOT_DIR=<folder> every screen checked is saved there as
// screens-<language>-<width>x<height>-<screen>.png.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTest>
#include <QTextLayout>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ProgramRig.h"
#include "TextFit.h"
#include "app/Captions.h"
#include "app/Panels.h"
#include "control/song/LoadPipeline.h"
#include "song/library/DemoSongs.h"
#include "support/TempFolder.h"
#include "ui/DrawingArea.h"

namespace lyravo::test {
namespace {

namespace fs = std::filesystem;

struct FitCase {
  int language;  // 0 French, 1 Dutch, 2 English
  QSize size;
};

class ScreensFit : public ::testing::TestWithParam<FitCase>, protected ProgramRig {
 protected:
  ScreensFit() {
    start();
    song::library::installDemoSongs(fs::path(LYRAVO_DATA_DIR) / "songs", songs());
  }
  ~ScreensFit() override {
    if (session.screen.isPlaying) QTest::keyClick(control("cmdPlay"), Qt::Key_Space);
    program.synthDialog.hide();
    program.window.hide();
  }

  QWidget* control(const char* name) const { return program.window.control(name); }
  fs::path songs() const { return folder_.path() / "Songs"; }
  int state() const { return session.screen.screenState; }

  void setUp() {
    const FitCase c = GetParam();
    if (c.language == 1) app::Taal_N(session);
    if (c.language == 2) app::Taal_UK(session);
    if (c.language == 0) app::Taal_F(session);
    showAt(c.size.width(), c.size.height());
    program.window.activateWindow();
    (void)QTest::qWaitForWindowActive(&program.window);
  }

  void open(const char* file) {
    session.screen.screenState = app::screen::kSongLists;
    const auto r = song::loadSongFile(session, (songs() / file).string());
    ASSERT_TRUE(r.ok()) << r.reason;
    QApplication::processEvents();
  }

  void check(QWidget& container, const std::string& where) {
    QApplication::processEvents();
    expectEverythingFits(container, where);
    if (const char* dir = std::getenv("LYRAVO_SCREENSHOT_DIR")) {
      const FitCase c = GetParam();
      container.grab().save(QString("%1/screens-%2-%3x%4-%5.png")
                                .arg(dir)
                                .arg(c.language == 1 ? "nl" : c.language == 2 ? "en" : "fr")
                                .arg(c.size.width())
                                .arg(c.size.height())
                                .arg(QString::fromStdString(where)));
    }
  }

  // Escape, as often as a panel standing on another needs, back to the
  // performance screen; a screen Escape does not leave is closed the way
  // its own close button would.
  void leave() {
    for (int i = 0; i < 3 && state() != app::screen::kPerformance; ++i) {
      QWidget* target = QApplication::focusWidget();
      if (target == nullptr || target->window() != &program.window) target = &program.window;
      QTest::keyClick(target, Qt::Key_Escape);
      QApplication::processEvents();
    }
    if (state() != app::screen::kPerformance) app::restorePerformanceScreen(session);
  }

  TempFolder folder_{"lyravo-screens"};
};

TEST_P(ScreensFit, EveryPanelShowsItsTextsWhole) {
  setUp();
  open("Plaisir d'amour.q@n");
  ASSERT_EQ(state(), app::screen::kInterpretationChoice) << "the song has an interpretation to choose";
  check(program.window, "interpretation-choice");
  QTest::mouseClick(control("cmdOK"), Qt::LeftButton);
  ASSERT_EQ(state(), app::screen::kPerformance);
  check(program.window, "performance");

  // Each panel of the performance buttons.
  for (const char* button : {"cmdTessiture", "cmdMode", "cmdTranspo", "cmdVelo", "cmdPrgChg", "cmdVolume",
                             "cmdDefault", "cmdTempo"}) {
    SCOPED_TRACE(button);
    QTest::mouseClick(control(button), Qt::LeftButton);
    check(program.window, button);
    // The instrument help never stops in the middle of its sentence
    // ("Choisissez un instrument pour").
    const QString help = QString::fromStdString(session.messages(75)).trimmed();
    const QString unfinished = help.mid(help.lastIndexOf('\n') + 1).trimmed();
    EXPECT_FALSE(QString::fromStdString(program.window.text("lblTessiture")).trimmed().endsWith(unfinished))
        << button << ": \"" << program.window.text("lblTessiture") << "\"";
    leave();
  }

  // The save screen offers a new letter or one to overwrite.
  QTest::mouseClick(control("cmdLong"), Qt::LeftButton);
  ASSERT_EQ(state(), app::screen::kSaveInterpretation);
  ASSERT_TRUE(control("optAccpt")->isVisible());
  check(program.window, "save");
  leave();

  // The tempo editor and its legend.
  QTest::mouseClick(control("cmdTempo"), Qt::LeftButton);
  // A press on the choice's mark.
  QTest::mouseClick(control("optAccpt"), Qt::LeftButton, {}, QPoint(8, control("optAccpt")->height() / 2));
  QTest::mouseClick(control("cmdOK"), Qt::LeftButton);
  ASSERT_EQ(state(), app::screen::kTempoEditor);
  ASSERT_TRUE(program.window.drawingArea()->isVisible());
  check(program.window, "tempo-editor");
  leave();
}

TEST_P(ScreensFit, TheSynthesizerWindowShowsItsTextsWhole) {
  setUp();
  open("Frere Jacques.q@n");
  app::restorePerformanceScreen(session);
  const FitCase c = GetParam();
  program.window.menuItem("mnuCarte")->trigger();
  QApplication::processEvents();
  ASSERT_TRUE(program.synthDialog.isVisible("frmSynth"));
  // The window takes the share of the screen it takes on a screen of this size.
  program.synthDialog.resize(c.size.width() * 9 / 10, c.size.height() * 81 / 100);
  check(program.synthDialog, "synthesizers");
  auto* perStaff = qobject_cast<QPushButton*>(program.synthDialog.control("cmdFMFACanal"));
  ASSERT_NE(perStaff, nullptr);
  perStaff->click();
  check(program.synthDialog, "synthesizer-staves");
  qobject_cast<QPushButton*>(program.synthDialog.control("cmdCancel"))->click();
}

TEST_P(ScreensFit, TheEndOfASongWithItsScoreIsReadWhole) {
  setUp();
  open("Amazing Grace.q@n");
  app::restorePerformanceScreen(session);
  clock.advance(100);  // the score opens once the dialogue has gone
  ASSERT_TRUE(program.score.scoreShown());
  QTest::mouseClick(control("cmdPlay"), Qt::LeftButton);
  ASSERT_TRUE(session.screen.isPlaying);
  while (session.screen.isPlaying && clock.nowMs() < 120000) clock.advance(playback::Scheduler::kPeriodMs);
  ASSERT_FALSE(session.screen.isPlaying);
  ASSERT_FALSE(program.window.text("lblLong").empty()) << "the end is shown";
  check(program.window, "end-with-score");
  QTest::mouseClick(control("cmdJpeg"), Qt::LeftButton);
  ASSERT_TRUE(control("cmdJpegCachee")->isVisible());
  check(program.window, "end-score-hidden");
}

const FitCase kFitCases[] = {{0, {1024, 768}}, {1, {1024, 768}}, {2, {1024, 768}},
                             {0, {1280, 800}}, {1, {1280, 800}}, {2, {1280, 800}}};

std::string fitCaseName(const ::testing::TestParamInfo<FitCase>& info) {
  const char* language[] = {"French", "Dutch", "English"};
  return std::string(language[info.param.language]) + "_" + std::to_string(info.param.size.width()) + "x" +
         std::to_string(info.param.size.height());
}

INSTANTIATE_TEST_SUITE_P(LanguagesAndScreens, ScreensFit, ::testing::ValuesIn(kFitCases), fitCaseName);

}  // namespace
}  // namespace lyravo::test
