// An interpretation kept between two runs of the program, in the real
// window: the musician sets the tempo, the transposition and the
// velocities with their panels, saves, closes the program, starts it again,
// opens the song, chooses the letter and finds everything as it was.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDialog>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <filesystem>
#include <memory>

#include "WindowRig.h"
#include "app/Session.h"
#include "app/Shell.h"
#include "control/interpretation/InterpretationDialogs.h"
#include "control/modes/Modes.h"
#include "control/song/LoadPipeline.h"
#include "control/song/SongScreens.h"
#include "control/sound/SoundPanels.h"
#include "support/TempFolder.h"
#include "ui/frmMain.h"

namespace lyravo::test {
namespace {

namespace fs = std::filesystem;

// One run of the program: the window and the screens the program assembles.
class ProgramRun : public WindowRig<> {
 public:
  // Each run builds its window over the same settings folder, so a second run reads what the first
  // one wrote there.
  explicit ProgramRun(const fs::path& publicDir) : WindowRig({"Synth FA", "Synth FM"}) {
    // Every message box is recorded in boxes and answered Ok, so none waits for a person during
    // loading or the panels.
    window.messageBoxHook = [this](const ui::frmMain::Box& box) {
      boxes.push_back(box.text);
      return app::Answer::Ok;
    };
    // A modal dialog that holds a cmdLangue1 button gets it clicked; any other dialog is left to
    // its own handling.
    window.modalHook = [](QDialog& dialog) {
      if (auto* b = dialog.findChild<QPushButton*>("cmdLangue1")) b->click();
    };
    // The hooks are set before attach and load, so boxes or dialogs raised while the program loads
    // are already handled.
    window.attach(session);
    app::ShellOptions options;
    options.programFolder = LYRAVO_DATA_DIR;
    options.settingsFolder = publicDir.string();
    // The test's current folder stays where it is, so relative paths elsewhere in the test program
    // are not moved.
    options.changeCurrentFolder = false;
    window.load(options);
    // Lets the work queued by loading run before the test drives the window.
    QApplication::processEvents();
  }
  ~ProgramRun() { window.close(); }

  // A failed ASSERT here returns from the helper only; the test goes on and fails later at its own
  // checks.
  void click(const char* name) {
    auto* b = qobject_cast<QAbstractButton*>(window.control(name));
    ASSERT_NE(b, nullptr) << name;
    b->click();
    // Events are processed after each action so that the screen state is settled before the next
    // assertion reads it.
    QApplication::processEvents();
  }
  void pick(const char* list, int row) {
    auto* l = qobject_cast<QListWidget*>(window.control(list));
    ASSERT_NE(l, nullptr) << list;
    l->setCurrentRow(row);
    QApplication::processEvents();
  }
  void slide(const char* slider, int value) {
    auto* s = qobject_cast<QSlider*>(window.control(slider));
    ASSERT_NE(s, nullptr) << slider;
    s->setValue(value);
    QApplication::processEvents();
  }
  int state() const { return session.screen.screenState; }

  std::vector<std::string> boxes;
  // The panels and song screens hook themselves to the session after the window has loaded, by
  // member order.
  control::modes::ModesPanels modes{session};
  control::interpretation::InterpretationDialogs interpretations{session};
  control::sound::SoundPanels sound{session};
  std::unique_ptr<song::SongScreens> screens = song::installSongScreens(session);
};

// Rows of the tempo list run down from this value, so row = 400 - tempo; 96 is row 304.
constexpr long kHighestTempo = 400;  // the first entry of the general tempo list

TEST(InterpretationWindow, SavedThenRestoredAfterARestart) {
  TempFolder publicDir("lyravo-interp-public");
  TempFolder songs("lyravo-interp-songs");
  const fs::path song = songs.path() / "Frere Jacques.q@n";
  fs::copy_file(std::string(LYRAVO_DATA_DIR) + "/songs/Frere Jacques.q@n", song);

  // The accompaniment velocity map of the first run, kept to compare with the restored one.
  std::array<int, 128> accompanimentMap{};
  {
    ProgramRun run(publicDir.path());
    ASSERT_TRUE(song::loadSongFile(run.session, song.string()).ok());
    ASSERT_EQ(run.state(), app::screen::kPerformance);

    // Tempo 96 from the general tempo list.
    run.click("cmdTempo");
    // cmdOK on the tempo panel leads to the general tempo list, as the next assertion checks.
    run.click("cmdOK");
    ASSERT_EQ(run.state(), app::screen::kTempoList);
    run.pick("lstChoix", static_cast<int>(kHighestTempo - 96));
    run.click("cmdOK");
    ASSERT_EQ(run.session.settings.songTempo, 96);

    // Two semitones down.
    run.click("cmdTranspo");
    ASSERT_EQ(run.state(), app::screen::kTransposition);
    // Row 5 is the one the assertion below expects to give -2.
    run.pick("lstListe", 5);
    run.click("cmdOK");
    run.click("cmdOK1");
    ASSERT_EQ(run.session.settings.transposition, -2);

    // The accompaniment from 30 to 100.
    run.click("cmdVelo");
    ASSERT_EQ(run.state(), app::screen::kVelocity);
    // Slider1 holds the top and Slider2 the bottom of the range, as the two assertions below show.
    run.slide("Slider1", 100);
    run.slide("Slider2", 30);
    run.click("cmdOK");
    run.click("cmdOK1");
    ASSERT_EQ(run.session.settings.faVelocityMin, 30);
    ASSERT_EQ(run.session.settings.faVelocityMax, 100);
    accompanimentMap = run.session.song.velocityMapFA;

    // Saved as the first interpretation.
    run.click("cmdLong");
    ASSERT_EQ(run.state(), app::screen::kSaveInterpretation);
    EXPECT_EQ(run.window.text("lblTessiture"), run.session.messages(278));
    run.click("cmdOK");
    ASSERT_EQ(run.state(), app::screen::kPerformance);
    // The first interpretation is saved beside the song as its name plus the letter a, with the
    // .qun extension.
    ASSERT_TRUE(fs::exists(songs.path() / "Frere Jacquesa.qun"));
  }

  ProgramRun again(publicDir.path());
  ASSERT_TRUE(song::loadSongFile(again.session, song.string()).ok());
  // A song with a saved interpretation now opens on the letter choice instead of the performance.
  ASSERT_EQ(again.state(), app::screen::kInterpretationChoice);
  auto* letters = qobject_cast<QListWidget*>(again.window.control("lstListe"));
  ASSERT_NE(letters, nullptr);
  ASSERT_EQ(letters->count(), 1);
  EXPECT_EQ(letters->item(0)->text().toStdString(), "a");
  again.pick("lstListe", 0);
  // Choosing the letter already shows its tempo and transposition before OK is clicked.
  EXPECT_NE(again.window.text("lblSlider").find("Tempo=96   Transpo=-2"), std::string::npos);
  again.click("cmdOK");
  EXPECT_EQ(again.state(), app::screen::kPerformance);
  EXPECT_EQ(again.session.settings.songTempo, 96);
  EXPECT_EQ(again.session.settings.transposition, -2);
  EXPECT_EQ(again.session.settings.faVelocityMin, 30);
  EXPECT_EQ(again.session.settings.faVelocityMax, 100);
  EXPECT_EQ(again.session.song.velocityMapFA, accompanimentMap);
  EXPECT_EQ(again.window.text("lblTempo"), "96");
  EXPECT_EQ(again.window.text("lblTranspo"), "-2");
}

}  // namespace
}  // namespace lyravo::test
