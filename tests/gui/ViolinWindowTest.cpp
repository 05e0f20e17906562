// The violin set-up in the real window: the menu, the file choice window
// listing the song folder's wave files, the panel, and OK.
//
// With LYRAVO_SCREENSHOT=<file.png> in the environment the file choice
// window is saved as <file>-files.png and the panel as <file> (run under
// Xvfb to see them as on a desktop).
#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "ProgramRig.h"
#include "app/Shell.h"
#include "control/song/LoadPipeline.h"
#include "support/TempFolder.h"
#include "support/WaveFiles.h"

namespace lyravo::test {
namespace {

namespace fs = std::filesystem;

// A home with the song and two recordings beside it; in place before the
// program is built, since the set-up takes its drives then.
struct ViolinHome {
  ViolinHome() {
    previousHome_ = std::getenv("HOME") ? std::getenv("HOME") : "";
    ::setenv("HOME", home.path().c_str(), 1);
    fs::create_directories(songs());
    fs::copy_file(fs::path(LYRAVO_TEST_DATA) / "songs" / "audio_intro.q@n", songs() / "Intro.q@n");
    testing::writeToneWav((songs() / "piano.wav").string(), 2.0);
    testing::writeToneWav((songs() / "violon.wav").string(), 2.0);
    std::ofstream(songs() / "notes.txt") << "not a recording";
  }
  ~ViolinHome() { ::setenv("HOME", previousHome_.c_str(), 1); }
  fs::path songs() const { return home.path() / "songs"; }

  TempFolder home{"lyravo-violin"};

 private:
  std::string previousHome_;
};

std::string screenshot() {
  const char* path = std::getenv("LYRAVO_SCREENSHOT");
  return path ? path : "";
}

class ViolinWindow : public ::testing::Test, protected ViolinHome, protected ProgramRig {
 protected:
  ViolinWindow() { start(); }
};

TEST_F(ViolinWindow, TheFileWindowListsTheWaveFilesAndThePanelTakesTheChosenOne) {
  ASSERT_TRUE(song::loadSongFile(session, (songs() / "Intro.q@n").string()).ok());
  session.screen.screenState = app::screen::kPerformance;
  QStringList listed;
  program.window.modalHook = [&](QDialog& dialog) {
    if (dialog.objectName() != "frmOpenSaveLRV") return;
    dialog.show();
    QApplication::processEvents();
    if (!screenshot().empty()) dialog.grab().save(QString::fromStdString(screenshot() + "-files.png"));
    auto* files = dialog.findChild<QListWidget*>("filOpenSave");
    ASSERT_NE(files, nullptr);
    for (int i = 0; i < files->count(); ++i) listed << files->item(i)->text();
    files->setCurrentRow(static_cast<int>(listed.indexOf("violon.wav")));
    dialog.findChild<QPushButton*>("cmdOpenSave1")->click();
  };
  program.window.menuItem("mnuViolon")->trigger();
  QApplication::processEvents();
  EXPECT_EQ(listed, (QStringList{"piano.wav", "violon.wav"}));
  ASSERT_EQ(session.screen.screenState, app::screen::kViolin);
  EXPECT_EQ(fs::path(session.settings.audioFilePath), songs() / "violon.wav");
  EXPECT_EQ(session.settings.audioFileName, "violon");
  EXPECT_TRUE(program.window.control("txtNMeasures")->isVisible());
  EXPECT_EQ(program.window.text("cmdOK"), "Play violin");
  EXPECT_FALSE(program.window.control("cmdTriAuteur")->isEnabled()) << "nothing plays yet";
  // and it looks it: its text is not drawn as that of the enabled buttons beside it.
  const QWidget* disabledStop = program.window.control("cmdTriAuteur");
  EXPECT_NE(disabledStop->palette().color(QPalette::Disabled, QPalette::ButtonText),
            program.window.control("cmdOK")->palette().color(QPalette::Active, QPalette::ButtonText));
  if (!screenshot().empty()) program.window.grab().save(QString::fromStdString(screenshot()));

  // Play violin, then a letter typed on the stop button stops the recording.
  program.window.activateWindow();
  QApplication::processEvents();
  qobject_cast<QPushButton*>(program.window.control("cmdOK"))->click();
  QApplication::processEvents();
  ASSERT_NE(std::find(wave.commands.begin(), wave.commands.end(), "Play"), wave.commands.end());
  QWidget* stop = program.window.control("cmdTriAuteur");
  ASSERT_TRUE(stop->isEnabled());
  ASSERT_EQ(QApplication::focusWidget(), stop) << "the stop button takes the focus";
  QTest::keyClick(stop, Qt::Key_X);
  QApplication::processEvents();
  EXPECT_EQ(wave.commands.back(), "stop");
  EXPECT_TRUE(program.window.control("cmdOK")->isEnabled());

  app::GeneralButton_Click(session, app::kCmdTriTitre);  // OK
  EXPECT_EQ(session.screen.screenState, app::screen::kPerformance);
  EXPECT_EQ(session.settings.playMode, "Audio");
  EXPECT_EQ(program.window.text("lblMode"), "Audio");
}

}  // namespace
}  // namespace lyravo::test
