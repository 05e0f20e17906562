// The score of a MusicXML file in the real program, engraved by the real
// LilyPond (some seconds): the pages appear while the song is open, without
// opening it again, and follow play through its repeat with the red bar;
// opened again, the cached pages show at once. Without LilyPond nothing
// shows and a one-line hint says how to get it.
//
// With LYRAVO_SCORE_SHOTS set to a folder, the test leaves there pictures of
// the window for a person to look at.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "ProgramRig.h"
#include "ScoreReading.h"
#include "control/song/Interpretations.h"
#include "control/song/LoadPipeline.h"
#include "support/RepeatScore.h"
#include "support/TempFolder.h"
#include "ui/score/ScoreArea.h"

namespace lyravo::test {
namespace {

class EngravedScoreWindow : public ::testing::Test, protected ProgramRig {
 protected:
  EngravedScoreWindow() : ProgramRig(true) {
    start();
    std::ofstream(songs.file("Repeat.musicxml")) << repeatWithPickupScore(true);
  }
  ~EngravedScoreWindow() override {
    if (session.screen.isPlaying) QTest::keyClick(program.window.control("cmdPlay"), Qt::Key_Space);
    program.window.hide();
  }

  bool lilyPondInstalled() {
    return program.processRunner.available("lilypond") && program.processRunner.available("musicxml2ly");
  }
  void open() {
    session.screen.screenState = app::screen::kSongLists;
    const auto r = song::loadSongFile(session, songs.file("Repeat.musicxml"));
    ASSERT_TRUE(r.ok()) << r.reason;
    // The voice is the musician's part, as proposed.
    if (session.screen.screenState == app::screen::kMusicianPart) {
      EXPECT_FALSE(program.window.isVisible("Picture4")) << "the question is not hidden under the score";
      EXPECT_TRUE(program.window.isVisible("lstListe"));
      program.songScreens->musicianPart.cmdOK();
    }
    ASSERT_EQ(session.screen.screenState, app::screen::kPerformance);
  }
  // The window goes on while LilyPond works; the pages come when it is done.
  void waitForTheScore() {
    QElapsedTimer waited;
    waited.start();
    constexpr int kPatienceMs = 120000;
    while (!program.score.scoreShown() && program.score.waitingForEngraving() && waited.elapsed() < kPatienceMs) {
      QApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    }
  }

  std::string state() { return scoreState(program); }
  void shot(const char* name) { scoreShot(program, name); }

  TempFolder songs{"lyravo-songs"};
};

TEST_F(EngravedScoreWindow, ThePagesAppearWhenEngravedAndFollowPlayThroughTheRepeat) {
  if (!lilyPondInstalled()) GTEST_SKIP() << "LilyPond is not installed (scripts/install-deps installs it)";
  open();
  EXPECT_FALSE(program.score.scoreShown()) << "the song opens at once, before its score is engraved";
  EXPECT_TRUE(program.score.waitingForEngraving());
  waitForTheScore();
  ASSERT_TRUE(program.score.scoreShown()) << (notices.empty() ? "" : notices.back());
  EXPECT_TRUE(notices.empty());
  EXPECT_TRUE(session.settings.scoreName.empty()) << "the cache is no file of the song's folder";
  EXPECT_FALSE(program.score.usesRunningCount()) << "the bands carry the score's measure numbers";
  program.window.resize(1280, 800);
  program.window.show();
  program.window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&program.window));
  EXPECT_TRUE(program.window.control("Picture4")->isVisible());
  // The repeat goes back into the first band: it is also the band played
  // after it, painted ahead below.
  EXPECT_EQ(state(), "1/1 red upper");
  shot("engraved-start");

  session.settings.playMode = "Accpt";
  QTest::keyClick(program.window.control("cmdPlay"), Qt::Key_Space);
  ASSERT_TRUE(session.screen.isPlaying);
  std::vector<std::string> seen{state()};
  while (session.screen.isPlaying && clock.nowMs() < 60000) {
    clock.advance(playback::Scheduler::kPeriodMs);
    const std::string now = state();
    if (now != seen.back()) {
      seen.push_back(now);
      shot(("engraved-" + std::to_string(seen.size())).c_str());
    }
  }
  EXPECT_FALSE(session.screen.isPlaying) << "the song plays to its end";
  // Played 0 1 2 3 4, back to 1, 2 3 4, then 5 6 7 8: the second pass
  // enters the band painted ahead below; then the first band is painted
  // above again with the band of 5 ahead below, which the music enters
  // after the second pass, and nothing follows it.
  EXPECT_EQ(seen, (std::vector<std::string>{"1/1 red upper", "1/1 red lower", "1/5 red upper", "1/5 red lower",
                                             "5/- red upper"}));

  // Opened again: the cached pages at once, no engraving (and the part
  // question in their place until it is answered).
  program.score.cmdJpeg_Click();
  open();
  EXPECT_TRUE(program.score.scoreShown());
  EXPECT_FALSE(program.score.waitingForEngraving());
}

TEST_F(EngravedScoreWindow, ASongReplacedBeforeTheEngravingEndsDoesNotGetTheOldScore) {
  if (!lilyPondInstalled()) GTEST_SKIP() << "LilyPond is not installed (scripts/install-deps installs it)";
  open();
  ASSERT_TRUE(program.score.waitingForEngraving());
  session.screen.screenState = app::screen::kSongLists;
  ASSERT_TRUE(song::loadSongFile(session, std::string(LYRAVO_DATA_DIR) + "/songs/Frere Jacques.q@n").ok());
  EXPECT_FALSE(program.score.waitingForEngraving());
  // Until the engraving has ended (it goes on for the cache).
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < 120000 && !std::filesystem::exists(scoreCache.path() / "done")) {
    bool any = false;
    for (const auto& e : std::filesystem::directory_iterator(scoreCache.path())) {
      any = any || std::filesystem::exists(e.path() / "score.sco");
    }
    if (any) break;
    QApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
  }
  QApplication::processEvents();
  EXPECT_FALSE(program.score.scoreShown()) << "Frere Jacques has no score, and gets none";
  EXPECT_EQ(session.song.fileName, std::string(LYRAVO_DATA_DIR) + "/songs/Frere Jacques.q@n");
}

TEST_F(EngravedScoreWindow, WithoutLilyPondAOneLineHintAndNoScore) {
  // No program installed: the rig's own runner.
  ProgramRig bare;
  bare.start();
  const std::vector<std::string>& hints = bare.notices;
  bare.session.screen.screenState = app::screen::kSongLists;
  ASSERT_TRUE(song::loadSongFile(bare.session, songs.file("Repeat.musicxml")).ok());
  EXPECT_FALSE(bare.program.score.scoreShown());
  ASSERT_EQ(hints.size(), 1u);
  EXPECT_EQ(hints[0], bare.session.messages(1030));
  EXPECT_EQ(hints[0].find('\n'), std::string::npos);
}

}  // namespace
}  // namespace lyravo::test

namespace lyravo::test {
namespace {

// The demo hymn: four systems of four measures, a fermata at the end of
// each; the red bar goes down the bands as the hymn is sung.
TEST_F(EngravedScoreWindow, TheHymnsBandsFollowItsLinesThroughTheFermatas) {
  if (!lilyPondInstalled()) GTEST_SKIP() << "LilyPond is not installed (scripts/install-deps installs it)";
  session.screen.screenState = app::screen::kSongLists;
  ASSERT_TRUE(song::loadSongFile(session, std::string(LYRAVO_DATA_DIR) + "/songs/Old Hundredth.musicxml").ok());
  if (session.screen.screenState == app::screen::kMusicianPart) program.songScreens->musicianPart.cmdOK();
  waitForTheScore();
  ASSERT_TRUE(program.score.scoreShown());
  program.window.resize(1280, 800);
  program.window.show();
  program.window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&program.window));
  session.settings.playMode = "Accpt";
  QTest::keyClick(program.window.control("cmdPlay"), Qt::Key_Space);
  ASSERT_TRUE(session.screen.isPlaying);
  std::string last = state();
  std::vector<std::string> seen{last};
  int presses = 0;
  while (session.screen.isPlaying && clock.nowMs() < 120000) {
    clock.advance(playback::Scheduler::kPeriodMs);
    if (session.scheduler().longPause() == playback::LongPause::Waiting) {
      QTest::keyClick(program.window.control("cmdPlay"), Qt::Key_Space);
      ++presses;
    }
    const std::string now = state();
    if (now != last) {
      last = now;
      seen.push_back(now + " at " + program.window.text("lblPoint"));
    }
  }
  EXPECT_EQ(presses, 4) << "one fermata at the end of each line";
  // Each line of the hymn entered in the half painted ahead, its bar red,
  // the half just left painted with the line after it.
  ASSERT_GE(seen.size(), 4u) << ::testing::PrintToString(seen);
  EXPECT_EQ(std::vector<std::string>(seen.begin(), seen.begin() + 4),
            (std::vector<std::string>{"1/5 red upper", "9/5 red lower at Phrase 1\r\nPoint 5/5",
                                      "9/13 red upper at Phrase 1\r\nPoint 9/9",
                                      "9/13 red lower at Phrase 2\r\nPoint 13/13"}));
}

}  // namespace
}  // namespace lyravo::test

namespace lyravo::test {
namespace {

// Two verses under the voice, an organ below.
std::string twoVerseScore() {
  auto sung = [](const char* step, const std::string& lyrics) {
    return std::string("<note><pitch><step>") + step + "</step><octave>4</octave></pitch><duration>1</duration>" + lyrics + "</note>";
  };
  auto verse = [](int n, const char* text) {
    return "<lyric number=\"" + std::to_string(n) + "\"><syllabic>single</syllabic><text>" + text + "</text></lyric>";
  };
  const std::string attributes = "<attributes><divisions>1</divisions><time><beats>2</beats><beat-type>4</beat-type></time></attributes>";
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<score-partwise version=\"4.0\"><part-list>"
         "<score-part id=\"P1\"><part-name>Voice</part-name></score-part><score-part id=\"P2\"><part-name>Organ</part-name>"
         "</score-part></part-list><part id=\"P1\"><measure number=\"1\">" + attributes +
         sung("C", verse(1, "Praise") + verse(2, "All")) + sung("D", verse(1, "God") + verse(2, "sing")) +
         "</measure></part><part id=\"P2\"><measure number=\"1\">" + attributes +
         "<note><pitch><step>C</step><octave>3</octave></pitch><duration>2</duration></note></measure></part></score-partwise>\n";
}

std::string words(const song::Song& s) {
  std::string out;
  for (const auto& line : s.lyrics) out += (out.empty() ? "" : " / ") + line.text();
  return out;
}

struct VerseWindow : ::testing::Test, ProgramRig {
  VerseWindow() { start(); }
  TempFolder songs{"lyravo-songs"};
};

// The part with words of two verses: after the part, the verse is asked;
// the score is read again with its words, and the interpretation keeps it.
TEST_F(VerseWindow, TheVerseChosenWithThePartIsSungAndKeptInTheInterpretation) {
  std::ofstream(songs.file("Verses.musicxml")) << twoVerseScore();
  std::vector<std::string> asked;
  program.window.inputBoxHook = [&](const std::string& prompt, const std::string&, const std::string& initial) {
    asked.push_back(prompt + " [" + initial + "]");
    return std::string("2");
  };
  session.screen.screenState = app::screen::kPerformance;
  ASSERT_TRUE(song::loadSongFile(session, songs.file("Verses.musicxml")).ok());
  ASSERT_EQ(session.screen.screenState, app::screen::kMusicianPart);
  EXPECT_EQ(session.song.verses, 2);
  EXPECT_EQ(words(session.song), "Praise God");
  program.songScreens->musicianPart.cmdOK();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], session.messages(1032) + " (0 - 2) [0]");
  EXPECT_EQ(session.screen.screenState, app::screen::kPerformance);
  EXPECT_EQ(session.song.verse, 2);
  EXPECT_EQ(session.song.musicianPart, 1) << "the reload keeps the part";
  EXPECT_EQ(words(session.song), "All sing");
  const song::InterpretationFile kept = song::captureInterpretation(session);
  EXPECT_TRUE(kept.hasVerse);
  EXPECT_EQ(kept.verse, 2);
}

}  // namespace
}  // namespace lyravo::test
