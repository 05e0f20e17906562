// A song suite in the whole program, on the virtual clock: the menu command,
// the folder and the first song chosen as for one song, then every song
// played to its end, the pause, the next song starting by itself, round
// again after the last, and Space in a pause holding the next song back.
// Driven by the mouse and keys: the keyboards appear in a suite only when
// the musician asked for them and never over another panel, and the end of
// a suite leaves no screen without a way back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <QApplication>
#include <QRect>

#include "ProgramRig.h"
#include "WindowHands.h"
#include "app/Panels.h"
#include "app/Shell.h"
#include "control/keyboard/Keyboards.h"
#include "support/MidiFileBuilder.h"
#include "support/TempFolder.h"

namespace lyravo::test {
namespace {

namespace fs = std::filesystem;
constexpr int kSpace = 32;

// The musician's home, with a folder of three short songs; in place before
// the program is built, since the song library takes its drives then.
struct SuiteHome {
  SuiteHome() {
    previousHome_ = std::getenv("HOME") ? std::getenv("HOME") : "";
    ::setenv("HOME", home.path().c_str(), 1);
    fs::create_directories(folder());
    for (const char* song : {"chrono_1000.q@n", "chrono_1500.q@n", "chrono_2500.q@n"}) {
      fs::copy_file(fs::path(LYRAVO_TEST_DATA) / "songs" / song, folder() / song);
    }
  }
  ~SuiteHome() { ::setenv("HOME", previousHome_.c_str(), 1); }
  fs::path folder() const { return home.path() / "suite"; }
  fs::path scoreFolder() const { return home.path() / "score"; }

  // Two short songs, then a song with its score ("Ode an die Freude" sorts
  // third), and a MIDI file.
  void writeScoreFolder() const {
    fs::create_directories(scoreFolder());
    for (const char* song : {"chrono_1000.q@n", "chrono_1500.q@n"}) {
      fs::copy_file(fs::path(LYRAVO_TEST_DATA) / "songs" / song, scoreFolder() / song);
    }
    for (const char* file : {"Ode an die Freude.q@n", "Ode an die Freude$z.sco", "Ode an die Freude$z1.png"}) {
      fs::copy_file(fs::path(LYRAVO_DATA_DIR) / "songs" / file, scoreFolder() / file);
    }
    MidiFileBuilder f(0, 480);
    f.track().noteOn(0, 0, 60, 80).noteOff(960, 0, 60).noteOn(0, 0, 64, 80).noteOff(960, 0, 64).end();
    f.write((scoreFolder() / "tune.mid").string());
  }
  fs::path fiveSongs() const { return home.path() / "five"; }

  // Five one-note songs "Song 1" .. "Song 5".
  void writeFiveSongs() const {
    fs::create_directories(fiveSongs());
    for (int n = 1; n <= 5; ++n) {
      std::ofstream out(fiveSongs() / ("song" + std::to_string(n) + ".q@n"), std::ios::binary);
      for (const std::string& line :
           {"\"Song " + std::to_string(n) + "\"", std::string("\"Lyravo tests\""), std::string("5"), std::string("20"),
            std::string("\"\""), std::string("\"\""), std::string("1"), std::string("FinDePRM"),
            std::string("\" 1FR     0  0      0\""), std::string("\" 1FR     0  0      0\""),
            std::string("\" 1F1E    0  0      0\""), std::string("\" 1FM    60 64    800\""),
            std::string("\" 1nFM   60  0      0\""), std::string("FinDesNotes")}) {
        out << line << "\r\n";
      }
    }
  }

  TempFolder home{"lyravo-suite"};

 private:
  std::string previousHome_;
};

class SongSuite : public ::testing::Test, protected SuiteHome, protected ProgramRig {
 protected:
  SongSuite() { start(); }

  void space() {
    app::EventArgs key;
    key.keyCode = kSpace;
    session.events.raise("frmMain", app::ControlEvent::KeyUp, key);
  }
  std::string songShown() const { return fs::path(session.song.fileName).stem().string(); }
  // Plays until the song has ended and its play stopped.
  void playToTheEnd() {
    for (int waited = 0; session.screen.isPlaying && waited < 20000; waited += 100) clock.advance(100);
    ASSERT_FALSE(session.screen.isPlaying) << songShown() << " never ended";
  }
  // Runs the pause; the song that starts playing after it, if any.
  void pause(long ms) {
    for (long waited = 0; waited < ms; waited += 100) clock.advance(100);
  }
};

TEST_F(SongSuite, PlaysEverySongOfTheFolderRoundAndRoundSpaceHoldsTheNext) {
  session.app.songFolder = folder().string() + "/";
  session.events.raise("mnuSuiteSongs", app::ControlEvent::Click);
  ASSERT_EQ(session.screen.screenState, app::screen::kFolderChoice) << "the suite opens the folder choice";
  app::GeneralButton_Click(session, app::kCmdOK);
  ASSERT_EQ(session.screen.screenState, app::screen::kSongLists);
  ASSERT_EQ(program.window.listCount("lstTitre"), 3);

  // The second title first; it waits for the musician.
  program.window.setListIndex("lstTitre", 1);
  app::GeneralButton_Click(session, app::kCmdOK1);
  ASSERT_EQ(songShown(), "chrono_1500");
  ASSERT_TRUE(session.app.suiteMode);
  clock.advance(6000);
  EXPECT_FALSE(session.screen.isPlaying) << "only the first song waits for the musician";

  std::vector<std::string> played;
  space();
  ASSERT_TRUE(session.screen.isPlaying);
  played.push_back(songShown());
  playToTheEnd();
  EXPECT_TRUE(timerVB6.active()) << "the pause before the next song";

  // The pause runs its five seconds, not less.
  pause(4900);
  EXPECT_EQ(songShown(), "chrono_1500");
  pause(200);
  ASSERT_TRUE(session.screen.isPlaying) << "the next song starts by itself";
  played.push_back(songShown());
  playToTheEnd();

  // Space in the pause: the next song is not opened.
  pause(1000);
  space();
  EXPECT_FALSE(timerVB6.active());
  pause(10000);
  EXPECT_EQ(songShown(), "chrono_2500");
  EXPECT_FALSE(session.screen.isPlaying);
  // The next press plays the same song again, and the suite goes on.
  space();
  ASSERT_TRUE(session.screen.isPlaying);
  played.push_back(songShown());
  playToTheEnd();

  for (int round = 0; round < 2; ++round) {
    pause(5100);
    ASSERT_TRUE(session.screen.isPlaying) << "after " << songShown();
    played.push_back(songShown());
    playToTheEnd();
  }
  EXPECT_EQ(played, (std::vector<std::string>{"chrono_1500", "chrono_2500", "chrono_2500", "chrono_1000",
                                              "chrono_1500"}));

  // The end of the suite by its menu: the pause opens nothing any more.
  session.events.raise("mnuDeleteSuiteChansons", app::ControlEvent::Click);
  EXPECT_FALSE(session.app.suiteMode);
  EXPECT_EQ(boxes.back(), session.messages(1189));
  pause(6000);
  EXPECT_EQ(songShown(), "chrono_1500");
  EXPECT_FALSE(session.screen.isPlaying);
}

TEST_F(SongSuite, FiveSongsFromTheThirdPlayThirdToFifthThenFromTheFirstOnlyTheFirstWaits) {
  writeFiveSongs();
  session.app.songFolder = fiveSongs().string() + "/";
  session.events.raise("mnuSuiteSongs", app::ControlEvent::Click);
  app::GeneralButton_Click(session, app::kCmdOK);
  ASSERT_EQ(program.window.listCount("lstTitre"), 5);
  program.window.setListIndex("lstTitre", 2);
  app::GeneralButton_Click(session, app::kCmdOK1);
  clock.advance(6000);
  ASSERT_FALSE(session.screen.isPlaying);
  space();
  std::vector<std::string> played;
  for (int n = 0; n < 6; ++n) {
    ASSERT_TRUE(session.screen.isPlaying) << "after " << songShown();
    played.push_back(songShown());
    playToTheEnd();
    pause(5100);
  }
  EXPECT_EQ(played, (std::vector<std::string>{"song3", "song4", "song5", "song1", "song2", "song3"}));
}

TEST_F(SongSuite, OpenEndsTheSuite) {
  session.app.songFolder = folder().string() + "/";
  session.events.raise("mnuSuiteSongs", app::ControlEvent::Click);
  app::GeneralButton_Click(session, app::kCmdOK);
  program.window.setListIndex("lstTitre", 0);
  app::GeneralButton_Click(session, app::kCmdOK1);
  ASSERT_TRUE(session.app.suiteMode);
  space();
  playToTheEnd();
  ASSERT_TRUE(timerVB6.active());
  session.events.raise("mnuOuvrir", app::ControlEvent::Click);
  EXPECT_FALSE(session.app.suiteMode);
  pause(6000);
  EXPECT_EQ(songShown(), "chrono_1000");
  EXPECT_FALSE(session.screen.isPlaying);
}

// The same suite through the window: menus chosen, buttons and list lines
// clicked, Space pressed, on a folder whose third song has a score.
class SuiteOnScreen : public SongSuite {
 protected:
  SuiteOnScreen() {
    writeScoreFolder();
    session.app.songFolder = scoreFolder().string() + "/";
    showAt(1280, 800);
  }
  QWidget* w(std::string_view name) const { return program.window.control(name); }
  bool shown(std::string_view name) const { return w(name)->isVisibleTo(&program.window); }
  bool keyboardsShown() const { return shown(control::keyboard::kPicture); }

  // The panels the keyboards' picture lies over.
  std::vector<std::string> panelsUnderKeyboards() const {
    std::vector<std::string> out;
    if (!keyboardsShown()) return out;
    const QRect keys = w(control::keyboard::kPicture)->geometry();
    for (QWidget* c : program.window.grid()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      const std::string name = c->objectName().toStdString();
      if (name.empty() || name == control::keyboard::kPicture || program.window.control(name) != c) continue;
      if (c->isVisibleTo(&program.window) && c->geometry().intersects(keys)) out.push_back(name);
    }
    return out;
  }

  // Suite, OK to its explanation, OK on the folder, a click on the first
  // title and OK: the first song waits for the musician.
  void startSuite() {
    ASSERT_TRUE(hands.choose("mnuSuiteSongs"));
    ASSERT_EQ(session.screen.screenState, app::screen::kFolderChoice);
    hands.click("cmdOK");
    ASSERT_EQ(session.screen.screenState, app::screen::kSongLists);
    ASSERT_EQ(program.window.listCount("lstTitre"), 4);  // the MIDI file is listed too
    hands.clickRow("lstTitre", 0);
    hands.click("cmdOK1");
    ASSERT_EQ(songShown(), "chrono_1000");
    ASSERT_TRUE(session.app.suiteMode);
  }
  // Plays the song shown to its end and waits for the next one to start.
  void playIntoTheNextSong() {
    playToTheEnd();
    pause(5100);
    QApplication::processEvents();
    ASSERT_TRUE(session.screen.isPlaying) << "after " << songShown();
  }
  // Lets the deferred opening of the score happen.
  void settle() {
    clock.advance(100);
    QApplication::processEvents();
  }

  WindowHands hands{program.window};
};

TEST_F(SuiteOnScreen, KeyboardsNobodyAskedForNeverAppearAndTheScoreOfTheThirdSongShows) {
  startSuite();
  hands.key(Qt::Key_Space);
  ASSERT_TRUE(session.screen.isPlaying);
  EXPECT_FALSE(keyboardsShown()) << "first song";

  playIntoTheNextSong();
  EXPECT_EQ(songShown(), "chrono_1500");
  EXPECT_FALSE(keyboardsShown()) << "second song";

  playIntoTheNextSong();
  settle();
  EXPECT_EQ(songShown(), "Ode an die Freude");
  EXPECT_FALSE(keyboardsShown()) << "third song";
  EXPECT_TRUE(shown("Picture4")) << "the third song's score";
  EXPECT_TRUE(shown("Frame5")) << "the phrase and measure display";

  hands.key(Qt::Key_Space);  // stop
  ASSERT_FALSE(session.screen.isPlaying);
  ASSERT_TRUE(hands.choose("mnuDeleteSuiteChansons"));
  EXPECT_FALSE(session.app.suiteMode);
  EXPECT_FALSE(keyboardsShown()) << "after the suite";
}

TEST_F(SuiteOnScreen, KeyboardsTheMusicianAskedForStayThroughTheSuiteOverNoOtherPanel) {
  ASSERT_TRUE(hands.choose("mnuAfficherClaviers"));
  ASSERT_TRUE(keyboardsShown());
  EXPECT_EQ(panelsUnderKeyboards(), std::vector<std::string>{});
  startSuite();
  EXPECT_TRUE(keyboardsShown()) << "first song";
  EXPECT_EQ(panelsUnderKeyboards(), std::vector<std::string>{}) << "first song";
  hands.key(Qt::Key_Space);
  for (const char* next : {"chrono_1500", "Ode an die Freude"}) {
    playIntoTheNextSong();
    settle();
    EXPECT_EQ(songShown(), next);
    EXPECT_TRUE(keyboardsShown()) << next;
    EXPECT_EQ(panelsUnderKeyboards(), std::vector<std::string>{}) << next;
  }
  hands.key(Qt::Key_Space);
  ASSERT_TRUE(hands.choose("mnuDeleteSuiteChansons"));
  EXPECT_TRUE(keyboardsShown());
  EXPECT_EQ(panelsUnderKeyboards(), std::vector<std::string>{});
  // Switched off, they are gone and the score comes back.
  ASSERT_TRUE(hands.choose("mnuAfficherClaviers"));
  settle();
  EXPECT_FALSE(keyboardsShown());
  EXPECT_TRUE(shown("Picture4"));
}

TEST_F(SuiteOnScreen, AfterASuiteEveryMidiOpeningLeadsBackAndIntoAUsableSong) {
  // The piano question of each MIDI opening answered No, everything else OK.
  program.window.messageBoxHook = [this](const ui::frmMain::Box& box) {
    boxes.push_back(box.text);
    return box.buttons == app::Buttons::YesNo ? app::Answer::No : app::Answer::Ok;
  };
  startSuite();
  hands.key(Qt::Key_Space);
  playIntoTheNextSong();
  playIntoTheNextSong();
  settle();
  ASSERT_EQ(songShown(), "Ode an die Freude");
  hands.key(Qt::Key_Space);
  ASSERT_FALSE(session.screen.isPlaying);
  ASSERT_TRUE(hands.choose("mnuDeleteSuiteChansons"));

  for (int opening = 1; opening <= 2; ++opening) {
    SCOPED_TRACE("MIDI opening " + std::to_string(opening));
    ASSERT_TRUE(hands.choose("mnuOuvertureMid"));
    ASSERT_EQ(session.screen.screenState, app::screen::kMidiFolderChoice);
    EXPECT_FALSE(keyboardsShown()) << "over the folder lists";
    for (const char* c : {"dirDirList", "drvDriveList", "cmdOK", "cmdTriTitre"}) {
      EXPECT_TRUE(shown(c) && hands.reachable(c)) << c;
    }
    // Escape leaves the folder choice for the song that was open...
    hands.key(Qt::Key_Escape);
    ASSERT_EQ(session.screen.screenState, app::screen::kPerformance) << "Escape in the folder choice";
    EXPECT_TRUE(w("cmdPlay")->isEnabled());
    for (std::string_view menu : app::switchedMenus()) EXPECT_TRUE(hands.canChoose(menu)) << menu;

    // ... and the MIDI file opens into a usable performance screen.
    ASSERT_TRUE(hands.choose("mnuOuvertureMid"));
    hands.click("cmdOK");
    ASSERT_EQ(session.screen.screenState, app::screen::kMidiFileList);
    EXPECT_FALSE(keyboardsShown()) << "over the MIDI file list";
    hands.clickRow("lstTitre", 0);
    hands.key(Qt::Key_Return);
    // A file of two parts asks which one the musician plays; Enter keeps
    // the one proposed.
    ASSERT_EQ(session.screen.screenState, app::screen::kMusicianPart);
    EXPECT_TRUE(shown("lstListe") && hands.reachable("cmdOK")) << "the question of the musician's part is seen";
    hands.key(Qt::Key_Return);
    EXPECT_EQ(songShown(), "tune");
    ASSERT_EQ(session.screen.screenState, app::screen::kPerformance);
    EXPECT_FALSE(shown("Picture4")) << "the suite's last score stays over the MIDI song";
    EXPECT_FALSE(shown("lstTitre")) << "the MIDI file list is gone";
    EXPECT_FALSE(keyboardsShown());
    EXPECT_TRUE(w("cmdPlay")->isEnabled() && hands.reachable("cmdPlay"));
    for (std::string_view menu : app::switchedMenus()) EXPECT_TRUE(hands.canChoose(menu)) << menu;
  }
  hands.key(Qt::Key_Space);
  EXPECT_TRUE(session.screen.isPlaying) << "Space plays the MIDI song";
}

}  // namespace
}  // namespace lyravo::test
