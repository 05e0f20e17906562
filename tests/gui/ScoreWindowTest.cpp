// The score pages in the real program: a demo song opens with its engraved
// score, and while it plays on the virtual clock the two halves follow the
// music band by band, with the red bar on the band being played; "$" hides
// and shows the score. The display area draws each page turned back as the
// page lies in its file.
//
// With LYRAVO_SCORE_SHOTS set to a folder, the test leaves there a picture
// of the window at the start and after the repeat, for a person to look at.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTest>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "ProgramRig.h"
#include "ScoreReading.h"
#include "control/song/LoadPipeline.h"
#include "support/TempFolder.h"
#include "ui/score/ScoreArea.h"

namespace lyravo::test {
namespace {

class ScoreWindow : public ::testing::Test, protected ProgramRig {
 protected:
  ScoreWindow() { start(); }
  ~ScoreWindow() override {
    if (session.screen.isPlaying) QTest::keyClick(program.window.control("cmdPlay"), Qt::Key_Space);
    program.window.hide();
  }

  std::string state() { return scoreState(program); }
  void shot(const char* name) { scoreShot(program, name); }
};

TEST_F(ScoreWindow, TheScoreFollowsTheSongThroughItsRepeat) {
  session.screen.screenState = app::screen::kSongLists;
  const auto r = song::loadSongFile(session, std::string(LYRAVO_DATA_DIR) + "/songs/Ode an die Freude.q@n");
  ASSERT_TRUE(r.ok()) << r.reason;
  ASSERT_TRUE(program.score.scoreShown()) << "the engraved score opens with the song";
  EXPECT_EQ(session.settings.scoreName, "Ode an die Freude$z.sco");
  EXPECT_FALSE(program.score.usesRunningCount()) << "printed with its repeat: bands by score number";
  program.window.resize(1280, 800);
  program.window.show();
  program.window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&program.window));
  EXPECT_TRUE(program.window.control("Picture4")->isVisible());
  EXPECT_FALSE(program.window.control("Frame2")->isVisible());
  EXPECT_EQ(state(), "1/5 red upper");
  shot("score-start");

  QTest::keyClick(program.window.control("cmdPlay"), Qt::Key_Space);
  ASSERT_TRUE(session.screen.isPlaying);
  // Each change of the halves or of the red bar, with the measure shown then.
  std::vector<std::string> seen{state()};
  while (session.screen.isPlaying && clock.nowMs() < 40000) {
    clock.advance(playback::Scheduler::kPeriodMs);
    const std::string now = state();
    if (now != seen.back()) {
      seen.push_back(now);
      if (seen.size() == 4) shot("score-after-repeat");
    }
  }
  // Played: 1-12, then back to 5 for 5-8. Band 5 is entered below while
  // band 9 is painted above; from band 9 the music goes back to 5, which
  // stays below; the second pass of 5 is entered below again, and nothing
  // follows it. At the end the display shows where play stands: the
  // second pass of 5, alone.
  const std::vector<std::string> expected = {"1/5 red upper", "9/5 red lower", "9/5 red upper", "9/5 red lower",
                                             "5/- red upper"};
  EXPECT_EQ(seen, expected);
  EXPECT_FALSE(session.screen.isPlaying) << "the song plays to its end";

  // "$" hides the score and shows it again with the same two bands.
  QTest::keyClick(program.window.control("cmdPlay"), '$');
  EXPECT_FALSE(program.window.control("Picture4")->isVisible());
  EXPECT_TRUE(program.window.control("Frame2")->isVisible());
  QTest::keyClick(program.window.control("cmdPlay"), '$');
  EXPECT_TRUE(program.window.control("Picture4")->isVisible());
}

TEST_F(ScoreWindow, AScoreAskedForOpensWhenTheWindowTimerFires) {
  session.screen.screenState = app::screen::kSongLists;
  ASSERT_TRUE(song::loadSongFile(session, std::string(LYRAVO_DATA_DIR) + "/songs/Amazing Grace.q@n").ok());
  ASSERT_TRUE(program.score.scoreShown());
  program.score.cmdJpeg_Click();
  // As after an interpretation was chosen: the opening waits for the timer.
  session.loadHooks.requestScoreOpening(session);
  EXPECT_FALSE(program.window.isVisible("Picture4"));
  clock.advance(40);
  EXPECT_TRUE(program.window.isVisible("Picture4"));
}

TEST_F(ScoreWindow, ASongWithoutAScoreOpensAsBefore) {
  session.screen.screenState = app::screen::kSongLists;
  const auto r = song::loadSongFile(session, std::string(LYRAVO_DATA_DIR) + "/songs/Frere Jacques.q@n");
  ASSERT_TRUE(r.ok()) << r.reason;
  EXPECT_FALSE(program.score.scoreShown());
  EXPECT_FALSE(program.window.isVisible("Picture4"));
  EXPECT_TRUE(program.window.isVisible("Frame2"));
  for (const std::string& box : boxes) EXPECT_NE(box, session.messages(458));
}

// A page stored in each orientation, with a colour in each quarter; the
// upper half of the area shows the whole page.
TEST_F(ScoreWindow, EachOrientationIsDrawnTurnedBack) {
  TempFolder folder;
  QImage page(100, 100, QImage::Format_RGB32);
  QPainter p(&page);
  p.fillRect(0, 0, 50, 50, Qt::red);
  p.fillRect(50, 0, 50, 50, Qt::blue);
  p.fillRect(0, 50, 50, 50, Qt::green);
  p.fillRect(50, 50, 50, 50, Qt::black);
  p.end();
  ASSERT_TRUE(page.save(QString::fromStdString(folder.file("page.png"))));

  ui::ScoreArea a;
  a.resize(200, 200);
  ASSERT_TRUE(a.loadPage(1, QString::fromStdString(folder.file("page.png"))));
  EXPECT_FALSE(a.loadPage(2, QString::fromStdString(folder.file("missing.png"))));
  struct Case {
    int orientation;
    QColor topLeft, topRight;
  };
  const Case cases[] = {
      {0, Qt::red, Qt::blue},     // upright
      {1, Qt::black, Qt::green},  // half a turn
      {2, Qt::green, Qt::black},  // upside down
      {3, Qt::blue, Qt::red},     // mirrored left to right
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.orientation);
    a.paintBand(false, {1, 0.0, 1.0, c.orientation});
    const QImage drawn = a.grab().toImage();
    EXPECT_EQ(QColor(drawn.pixel(20, 20)), c.topLeft);
    EXPECT_EQ(QColor(drawn.pixel(180, 20)), c.topRight);
  }
  // A strip is taken as the page reads upright: the top half of a page
  // stored upside down lies at the bottom of its file.
  a.paintBand(true, {1, 0.0, 0.5, 2});
  const QImage drawn = a.grab().toImage();
  EXPECT_EQ(QColor(drawn.pixel(20, 150)), QColor(Qt::green));
}

}  // namespace
}  // namespace lyravo::test
