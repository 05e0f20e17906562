// What one screen leaves to the next, in the whole program driven through the
// window: the score buttons of a song belong to that song and to the
// performance screen, the picture panel comes back with its caption after
// the interpretation choice and after a stop, and the organ menu's
// pseudo-pedal item answers a click with what it is and whether it is in
// force.
#include <gtest/gtest.h>

#include <QAction>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "ProgramRig.h"
#include "app/Panels.h"
#include "control/song/LoadPipeline.h"
#include "song/library/DemoSongs.h"
#include "support/TempFolder.h"

namespace lyravo::test {
namespace {

namespace fs = std::filesystem;

class LeftoverWindow : public ::testing::Test, protected ProgramRig {
 protected:
  LeftoverWindow() {
    start();
    song::library::installDemoSongs(fs::path(LYRAVO_DATA_DIR) / "songs", songs());
    showAt(1280, 800);
    program.window.activateWindow();
    (void)QTest::qWaitForWindowActive(&program.window);
  }
  ~LeftoverWindow() override {
    if (session.screen.isPlaying) QTest::keyClick(control("cmdPlay"), Qt::Key_Space);
    program.window.hide();
  }
  QWidget* control(const char* name) const { return program.window.control(name); }
  fs::path songs() const { return folder_.path() / "Songs"; }
  int state() const { return session.screen.screenState; }
  void open(const char* file) {
    session.screen.screenState = app::screen::kSongLists;
    const auto r = song::loadSongFile(session, (songs() / file).string());
    ASSERT_TRUE(r.ok()) << r.reason;
    QApplication::processEvents();
  }
  void space() {
    QTest::keyClick(control("cmdPlay"), Qt::Key_Space);
    QApplication::processEvents();
  }

  TempFolder folder_{"lyravo-leftover"};
};

TEST_F(LeftoverWindow, TheScoreButtonsBelongToTheirSongAndToThePerformanceScreen) {
  open("Amazing Grace.q@n");
  app::restorePerformanceScreen(session);
  clock.advance(100);  // the score opens once the dialogue has gone
  ASSERT_TRUE(control("Picture4")->isVisible());
  QTest::mouseClick(control("cmdJpeg"), Qt::LeftButton);
  ASSERT_TRUE(control("cmdJpegCachee")->isVisible()) << "the score hidden, its button shows it again";

  // A press on it while the folders are chosen leaves the folders in view.
  program.window.menuItem("mnuOuvrir")->trigger();
  QApplication::processEvents();
  ASSERT_EQ(state(), app::screen::kFolderChoice);
  QTest::mouseClick(control("cmdJpegCachee"), Qt::LeftButton);
  EXPECT_FALSE(control("Picture4")->isVisible()) << "the score is drawn over the folder choice";
  EXPECT_TRUE(control("dirDirList")->isVisible());
  EXPECT_EQ(state(), app::screen::kFolderChoice);
  QTest::keyClick(&program.window, Qt::Key_Escape);

  // The next song has no score: the button does not stay with it.
  open("Plaisir d'amour.q@n");
  ASSERT_EQ(state(), app::screen::kInterpretationChoice);
  EXPECT_FALSE(control("cmdJpegCachee")->isVisible()) << "the previous song's score button stays";
  QTest::mouseClick(control("cmdOK"), Qt::LeftButton);
  clock.advance(100);
  EXPECT_FALSE(control("cmdJpegCachee")->isVisible());
  EXPECT_FALSE(control("cmdJpeg")->isVisible());
}

TEST_F(LeftoverWindow, ThePicturePanelComesBackAfterTheChoiceAndAfterAStop) {
  open("Plaisir d'amour.q@n");
  ASSERT_EQ(state(), app::screen::kInterpretationChoice);
  const std::string choiceCaption = program.window.text("Frame1");
  QTest::mouseClick(control("cmdOK"), Qt::LeftButton);
  ASSERT_EQ(state(), app::screen::kPerformance);
  EXPECT_TRUE(control("Image1")->isVisible()) << "an empty panel under the caption \"" << program.window.text("Frame1")
                                              << "\"";
  EXPECT_NE(program.window.text("Frame1"), choiceCaption) << "the choice's caption stays over the panel";

  space();
  ASSERT_TRUE(session.screen.isPlaying);
  clock.advance(2000);
  space();
  ASSERT_FALSE(session.screen.isPlaying);
  EXPECT_TRUE(control("Image1")->isVisible()) << "after the stop, an empty panel under \""
                                              << program.window.text("Frame1") << "\"";
}

TEST_F(LeftoverWindow, ThePseudoPedalItemSaysWhatItDoesAndWhetherItIsInForce) {
  // An interpretation that carries the pseudo-pedal.
  const fs::path qun = songs() / "Plaisir d'amoura.qun";
  std::stringstream text;
  text << std::ifstream(qun, std::ios::binary).rdbuf();
  std::string content = text.str();
  const auto mark = content.find("#1\"");
  ASSERT_NE(mark, std::string::npos);
  content.replace(mark, 2, "#2");
  std::ofstream(qun, std::ios::binary) << content;

  QAction* item = program.window.menuItem("mnuAppliquerPseudoPedale");
  ASSERT_NE(item, nullptr);
  open("Frere Jacques.q@n");
  app::restorePerformanceScreen(session);
  boxes.clear();
  item->trigger();
  ASSERT_EQ(boxes.size(), 1u) << "the item answers a click";
  EXPECT_NE(boxes[0].find(session.messages(1133)), std::string::npos) << "how it is set: " << boxes[0];
  EXPECT_NE(boxes[0].find(session.messages(1135)), std::string::npos) << "not in force: " << boxes[0];
  EXPECT_FALSE(item->isChecked());

  open("Plaisir d'amour.q@n");
  QTest::mouseClick(control("cmdOK"), Qt::LeftButton);  // the interpretation with the pseudo-pedal
  ASSERT_TRUE(session.settings.pseudoPedalOn);
  EXPECT_TRUE(item->isChecked()) << "the tick shows the pseudo-pedal in force";
  boxes.clear();
  item->trigger();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find(session.messages(1134)), std::string::npos) << "in force: " << boxes[0];
  EXPECT_TRUE(item->isChecked()) << "a click changes nothing";
}

}  // namespace
}  // namespace lyravo::test
