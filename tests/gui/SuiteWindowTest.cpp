// A song suite in the whole program, on the virtual clock: the menu command,
// the folder and the first song chosen as for one song, then every song
// played to its end, the pause, the next song starting by itself, round
// again after the last, and Space in a pause holding the next song back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ProgramRig.h"
#include "app/Shell.h"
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

}  // namespace
}  // namespace lyravo::test
