// Actual delays from the general and local tempos, ramps, cue timing, the
// chronometer and the tempo choice panel.
#include <gtest/gtest.h>

#include "control/tempo/Tempo.h"
#include "control/tempo/TempoPanel.h"
#include "control/song/LoadPipeline.h"
#include "song/SongTestSupport.h"

namespace {

using namespace lyravo;
using control::tempo::computeActualDelays;
using test::songFixture;

// tempo_steps.q@n: line 1 before the first marker (500 ms), markers on 2
// and 3, a measure start on 4, five notes on 5..9 of which 5..8 last 500 ms,
// a time signature on 10.
class TempoSteps : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(song::loadSongFile(t.session, songFixture("tempo_steps.q@n"), song::LoadStage::Expanded).ok());
    ASSERT_EQ(s().eventCount, 10);
    ASSERT_EQ(s().sectionStart[1], 2);
  }
  song::Song& s() { return t.song(); }
  long ms(long line) { return s().at(line).delayMs; }
  test::SongSession t;
};

TEST_F(TempoSteps, AtTempo120WithoutMarksTheWrittenDelaysPlay) {
  computeActualDelays(s(), 120, 300);
  for (long i = 1; i <= 9; ++i) EXPECT_EQ(ms(i), s().at(i).delay) << "line " << i;
  EXPECT_EQ(s().at(10).delay, 4);
  EXPECT_EQ(ms(10), 0) << "a time signature takes no time";
  EXPECT_EQ(s().at(1).localTempo, 120) << "line 1 always carries a tempo";
}

TEST_F(TempoSteps, GeneralAndLocalTemposMultiplyAndTruncate) {
  computeActualDelays(s(), 90, 300);
  EXPECT_EQ(ms(5), 666) << "500 at tempo 90 is 666.7, cut to 666";
  EXPECT_EQ(ms(1), 500) << "lines before the first section keep their written delay";
  s().at(5).localTempo = 60;  // the mark applies to its own line
  computeActualDelays(s(), 90, 300);
  EXPECT_EQ(ms(5), 1332);
  EXPECT_EQ(ms(8), 1332) << "and to the following lines";
  s().at(7).localTempo = 120;
  computeActualDelays(s(), 90, 300);
  EXPECT_EQ(ms(6), 1332);
  EXPECT_EQ(ms(7), 666);
}

TEST_F(TempoSteps, ARampFillsTheLinesBetweenTwoMarks) {
  computeActualDelays(s(), 120, 300);
  struct Case {
    long from, to, expect6, expect7, expect8;
  } cases[] = {
      {120, 60, -105, -90, -75},  // ritardando
      {60, 120, -75, -90, -105},  // accelerando
      {90, 90, 0, 0, 0},          // equal marks clear the ramp
  };
  for (const auto& c : cases) {
    long first = 5, end = 9, a = c.from, b = c.to;
    s().at(6).localTempo = s().at(7).localTempo = s().at(8).localTempo = -1;
    control::tempo::RallNegatif(s(), first, end, a, b);
    EXPECT_EQ(s().at(6).localTempo, c.expect6) << c.from << "->" << c.to;
    EXPECT_EQ(s().at(7).localTempo, c.expect7) << c.from << "->" << c.to;
    EXPECT_EQ(s().at(8).localTempo, c.expect8) << c.from << "->" << c.to;
    EXPECT_EQ(s().at(5).localTempo, 0) << "the marks themselves are not touched";
  }
  // With the ramp in place the lines slow down step by step.
  long first = 5, end = 9, a = 120, b = 60;
  control::tempo::RallNegatif(s(), first, end, a, b);
  s().at(5).localTempo = 120;
  s().at(9).localTempo = 60;
  computeActualDelays(s(), 120, 300);
  EXPECT_EQ(ms(5), 500);
  EXPECT_EQ(ms(6), 500 * 120 / 105);
  EXPECT_EQ(ms(8), 500 * 120 / 75);
}

TEST_F(TempoSteps, ARampOverNoTimeChangesNothing) {
  for (long i = 5; i <= 8; ++i) s().at(i).delayMs = 0;
  s().at(6).localTempo = -99;
  long first = 5, end = 9, a = 120, b = 60;
  control::tempo::RallNegatif(s(), first, end, a, b);
  EXPECT_EQ(s().at(6).localTempo, -99);
}

TEST_F(TempoSteps, ConductorCuesAreTimedFromTheWrittenDelays) {
  // A placed cue on line 8 with a lead of 300 ms: the timing entry goes on
  // line 7, which starts 500 ms before line 8, 200 ms before the cue.
  s().at(8).flashMark = -5;
  computeActualDelays(s(), 60, 300);
  EXPECT_EQ(s().at(8).flashMark, -1);
  EXPECT_EQ(s().at(7).flashMark, 200);
  // Every pass re-times it from scratch.
  t.session.settings.reactionTimeMs = 700;
  computeActualDelays(s(), 60, 700);
  EXPECT_EQ(s().at(7).flashMark, 0);
  EXPECT_EQ(s().at(6).flashMark, 300);
  // Switching it off clears the cue and its timing.
  s().at(8).flashMark = -2;
  computeActualDelays(s(), 60, 700);
  EXPECT_EQ(s().at(8).flashMark, 0);
  EXPECT_EQ(s().at(6).flashMark, 0);
}

TEST_F(TempoSteps, ACueRightAfterALongPassageIsDropped) {
  s().at(7).longEndMark = 222;
  s().at(8).flashMark = -5;
  computeActualDelays(s(), 120, 300);
  EXPECT_EQ(s().at(8).flashMark, 0);
  EXPECT_EQ(s().at(7).flashMark, 0);
}

TEST(Chronometer, TotalDurationRoundsHalvesToEvenAndNeverShowsZero) {
  struct Case {
    const char* fixture;
    const char* total;
  } cases[] = {
      {"chrono_1000.q@n", "00:00:01"},
      {"chrono_1500.q@n", "00:00:02"},
      {"chrono_2500.q@n", "00:00:02"},
      {"chrono_3725000.q@n", "01:02:05"},
  };
  for (const auto& c : cases) {
    test::SongSession t;
    ASSERT_TRUE(song::loadSongFile(t.session, songFixture(c.fixture)).ok()) << c.fixture;
    EXPECT_EQ(t.view.text("lblChronometre"), std::string(c.total) + "\r\n00:00:00") << c.fixture;
  }
}

TEST(Chronometer, TextOfSeconds) {
  EXPECT_EQ(control::tempo::chronoText(0), "00:00:00");
  EXPECT_EQ(control::tempo::chronoText(3725), "01:02:05");
  EXPECT_EQ(control::tempo::chronoText(59.6), "00:01:00");
  EXPECT_EQ(control::tempo::chronoText(360000), "100:00:00") << "hours are not limited to two digits";
}

TEST(Chronometer, LocalStoppedAndPlayingModes) {
  test::SongSession t;
  ASSERT_TRUE(song::loadSongFile(t.session, test::demoSong("Frere Jacques.q@n")).ok());
  auto& s = t.song();
  EXPECT_EQ(t.view.text("lblChronometre"), "00:00:16\r\n00:00:00");
  // Up to the start of the third phrase: 2 measures of 2 s.
  s.currentLine = s.sectionStart[4];
  control::tempo::DureeLocaleSong(t.session);
  EXPECT_EQ(t.view.text("lblChronometre"), "00:00:16\r\n00:00:04");
  // Stopped there: the position reached.
  control::tempo::DureeSongFR(t.session);
  s.chrono.chronoShowStopped = true;
  control::tempo::AfficherChronometre(t.session, 0);
  EXPECT_EQ(t.view.text("lblChronometre"), "00:00:16\r\n00:00:04");
  // Not playing, with no duration asked for: the label stays as it is,
  // whatever the time of day.
  control::tempo::AfficherChronometre(t.session, 55968);
  EXPECT_EQ(t.view.text("lblChronometre"), "00:00:16\r\n00:00:04");
  // Playing from there, 7.5 s after the start.
  t.session.screen.isPlaying = true;
  s.chrono.playStartSeconds = 1000;
  control::tempo::AfficherChronometre(t.session, 1007.5);
  EXPECT_EQ(t.view.text("lblChronometre"), "00:00:16\r\n00:00:11");
  // Play that goes on past midnight keeps counting.
  s.chrono.playStartSeconds = 86399;
  control::tempo::AfficherChronometre(t.session, 1);
  EXPECT_EQ(t.view.text("lblChronometre"), "00:00:16\r\n00:00:06");
}

class TempoPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(song::loadSongFile(t.session, test::demoSong("Ode an die Freude.q@n")).ok());
    t.session.settings.songSettingsDirty = false;
    panel.open();
    ASSERT_EQ(t.session.screen.screenState, 6);
  }
  test::SongSession t;
  control::tempo::TempoPanel panel{t.session};
};

// A language file that lacks the first line of a help text (message 93
// here) still shows the other lines in their places.
TEST_F(TempoPanelTest, AnEmptyFirstHelpLineKeepsTheLinesInPlace) {
  t.session.messages.at(93) = "";
  t.session.messages.at(94) = "Tempo";
  t.session.messages.at(95) = "+ / -";
  panel.open();
  EXPECT_EQ(t.view.text("lblTempo"), "\r\nTempo\r\n+ / -");
}

TEST_F(TempoPanelTest, TheGeneralTempoListStartsAtTheSongTempo) {
  EXPECT_TRUE(t.view.isChecked("optDuo"));
  t.session.screens.find(6)->cmdOK();
  EXPECT_EQ(t.session.screen.screenState, 16);
  ASSERT_EQ(t.view.items("lstChoix").size(), 400U);
  EXPECT_EQ(t.view.items("lstChoix").front(), "400");
  EXPECT_EQ(t.view.items("lstChoix").back(), "1");
  EXPECT_EQ(t.view.listItem("lstChoix", t.view.index["lstChoix"]), "120");
}

TEST_F(TempoPanelTest, PlusAndMinusStopBeforeTempo1AndAt400) {
  t.session.screens.find(6)->cmdOK();
  t.view.index["lstChoix"] = 396;  // tempo 4
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(panel.listKey('+'));
  EXPECT_EQ(t.view.listItem("lstChoix", t.view.index["lstChoix"]), "2");
  EXPECT_EQ(t.view.top["lstChoix"], t.view.index["lstChoix"]) << "the selection scrolls to the top";
  t.view.index["lstChoix"] = 2;
  for (int i = 0; i < 5; ++i) panel.listKey('-');
  EXPECT_EQ(t.view.listItem("lstChoix", t.view.index["lstChoix"]), "400");
  EXPECT_FALSE(panel.listKey('x'));
  app::EventArgs key;
  key.keyCode = '+';
  t.session.events.raise("lstChoix", app::ControlEvent::KeyPress, key);
  EXPECT_TRUE(key.handled);
  EXPECT_EQ(t.view.index["lstChoix"], 1);
}

TEST_F(TempoPanelTest, OkAppliesTheChosenTempoToEveryDelay) {
  const long written = t.song().at(t.song().lastMelodyLine - 2).delay;
  t.session.screens.find(6)->cmdOK();
  t.view.index["lstChoix"] = 400 - 60;
  t.session.screens.find(16)->cmdOK();
  EXPECT_EQ(t.session.settings.songTempo, 60);
  EXPECT_EQ(t.view.text("lblTempo"), "60");
  EXPECT_TRUE(t.session.settings.songSettingsDirty);
  EXPECT_EQ(t.song().at(t.song().lastMelodyLine - 2).delayMs, written * 2);
  EXPECT_EQ(t.view.text("lblChronometre"), "00:01:04\r\n00:00:00");
  EXPECT_EQ(t.view.focus, "cmdPlay");
}

TEST_F(TempoPanelTest, CancelChangesNothingAndTheEditorOptionOpensTheEditor) {
  t.session.screens.find(6)->cmdOK1();
  EXPECT_EQ(t.session.settings.songTempo, 120);
  EXPECT_FALSE(t.session.settings.songSettingsDirty);
  EXPECT_EQ(t.view.focus, "cmdPlay");

  bool editor = false;
  t.session.loadHooks.openTempoEditor = [&](app::Session&) { editor = true; };
  panel.open();
  t.view.setChecked("optDuo", false);
  t.view.setChecked("optAccpt", true);
  t.session.screens.find(6)->cmdOK();
  EXPECT_TRUE(editor);
}

}  // namespace
