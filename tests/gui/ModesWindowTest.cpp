// The mode panel in the real window: the musician clicks the mode button,
// picks a play mode in the list, confirms, and plays a demo song with the
// space bar. In accompaniment-only play no melody note may reach a device.
//
// With LYRAVO_SCREENSHOT_DIR=<folder> the window is saved there as
// modes-panel.png and program-panel.png while the panels are shown.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDialog>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QTest>
#include <cstdlib>
#include <filesystem>

#include "WindowRig.h"
#include "app/Session.h"
#include "app/Shell.h"
#include "control/modes/Modes.h"
#include "control/navigation/Navigation.h"
#include "control/song/LoadPipeline.h"
#include "ui/frmMain.h"

namespace lyravo::test {
namespace {

namespace fs = std::filesystem;

class ModesWindow : public ::testing::Test, protected WindowRig<> {
 protected:
  ModesWindow() : WindowRig({"Synth FA", "Synth FM"}) {
    window.messageBoxHook = [](const ui::frmMain::Box&) { return app::Answer::Ok; };
    window.modalHook = [](QDialog& dialog) {
      if (auto* b = dialog.findChild<QPushButton*>("cmdLangue1")) b->click();
    };
    window.attach(session);
    app::ShellOptions options;
    options.programFolder = LYRAVO_DATA_DIR;
    options.settingsFolder = publicDir_.path().string();
    options.changeCurrentFolder = false;
    window.load(options);
    // Accompaniment on the first device, melody on the second.
    session.app.deviceFA = 0;
    session.app.staffDevice[0] = 1;
    QApplication::processEvents();
  }
  ~ModesWindow() override {
    window.hide();
  }

  QPushButton* button(const char* name) { return qobject_cast<QPushButton*>(window.control(name)); }
  QListWidget* list(const char* name) { return qobject_cast<QListWidget*>(window.control(name)); }

  void screenshot(const char* name) {
    if (const char* dir = std::getenv("LYRAVO_SCREENSHOT_DIR")) {
      window.resize(1280, 800);
      QApplication::processEvents();
      window.grab().save(QString::fromStdString((fs::path(dir) / name).string()));
    }
  }

  // Clicks the mode button, picks `mode` in the list and confirms.
  void chooseMode(const std::string& mode) {
    button("cmdMode")->click();
    ASSERT_EQ(session.screen.screenState, 8);
    QListWidget* modes = list("lstListe");
    ASSERT_NE(modes, nullptr);
    const auto found = modes->findItems(QString::fromStdString(mode), Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    modes->setCurrentItem(found.front());
    screenshot("modes-panel.png");
    button("cmdOK")->click();
    ASSERT_EQ(session.screen.screenState, 14);
  }

  // Space pressed and released on the Play button, as the musician does.
  void space() {
    QWidget* play = window.control("cmdPlay");
    play->setFocus();
    QTest::keyClick(play, Qt::Key_Space);
    QApplication::processEvents();
  }

  int noteOnsOnChannel(int channel) const {
    int n = 0;
    for (const auto& m : devices.sent()) {
      n += (m.status & 0xF0) == 0x90 && m.data2 > 0 && (m.status & 0x0F) == channel - 1 ? 1 : 0;
    }
    return n;
  }

  TempFolder publicDir_{"lyravo-modes"};
  control::modes::ModesPanels modes{session};
  control::navigation::Navigation navigation{session};
};

struct ModeRow {
  const char* mode;
  bool melodyHeard;
};

class ModeInWindow : public ModesWindow, public ::testing::WithParamInterface<ModeRow> {};

TEST_P(ModeInWindow, TheMelodyIsHeardOnlyWhenTheModePlaysIt) {
  const ModeRow& row = GetParam();
  const auto loaded = song::loadSongFile(session, std::string(LYRAVO_DATA_DIR) + "/songs/Frere Jacques.q@n");
  ASSERT_TRUE(loaded.ok()) << loaded.reason;
  ASSERT_EQ(session.settings.channelLayout, song::ChannelLayout::Accpt1);  // accompaniment channel 1, melody channel 2

  chooseMode(row.mode);
  EXPECT_EQ(window.text("lblMode"), row.mode);
  EXPECT_EQ(window.text("lblMode"), session.settings.playMode);

  space();
  ASSERT_TRUE(session.screen.isPlaying);
  timer.advance(8000);
  space();
  EXPECT_FALSE(session.screen.isPlaying);

  EXPECT_GT(noteOnsOnChannel(1), 0) << "the accompaniment plays in both modes";
  if (row.melodyHeard) {
    EXPECT_GT(noteOnsOnChannel(2), 0);
  } else {
    EXPECT_EQ(noteOnsOnChannel(2), 0);
    for (const auto& m : devices.sent()) {
      if ((m.status & 0xF0) == 0x90 && m.data2 > 0) {
        EXPECT_EQ(m.device, 0) << "a note reached the melody device";
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(DemoSong, ModeInWindow,
                         ::testing::Values(ModeRow{"Accpt", false}, ModeRow{"Duo", true}),
                         [](const ::testing::TestParamInfo<ModeRow>& info) {
                           return std::string(info.param.mode);
                         });

TEST_F(ModesWindow, TheProgramPanelListsTheInstrumentsAndStoresTheChoice) {
  const auto loaded = song::loadSongFile(session, std::string(LYRAVO_DATA_DIR) + "/songs/Frere Jacques.q@n");
  ASSERT_TRUE(loaded.ok()) << loaded.reason;
  button("cmdPrgChg")->click();
  ASSERT_EQ(session.screen.screenState, 12);
  QListWidget* instruments = list("lstListe");
  ASSERT_EQ(instruments->count(), 128);
  EXPECT_EQ(instruments->item(40)->text().toStdString(), "041Violin");
  instruments->setCurrentRow(40);  // the musician clicks "041Violin"
  EXPECT_EQ(window.text("txtPrgChg"), "41");
  screenshot("program-panel.png");
  button("cmdOK")->click();
  EXPECT_EQ(session.settings.programMelody2, 40);  // the melody part is chosen at opening
  EXPECT_TRUE(session.settings.songSettingsDirty);
  button("cmdTriTitre")->click();
  EXPECT_EQ(session.screen.screenState, 14);
}

}  // namespace
}  // namespace lyravo::test
