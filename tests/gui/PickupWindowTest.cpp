// Demo songs that open with a pickup, played in the real program: the
// position label shows the first measure from the first note on, never an
// empty measure label.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <string>
#include <vector>

#include "ProgramRig.h"
#include "control/song/LoadPipeline.h"

namespace lyravo::test {
namespace {

class PickupWindow : public ::testing::TestWithParam<const char*>, protected ProgramRig {
 protected:
  PickupWindow() { start(); }
  ~PickupWindow() override {
    if (session.screen.isPlaying) QTest::keyClick(program.window.control("cmdPlay"), Qt::Key_Space);
    program.window.hide();
  }
};

TEST_P(PickupWindow, ThePositionShowsTheFirstMeasureFromTheFirstNote) {
  session.screen.screenState = 4;  // the song is chosen from the lists
  const auto r = song::loadSongFile(session, std::string(LYRAVO_DATA_DIR) + "/songs/" + GetParam() + ".q@n");
  ASSERT_TRUE(r.ok()) << r.reason;
  // A demo song with an interpretation opens on the choice: its own settings are kept.
  if (session.screen.screenState == app::screen::kInterpretationChoice) {
    QTest::mouseClick(program.window.control("cmdOK1"), Qt::LeftButton);
  }
  ASSERT_EQ(session.screen.screenState, app::screen::kPerformance);
  program.window.show();
  program.window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&program.window));

  QTest::keyClick(program.window.control("cmdPlay"), Qt::Key_Space);
  ASSERT_TRUE(session.screen.isPlaying);
  std::vector<std::string> shown{program.window.text("lblPoint")};
  while (clock.nowMs() < 4000) {
    clock.advance(playback::Scheduler::kPeriodMs);
    if (program.window.text("lblPoint") != shown.back()) shown.push_back(program.window.text("lblPoint"));
  }
  EXPECT_EQ(shown.front(), "Phrase 1\r\nMesure = 1/1");
  ASSERT_GT(shown.size(), 1u) << "the measures go by";
  for (const std::string& text : shown) EXPECT_NE(text.back(), ' ') << "an empty measure label: " << text;
}

INSTANTIATE_TEST_SUITE_P(DemoSongs, PickupWindow, ::testing::Values("Amazing Grace", "Greensleeves", "Plaisir d'amour"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           std::erase_if(name, [](char c) { return c == ' ' || c == '\''; });
                           return name;
                         });

}  // namespace
}  // namespace lyravo::test
