// The sustain pedal as the musician works it: the automatic pedal's
// questions, the pedal-delay and pedal-descent panels with their test
// cycle, the live capture on the Play button's keys, and F3/F4 on the marks.
// On a song built in code, two in-memory devices and the virtual clock.
#include <gtest/gtest.h>

#include <cctype>
#include <deque>
#include <string>
#include <vector>

#include "adapt/pedal/PedalPlacement.h"
#include "app/Shell.h"
#include "control/KeysRig.h"
#include "control/pedal/SustainPedal.h"
#include "i18n/Language.h"

namespace lyravo::test {
namespace {

using app::Answer;
using app::ControlEvent;

constexpr int kMsgNoMarkAfter = 1117;

class SustainPedalRig : public KeysRig {
 public:
  SustainPedalRig() {
    app::registerShellHandlers(session);  // the general buttons reach the screen shown
    session.app.pedalLatencyMs = 200;
    view.unscriptedAnswer = std::nullopt;
  }
  // One phrase of `bars` measures of four 500 ms accompaniment notes.
  void measures(int bars) {
    std::vector<Line> phrase;
    for (int m = 0; m < bars; ++m) {
      phrase.push_back({"F1E", 0, 0});
      for (int b = 0; b < 4; ++b) {
        phrase.push_back({"FA", 60 + b, 500});
        phrase.push_back({"nFA", 60 + b, 0});
      }
    }
    setSong({phrase});
    long bar = 0;
    for (long i = 1; i <= session.song.eventCount; ++i) {
      if (session.song.at(i).kind != "F1E") continue;
      ++bar;
      session.song.at(i).editExtras().measureLabel = std::to_string(bar) + "/" + std::to_string(bar);
    }
  }
  void click(const char* control) { session.events.raise(control, ControlEvent::Click); }
  // Sustain messages (controller 64) with their times.
  std::vector<std::pair<long, int>> sustain() const {
    std::vector<std::pair<long, int>> out;
    for (const auto& m : devices.sent()) {
      if ((m.status & 0xF0) == 0xB0 && m.data1 == 64) out.emplace_back(m.timeMs, m.data2);
    }
    return out;
  }
  bool pedalDown() { return session.midi().pedalDown(midi::kSustainPedal); }
  std::string marks(long line) const { return session.song.at(line).extras().pedalMarks; }
  long body() const { return adapt::pedal::bodyStart(session.song); }

  control::pedal::SustainPedal pedal{session};
};

// --- The automatic pedal's questions ------------------------------------------

TEST(SustainPedalMenu, BarStrokesForEverySongAfterTheQuestions) {
  SustainPedalRig rig;
  rig.measures(3);
  // OK, Yes (bars), Yes (now), OK (F3/F4 help), No (every song), "2" strokes.
  rig.view.answers = {Answer::Ok, Answer::Yes, Answer::Yes, Answer::Ok, Answer::No};
  rig.view.inputs = {"2"};
  rig.click("mnuPedAuto");
  EXPECT_EQ(rig.pedal.choice.strokesPerMeasure, 2);
  EXPECT_TRUE(rig.pedal.choice.allSongs);
  // The first press comes 200 ms before the song's first event: an empty
  // start line of 200 ms was put in before the first bar.
  EXPECT_TRUE(rig.session.song.at(rig.body() + 1).pedalLeadIn);
  EXPECT_EQ(rig.marks(rig.body() + 2), "a;1");
  EXPECT_TRUE(rig.session.settings.songSettingsDirty);
  EXPECT_TRUE(rig.session.song.songHasPedalMarks);
  // The last question carried the pedal time.
  ASSERT_GE(rig.view.boxes.size(), 3u);
  EXPECT_NE(rig.view.boxes[2].text.find("200"), std::string::npos);
}

TEST(SustainPedalMenu, CancelAtAnyQuestionPlacesNothing) {
  for (std::size_t cancelAt = 1; cancelAt <= 3; ++cancelAt) {
    SustainPedalRig rig;
    rig.measures(2);
    std::deque<Answer> answers = {Answer::Ok, Answer::Yes, Answer::Yes, Answer::Ok};
    answers[cancelAt] = Answer::Cancel;
    answers.resize(cancelAt + 1);
    rig.view.answers = answers;
    rig.click("mnuPedAuto");
    EXPECT_FALSE(adapt::pedal::anyPedalMark(rig.session.song)) << "cancelled at question " << cancelAt;
    EXPECT_NE(rig.session.screen.screenState, app::screen::kPedalDescent);
  }
}

TEST(SustainPedalMenu, AnImportedSongIsLeftAlone) {
  SustainPedalRig rig;
  rig.measures(2);
  rig.session.song.songSource = song::SongSource::Imported;
  rig.click("mnuPedAuto");
  EXPECT_TRUE(rig.view.boxes.empty());
  EXPECT_FALSE(adapt::pedal::anyPedalMark(rig.session.song));
}

TEST(SustainPedalMenu, DeletingTheSustainForThisSongKeepsItForTheNext) {
  SustainPedalRig rig;
  rig.measures(2);
  rig.pedal.choice.strokesPerMeasure = 1;
  ASSERT_TRUE(rig.pedal.applyBarStrokes());
  rig.view.answers = {Answer::Yes, Answer::No};  // sustain, this song only
  rig.click("mnuPedDelete");
  EXPECT_EQ(rig.pedal.choice.sustainSuppressed, 1);
  EXPECT_FALSE(adapt::pedal::anyPedalMark(rig.session.song));
  // A re-timing does not bring it back.
  rig.session.song.at(rig.body() + 2).editExtras().pedalMarks = "a;0";
  rig.session.loadHooks.AjusterDureePed(rig.session);
  EXPECT_EQ(rig.marks(rig.body() + 2), "");
  // The next song opens with its pedal.
  rig.session.loadHooks.pedalAfterLoad(rig.session);
  EXPECT_EQ(rig.pedal.choice.sustainSuppressed, 0);
}

// --- The two panels -------------------------------------------------------------

TEST(PedalPanels, TheDelayPanelNeverLeavesThePedalTimeAtZero) {
  SustainPedalRig rig;
  rig.measures(1);
  rig.session.app.pedalLatencyMs = 0;
  rig.view.unscriptedAnswer = Answer::Ok;
  rig.click("mnuLatencePed");
  EXPECT_EQ(rig.session.screen.screenState, app::screen::kPedalDelay);
  EXPECT_EQ(rig.view.value("Slider2"), 5);
  rig.click("cmdTriTitre");
  EXPECT_EQ(rig.session.screen.screenState, app::screen::kPerformance);
  EXPECT_EQ(rig.session.app.pedalLatencyMs, 5) << "even closed without Apply";
  // Apply with the slider at 0 stores 200.
  rig.click("mnuLatencePed");
  rig.view.setValue("Slider2", 0);
  rig.click("cmdOK1");
  EXPECT_EQ(rig.session.app.pedalLatencyMs, 200);
}

TEST(PedalPanels, ApplyingANewPedalTimeMovesTheLiftBeforeARepedalling) {
  SustainPedalRig rig;
  rig.measures(2);
  std::vector<long> bars;
  for (long i = 1; i <= rig.session.song.eventCount; ++i) {
    if (rig.session.song.at(i).kind == "F1E") bars.push_back(i);
  }
  ASSERT_EQ(bars.size(), 2u);
  // Pressed on bar 1, lifted 200 ms before bar 2 (300 ms into the last
  // 500 ms note of measure 1) and pressed again on it.
  auto& song = rig.session.song;
  song.at(bars[0]).editExtras().pedalMarks = "a;0";
  song.at(bars[1] - 2).editExtras().pedalMarks = "a/300";
  song.at(bars[1]).editExtras().pedalMarks = "a;0";
  rig.pedal.rebuildActions();
  // The press on bar 1 comes before the first event: a start line went in.
  bars.clear();
  for (long i = 1; i <= song.eventCount; ++i) {
    if (song.at(i).kind == "F1E") bars.push_back(i);
  }
  rig.view.unscriptedAnswer = Answer::Ok;
  rig.click("mnuLatencePed");
  rig.view.setValue("Slider2", 450);
  rig.click("cmdOK1");
  EXPECT_EQ(rig.session.app.pedalLatencyMs, 450);
  EXPECT_EQ(rig.marks(bars[1] - 2), "a/50") << "the lift now 450 ms before the press";
  EXPECT_EQ(rig.marks(bars[1]), "a;0");
  // And back to 200 through the panel.
  rig.click("mnuLatencePed");
  rig.view.setValue("Slider2", 200);
  rig.click("cmdOK1");
  EXPECT_EQ(rig.marks(bars[1] - 2), "a/300");
}

// Each panel's help frame shows its long explanation; closing the panel
// gives the performance screen its tempo label back.
TEST(PedalPanels, TheHelpFrameShowsThePanelsLongExplanation) {
  struct Case {
    const char* name;
    bool delayPanel;
    int frameCaption, explanation;
  } cases[] = {{"delay panel", true, 1006, 1051}, {"descent panel", false, 1062, 1059}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SustainPedalRig rig;
    rig.measures(1);
    rig.view.unscriptedAnswer = Answer::Ok;
    if (c.delayPanel) rig.click("mnuLatencePed");
    else rig.pedal.MesurerDescentePedaleForte();
    EXPECT_TRUE(rig.view.isVisible("Frame2"));
    EXPECT_EQ(rig.view.text("Frame2"), rig.session.messages(c.frameCaption));
    EXPECT_TRUE(rig.view.isVisible("lblTempo"));
    EXPECT_EQ(rig.view.text("lblTempo"), rig.session.messages(c.explanation));
    EXPECT_FALSE(rig.view.isVisible("cmdTempo")) << "the performance buttons make room for it";
    rig.click("cmdTriTitre");
    EXPECT_TRUE(rig.view.isVisible("lblTempo"));
    EXPECT_EQ(rig.view.text("lblTempo"), std::to_string(rig.session.settings.songTempo));
  }
}

TEST(PedalPanels, TheDescentPanelStartsAt200WhenThePedalTimeIsZero) {
  SustainPedalRig rig;
  rig.measures(1);
  rig.session.app.pedalLatencyMs = 0;
  rig.view.unscriptedAnswer = Answer::Ok;
  rig.pedal.MesurerDescentePedaleForte();
  EXPECT_EQ(rig.session.screen.screenState, app::screen::kPedalDescent);
  EXPECT_EQ(rig.view.value("Slider2"), 200);
  EXPECT_EQ(rig.session.app.pedalLatencyMs, 0);
}

// The test cycle: down for 5000 ms less the slider, up for the slider (at
// least a millisecond), and up again when the panel closes.
TEST(PedalPanels, TheTestCycleHoldsThePedalDownAndUpForTheSlidersTimes) {
  struct Case {
    int slider;
    long down, up;
  } cases[] = {{1600, 3400, 1600}, {0, 5000, 1}};
  for (const Case& c : cases) {
    SustainPedalRig rig;
    rig.measures(1);
    rig.view.unscriptedAnswer = Answer::Ok;
    rig.pedal.MesurerDescentePedaleForte();
    rig.view.setValue("Slider2", c.slider);
    rig.click("cmdOK");
    ASSERT_TRUE(rig.pedal.testRunning());
    EXPECT_TRUE(rig.pedalDown());
    rig.advance(2 * 5000 + 100);
    const auto sent = rig.sustain();
    ASSERT_GE(sent.size(), 4u) << c.slider;
    EXPECT_EQ(sent[0].second, 127);
    EXPECT_EQ(sent[1].second, 0);
    EXPECT_EQ(sent[1].first - sent[0].first, c.down) << c.slider;
    EXPECT_EQ(sent[2].second, 127);
    EXPECT_EQ(sent[2].first - sent[1].first, c.up) << c.slider;
    // Closed while the pedal may be down: it ends up.
    rig.click("cmdTriTitre");
    EXPECT_FALSE(rig.pedalDown()) << c.slider;
    EXPECT_EQ(rig.sustain().back().second, 0);
    EXPECT_FALSE(rig.clock.enabled());
    EXPECT_EQ(rig.openDevices(), 0) << "the devices the test opened are closed again";
  }
}

TEST(PedalPanels, ApplyOnTheDescentPanelBeforeAnyStrokesValueOnlySetsThePedalTime) {
  SustainPedalRig rig;
  rig.measures(2);
  rig.view.unscriptedAnswer = Answer::Ok;
  rig.pedal.MesurerDescentePedaleForte();
  rig.view.setValue("Slider2", 350);
  rig.click("cmdOK1");
  EXPECT_EQ(rig.session.app.pedalLatencyMs, 350);
  EXPECT_FALSE(adapt::pedal::anyPedalMark(rig.session.song));
  EXPECT_EQ(rig.session.screen.screenState, app::screen::kPerformance);
}

// The musician tries one pedal time, then another: the second placement
// replaces the first one's strokes (it does not keep them as marks of his
// own), so the song ends up as if only the second had been asked for,
// whether the second time is shorter or longer.
TEST(PedalPanels, PlacingAgainWithAnotherPedalTimeReplacesTheFirstPlacement) {
  for (const auto& [first, second] : {std::pair{400L, 200L}, std::pair{200L, 400L}}) {
    SCOPED_TRACE(std::to_string(first) + " ms, then " + std::to_string(second) + " ms");
    const auto placed = [](std::initializer_list<long> times) {
      SustainPedalRig rig;
      rig.measures(3);
      rig.pedal.choice.strokesPerMeasure = 1;
      for (const long t : times) {
        rig.session.app.pedalLatencyMs = t;
        EXPECT_TRUE(rig.pedal.applyBarStrokes());
      }
      std::vector<std::string> out;
      for (long i = 1; i <= rig.session.song.eventCount; ++i) out.push_back(rig.marks(i) + " | " + rig.session.song.at(i).extras().pedalAction);
      return out;
    };
    EXPECT_EQ(placed({first, second}), placed({second}));
  }
}

// Play stopped in the rest that opens the song while the press that ends
// the rest was being timed; the pedal is placed again and play starts from
// the top, where the pedal is up and no line carries an action: the old
// press must not fire there (it belonged to the actions the placement
// replaced); the new one comes at the end of the rest.
TEST(PedalPanels, APlacementForgetsThePressThatWasTimedWhenPlayStopped) {
  SustainPedalRig rig;
  std::vector<Line> phrase = {{"F1E", 0, 0}, {"", 0, 800}, {"", 0, 800}};
  for (int b = 0; b < 4; ++b) {
    if (b == 2) phrase.push_back({"F1E", 0, 0});
    phrase.push_back({"FA", 60 + b, 500});
    phrase.push_back({"nFA", 60 + b, 0});
  }
  const long top = rig.setSong({phrase}).front();
  auto& song = rig.session.song;
  for (long i = 1, bar = 0; i <= song.eventCount; ++i) {
    if (song.at(i).kind != "F1E") continue;
    ++bar;
    song.at(i).editExtras().measureLabel = std::to_string(bar) + "/" + std::to_string(bar);
  }
  const long restEnd = top + 3;  // the rest's second line, whose wait times the press
  rig.pedal.choice.strokesPerMeasure = 1;
  ASSERT_TRUE(rig.pedal.applyBarStrokes());
  ASSERT_EQ(song.at(restEnd).extras().pedalAction, "a;600");
  rig.space();
  for (int guard = 0; guard < 5000 && song.currentLine <= restEnd; ++guard) rig.advance(1);
  ASSERT_EQ(song.currentLine, restEnd + 1);
  rig.advance(100);
  rig.space();  // stopped before the press was due
  ASSERT_FALSE(rig.session.screen.isPlaying);
  ASSERT_FALSE(rig.pedalDown());

  rig.session.app.pedalLatencyMs = 300;
  ASSERT_TRUE(rig.pedal.applyBarStrokes());
  ASSERT_EQ(song.at(restEnd).extras().pedalAction, "a;500");
  const std::size_t before = rig.sustain().size();
  const long restartMs = rig.clock.nowMs();
  rig.space();
  ASSERT_LE(song.currentLine, restEnd) << "play starts again from the top";
  rig.advance(1400);
  const auto sent = rig.sustain();
  ASSERT_EQ(sent.size(), before + 1) << "the first message after the start was at " << sent[before].first - restartMs
                                     << " ms";
  EXPECT_EQ(sent.back().second, 127);
  EXPECT_NEAR(sent.back().first - restartMs, 1300, 8) << "the new press: 300 ms before the rest ends";
}

TEST(PedalPanels, DeleteThenCloseLeavesASongWithoutPedal) {
  SustainPedalRig rig;
  rig.measures(2);
  rig.pedal.choice.strokesPerMeasure = 1;
  ASSERT_TRUE(rig.pedal.applyBarStrokes());
  const long lines = rig.session.song.eventCount;
  rig.view.unscriptedAnswer = Answer::Ok;
  rig.click("mnuLatencePed");
  rig.click("cmdHelpDefault");
  EXPECT_TRUE(rig.view.isVisible("lblDeletePedale"));
  EXPECT_EQ(rig.session.screen.screenState, app::screen::kPedalDelay) << "the panel stays open";
  rig.click("cmdTriTitre");
  EXPECT_EQ(rig.session.song.eventCount, lines - 1) << "the start line of the first press went too";
  rig.space();
  rig.advance(5000);
  EXPECT_TRUE(rig.sustain().empty());
}

// --- Live capture ------------------------------------------------------------------

TEST(LiveCapture, JHeldThroughAPhrasePressesAtKeyDownAndReleasesAtKeyUp) {
  SustainPedalRig rig;
  rig.measures(2);
  const long s = rig.body();
  rig.session.song.at(s + 6).editExtras().pedalMarks = "a;0";  // marks in between are replaced
  rig.space();
  rig.advance(260);                  // 260 ms into the first note (line s+2)
  rig.keyDown('J');
  EXPECT_TRUE(rig.pedalDown());
  rig.keyDown('J');                  // auto-repeat
  rig.keyDown('J');
  rig.advance(2000);                 // 260 ms into the fifth note (line s+11)
  rig.keyUp('J');
  EXPECT_FALSE(rig.pedalDown());
  EXPECT_TRUE(rig.pedal.captureUsed());
  EXPECT_EQ(rig.marks(s + 2), "a;260");
  EXPECT_EQ(rig.marks(s + 6), "");
  EXPECT_EQ(rig.marks(s + 11), "a/260");
  rig.space();
  EXPECT_FALSE(rig.pedal.captureUsed()) << "the stop rebuilt the actions";
  EXPECT_EQ(rig.session.song.at(s + 2).extras().pedalAction, "a;60");
}

TEST(LiveCapture, AHeldUnderEarlierMarksLiftsThePedalForTheHeldTime) {
  SustainPedalRig rig;
  rig.measures(2);
  const long s = rig.body();
  rig.session.app.pedalLatencyMs = 0;
  rig.session.song.at(s + 1).editExtras().pedalMarks = "a;0";  // down from the first bar
  rig.pedal.rebuildActions();
  rig.space();
  rig.advance(20);
  ASSERT_TRUE(rig.pedalDown());
  rig.advance(680);   // 200 ms into the second note (line s+4)
  rig.keyDown('A');
  EXPECT_FALSE(rig.pedalDown());
  rig.advance(1000);  // 200 ms into the fourth note (line s+8)
  rig.keyUp('A');
  EXPECT_TRUE(rig.pedalDown());
  EXPECT_EQ(rig.marks(s + 4), "a/200");
  EXPECT_EQ(rig.marks(s + 8), "a;200");
  rig.space();
  EXPECT_FALSE(rig.pedalDown()) << "no pedal is left down after the stop";
}

TEST(LiveCapture, APressKeyHeldWhenSpaceStartsTheSongHoldsThePedalFromTheFirstEvent) {
  SustainPedalRig rig;
  rig.measures(1);
  const long s = rig.body();
  rig.keyDown('K');
  EXPECT_TRUE(rig.pedalDown()) << "the pedal goes down at once";
  rig.space();
  rig.advance(1200);
  EXPECT_TRUE(rig.pedalDown());
  rig.keyUp('K');
  EXPECT_EQ(rig.marks(s + 1), "a;1") << "a press held from the start";
  EXPECT_FALSE(rig.pedalDown());
  rig.space();
}

TEST(LiveCapture, AStopWhileAKeyIsHeldEndsItsSpanThere) {
  SustainPedalRig rig;
  rig.measures(2);
  const long s = rig.body();
  rig.space();
  rig.advance(260);
  rig.keyDown('L');
  rig.advance(1000);
  rig.space();
  EXPECT_FALSE(rig.pedalDown());
  for (long i = 1; i <= rig.session.song.eventCount; ++i) {
    EXPECT_EQ(rig.marks(i).find('?'), std::string::npos) << "no provisional mark left on line " << i;
  }
  EXPECT_EQ(rig.marks(s + 2), "a;260");
  rig.keyUp('L');
  EXPECT_FALSE(rig.pedalDown());
}

// --- F3 and F4 ------------------------------------------------------------------------

TEST(PedalMarkKeys, F3WalksTheMarksAndSaysWhenThereIsNoneAfter) {
  SustainPedalRig rig;
  rig.measures(2);
  const long s = rig.body();
  rig.session.song.at(s + 2).editExtras().pedalMarks = "a;0";
  rig.session.song.at(s + 8).editExtras().pedalMarks = "a/100";
  rig.session.song.currentLine = s;
  rig.stroke(114, 1);  // Shift+F3 before the first mark
  EXPECT_EQ(rig.view.beeps, 1);
  rig.stroke(114);
  EXPECT_EQ(rig.session.song.currentLine, s + 2);
  EXPECT_NE(rig.view.texts["lblLong"].find(rig.session.messages(1118)), std::string::npos);
  rig.stroke(114);
  EXPECT_EQ(rig.session.song.currentLine, s + 8);
  EXPECT_NE(rig.view.texts["lblLong"].find(rig.session.messages(1119)), std::string::npos);
  rig.stroke(114);  // past the last mark
  EXPECT_EQ(rig.view.boxes.back().text, rig.session.messages(kMsgNoMarkAfter));
  EXPECT_EQ(rig.view.texts["lblLong"], "");
}

// The mark found by F3 is named by its duration number in the musician's
// language.
TEST(PedalMarkKeys, TheDurationNumberIsSaidInTheInterfaceLanguage) {
  struct Case {
    int language;
    std::string prefix;
  } cases[] = {{i18n::kFrench, "Numéro de durée = "}, {i18n::kDutch, "Duurnummer = "}, {i18n::kEnglish, "Duration number = "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prefix);
    SustainPedalRig rig;
    if (c.language != i18n::kFrench) {
      ASSERT_EQ(i18n::loadLanguage(rig.session.messages, c.language, std::string(LYRAVO_DATA_DIR) + "/lang").status,
                i18n::LanguageLoadStatus::Ok);
    }
    rig.measures(2);
    const long s = rig.body();
    rig.session.song.at(s + 2).editExtras().pedalMarks = "a;0";
    rig.session.song.currentLine = s;
    rig.stroke(114);
    const std::string shown = rig.view.texts["lblLong"];
    ASSERT_TRUE(shown.starts_with(c.prefix)) << shown;
    EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(shown[c.prefix.size()]))) << shown;
    EXPECT_NE(shown.find(rig.session.messages(1118)), std::string::npos);
  }
}

TEST(PedalMarkKeys, F4MovesAMarkOneDurationAndRefusesWithin300Ms) {
  SustainPedalRig rig;
  rig.measures(2);
  const long s = rig.body();
  rig.session.song.at(s + 2).editExtras().pedalMarks = "a;0";    // first note
  rig.session.song.at(s + 6).editExtras().pedalMarks = "a/100";  // third note, 1100 ms later
  rig.session.song.currentLine = s;
  rig.stroke(114);
  ASSERT_EQ(rig.session.song.currentLine, s + 2);
  rig.stroke(115);  // one duration later: the second note
  EXPECT_EQ(rig.marks(s + 2), "");
  EXPECT_EQ(rig.marks(s + 4), "a;1");
  EXPECT_EQ(rig.session.song.currentLine, s + 4);
  EXPECT_TRUE(rig.session.settings.songSettingsDirty);
  EXPECT_EQ(rig.session.song.at(s + 2).extras().pedalAction, "a;301") << "the actions follow at once, 200 ms ahead";
  rig.stroke(115);  // the third note holds the release: 300 ms after it would cross it
  EXPECT_EQ(rig.view.beeps, 1);
  EXPECT_EQ(rig.marks(s + 4), "a;1");
  EXPECT_EQ(rig.marks(s + 6), "a/100");
}

}  // namespace
}  // namespace lyravo::test
