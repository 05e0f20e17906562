// cmdOK1 on the small dialogues of the performance screen.
#include <gtest/gtest.h>

#include "control/song/CloseDialog.h"
#include "control/song/LoadPipeline.h"
#include "song/SongTestSupport.h"

namespace {

using namespace lyravo;

// Each test loads the demo song with two hooks stubbed: the default command only sets screen state
// 10, and restoring the channel layout only counts calls in chains.
class CloseDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    t.session.loadHooks.cmdDefault = [](app::Session& s) { s.screen.screenState = 10; };
    t.session.loadHooks.restoreChannelLayout = [this](app::Session&) { ++chains; };
    ASSERT_TRUE(song::loadSongFile(t.session, test::demoSong("Au clair de la lune.q@n")).ok());
    // Loading alone must not run that restore.
    ASSERT_EQ(chains, 0);
  }
  // A failed ASSERT here ends only this helper, not the calling test.
  void ok1(int state) {
    t.session.screen.screenState = state;
    app::ScreenHandler* h = t.session.screens.find(state);
    ASSERT_NE(h, nullptr) << state;
    h->cmdOK1();
  }
  test::SongSession t;
  // Declared after t, so by member order the session exists when the closer registers in it.
  song::DialogCloser closer{t.session};
  int chains = 0;
};

TEST_F(CloseDialog, ChoosingTheInterpretationFinishesTheOpeningOnce) {
  ok1(10);
  EXPECT_EQ(chains, 1);
  EXPECT_EQ(t.view.focus, "cmdPlay");
  ok1(14);
  EXPECT_EQ(chains, 1) << "the chain runs only while it is pending";
}

TEST_F(CloseDialog, PedalLatencyMeasuresKeepTheSliderValue) {
  struct Case {
    int state, slider;
    long latency;
  } cases[] = {{38, 0, 200}, {38, 150, 150}, {39, 90, 90}};
  int adjusted = 0, automatic = 0;
  t.session.loadHooks.AjusterDureePed = [&](app::Session&) { ++adjusted; };
  t.session.loadHooks.AppliquerPedAuto = [&](app::Session&) { ++automatic; };
  for (const auto& c : cases) {
    t.view.values["Slider2"] = c.slider;
    ok1(c.state);
    EXPECT_EQ(t.session.app.pedalLatencyMs, c.latency) << c.state << "/" << c.slider;
  }
  // The counts expect state 38 to call AjusterDureePed on each close and state 39 to call
  // AppliquerPedAuto once.
  EXPECT_EQ(t.view.values["Slider2"], 90);
  EXPECT_EQ(adjusted, 2);
  EXPECT_EQ(automatic, 1);
}

TEST_F(CloseDialog, TheGotoDialogueReturnsToThePhraseStart) {
  if (t.session.screens.find(15) != &closer) GTEST_SKIP() << "the navigation owns state 15";
  song::Song& s = t.song();
  s.currentSection = 4;
  s.currentLine = s.sectionStart[4] + 7;
  // The current line lies seven lines into section 4; closing returns it to that section's start.
  ok1(15);
  EXPECT_EQ(s.currentSection, 4);
  EXPECT_EQ(s.currentLine, s.sectionStart[4]);
  s.currentSection = 1;  // the preamble: back to the song's first phrase
  ok1(15);
  EXPECT_EQ(s.currentLine, s.sectionStart[2]);
}

TEST_F(CloseDialog, ADialogueThatClaimedItsStateKeepsIt) {
  struct Own : app::ScreenHandler {
  } own;
  test::SongSession other;
  // State 9 is claimed before the closer is built, so the closer must leave it alone and still
  // take 11.
  other.session.screens.add(9, &own);
  song::DialogCloser c2{other.session};
  EXPECT_EQ(other.session.screens.find(9), &own);
  EXPECT_EQ(other.session.screens.find(11), &c2);
}

}  // namespace
