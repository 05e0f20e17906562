// The score display headless: choosing and reading the description, how
// measures are matched, the band lookups, the two halves with their red
// bar as the music reaches each band (also when play starts after a move of
// the position), what a bad description does, and how the score and the
// keyboards give way to each other.
// Each song of the fixture is one measure a line group (measure start, one
// melody note of 500 ms), its measures labelled "running count/score number".
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ModesRig.h"
#include "base/Colours.h"
#include "control/keyboard/Keyboards.h"
#include "control/score/ScoreDisplay.h"
#include "app/PositionDisplay.h"
#include "song/SongTable.h"
#include "support/TempFolder.h"

namespace lyravo {
namespace {

using base::colours::kRed;
using base::colours::kWhite;
using test::ModesRig;
using test::TempFolder;

// Measures played straight through, 1 to n.
std::vector<std::string> straight(int n) {
  std::vector<std::string> labels;
  for (int m = 1; m <= n; ++m) labels.push_back(std::to_string(m) + "/" + std::to_string(m));
  return labels;
}
// Measures 1-8, back to 1, 1-12: running count 1..20.
std::vector<std::string> repeatEightToOne() {
  std::vector<std::string> labels;
  int running = 0;
  for (int m = 1; m <= 8; ++m) labels.push_back(std::to_string(++running) + "/" + std::to_string(m));
  for (int m = 1; m <= 12; ++m) labels.push_back(std::to_string(++running) + "/" + std::to_string(m));
  return labels;
}

struct Band {
  int page;
  std::string label;
  double top;
};

class ScoreDisplayTest : public ::testing::Test {
 protected:
  ScoreDisplayTest() {
    rig.view.unscriptedAnswer = app::Answer::Ok;
    std::ofstream(folder.file("Song$z1.png")) << "page one";
    std::ofstream(folder.file("Song$z2.png")) << "page two";
  }

  // The working table of a song "Song.q@n" of the fixture folder; a phrase
  // starts at measure 1 and at each measure (2..) of `phrases`.
  void makeSong(const std::vector<std::string>& labels, const std::vector<int>& phrases = {}) {
    song::Song& s = rig.session.song;
    const long count = 2 + 3 * static_cast<long>(labels.size()) + static_cast<long>(phrases.size());
    song::resetEvents(s, count, count);
    s.at(1).kind = "FR";
    s.at(2).kind = "FR";
    long line = 3;
    int measure = 0;
    for (const std::string& label : labels) {
      if (std::find(phrases.begin(), phrases.end(), ++measure) != phrases.end()) s.at(line++).kind = "FR";
      s.at(line).kind = "F1E";
      s.at(line).editExtras().measureLabel = label;
      s.at(line + 1).kind = "FM";
      s.at(line + 1).note = 60;
      s.at(line + 1).velocity = 80;
      s.at(line + 1).delay = 500;
      s.at(line + 1).delayMs = 500;
      s.at(line + 2).kind = "nFM";
      s.at(line + 2).note = 60;
      line += 3;
    }
    song::CalculerTableauFR(s);
    s.currentLine = 2;
    s.lastMelodyLine = count;
    s.songSource = song::SongSource::Own;
    s.fileName = folder.file("Song.q@n");
    s.songName = folder.file("Song");
    rig.session.screen.screenState = app::screen::kPerformance;
  }

  void writeDescription(const std::string& name, const std::vector<Band>& bands, int orientation = 0) {
    std::ofstream out(folder.file(name));
    out << "\"Song\"\n2\n\"Song$z1.png\"\n" << orientation << "\n\"Song$z2.png\"\n0\n" << bands.size() << "\n";
    int n = 0;
    for (const Band& b : bands) out << ++n << "," << b.page << ",\"" << b.label << "\",0.05," << b.top << ",0,0\n";
  }

  // The line of the n-th measure (1..) of the song.
  long measureLine(int n) const {
    const song::Song& s = rig.session.song;
    for (long line = 1; line <= s.eventCount; ++line) {
      if (s.at(line).kind == "F1E" && --n == 0) return line;
    }
    return 0;
  }

  // The scheduler's way of reaching measure n: the play cursor there, then
  // the band switch with the measure's key.
  void reach(int n) {
    const long line = measureLine(n);
    rig.session.song.currentLine = line;
    const std::string& label = rig.session.song.at(line).extras().measureLabel;
    auto& h = rig.session.scheduler().hooks;
    const bool plain = h.scoreUsesRunningCount();
    h.bandSwitch(line, plain ? label : label.substr(label.find('/') + 1));
  }

  std::string barOf(bool lower) const { return rig.view.text(lower ? "lblMontreBas" : "lblMontreHaut"); }
  bool isRed(bool lower) const { return rig.view.backColor.at(lower ? "lblMontreBas" : "lblMontreHaut") == kRed; }
  // The top of the strip painted in a half, which tells the band.
  double halfTop(bool lower) const {
    const auto& h = rig.view.scoreHalves[lower ? 1 : 0];
    return h ? h->top : -1;
  }

  TempFolder folder;
  ModesRig rig;
  control::score::ScoreDisplay score{rig.session, rig.navigation};
};

const std::vector<Band> kFourBands = {{1, "1", 0.1}, {1, "5", 0.3}, {1, "9", 0.5}, {1, "13%", 0.7}};
const std::vector<Band> kSixBands = {{1, "1", 0.1},   {1, "5", 0.25}, {1, "9", 0.4},
                                     {1, "13", 0.55}, {1, "17", 0.7}, {1, "21%", 0.85}};

TEST_F(ScoreDisplayTest, TwoDescriptionsAreOfferedAndTheSecondChosen) {
  makeSong(straight(12));
  writeDescription("Song$z.sco", kFourBands);
  writeDescription("Song-D$z.sco", {{2, "1", 0.2}, {2, "7", 0.6}, {2, "13%", 0.9}});
  writeDescription("Other$z.sco", kFourBands);  // another song's: never listed
  rig.view.inputs.push_back("2");
  score.OuvrirSco();
  ASSERT_EQ(rig.view.prompts.size(), 1u);
  const std::string& prompt = rig.view.prompts[0].text;
  EXPECT_NE(prompt.find(" 1    Song$z.sco\r\n\r\n"), std::string::npos) << prompt;
  EXPECT_NE(prompt.find(" 2    Song-D$z.sco\r\n\r\n"), std::string::npos) << prompt;
  EXPECT_EQ(prompt.find("Other"), std::string::npos);
  EXPECT_EQ(rig.session.settings.scoreName, "Song-D$z.sco");
  ASSERT_TRUE(score.scoreShown());
  EXPECT_EQ(score.description().bands.size(), 3u);
  EXPECT_DOUBLE_EQ(halfTop(false), 0.2);
}

TEST_F(ScoreDisplayTest, ATypedNumberOutsideTheListOpensNoScore) {
  makeSong(straight(12));
  writeDescription("Song$z.sco", kFourBands);
  writeDescription("Song-D$z.sco", kFourBands);
  for (const char* typed : {"0", "3", "abc", ""}) {
    rig.view.inputs.push_back(typed);
    score.OuvrirSco();
    EXPECT_FALSE(score.scoreShown()) << typed;
    EXPECT_TRUE(rig.session.settings.scoreName.empty()) << typed;
  }
}

TEST_F(ScoreDisplayTest, TheScoreNameOfAnInterpretationIsUsedWithoutSearching) {
  makeSong(straight(12));
  writeDescription("Song$z.sco", kFourBands);
  writeDescription("Song-D$z.sco", kFourBands);
  writeDescription("Kept.sco", {{2, "1", 0.25}, {2, "13%", 0.9}});  // a name the search would not find
  rig.session.settings.scoreName = "Kept.sco";
  score.OuvrirSco();
  EXPECT_TRUE(rig.view.prompts.empty());
  ASSERT_TRUE(score.scoreShown());
  EXPECT_DOUBLE_EQ(halfTop(false), 0.25);
}

TEST_F(ScoreDisplayTest, NoDescriptionIsExplainedOnlyWhenTheMenuAsksForOne) {
  makeSong(straight(12));
  score.OuvrirSco();
  EXPECT_TRUE(rig.view.boxes.empty()) << "a song without a score opens quietly";
  rig.session.events.raise("mnuOuvrirSco", app::ControlEvent::Click);
  ASSERT_EQ(rig.view.boxes.size(), 1u);
  EXPECT_EQ(rig.view.boxes[0].text, rig.session.messages(458));
  EXPECT_FALSE(score.scoreShown());
}

TEST_F(ScoreDisplayTest, TheMenuShowsTheScoreOfASongWithoutMeasureNumbersOfItsOwn) {
  makeSong(straight(12));
  writeDescription("Song$z.sco", kFourBands);
  rig.session.song.measuresAbsent = true;
  score.OuvrirSco();
  EXPECT_FALSE(score.scoreShown());
  rig.session.events.raise("mnuOuvrirSco", app::ControlEvent::Click);
  EXPECT_TRUE(score.scoreShown());
  EXPECT_TRUE(rig.session.song.measuresAbsent) << "the song keeps its flag";
}

TEST_F(ScoreDisplayTest, HowMeasuresAreMatched) {
  struct Case {
    const char* name;
    std::vector<std::string> labels;
    std::vector<Band> bands;
    bool runningCount;
  };
  std::vector<std::string> earlyRepeat;  // 1-4 twice, then 5-12: running 1..16
  for (int r = 1, pass = 0; pass < 2; ++pass) {
    for (int m = 1; m <= 4; ++m) earlyRepeat.push_back(std::to_string(r++) + "/" + std::to_string(m));
  }
  for (int m = 5; m <= 12; ++m) earlyRepeat.push_back(std::to_string(m + 4) + "/" + std::to_string(m));
  const std::vector<Case> cases = {
      {"no repeat", straight(12), kFourBands, true},
      {"repeat, printed once", repeatEightToOne(), kFourBands, false},
      {"repeat, printed written out", repeatEightToOne(),
       {{1, "1", 0.1}, {1, "9", 0.4}, {2, "17", 0.1}, {2, "21%", 0.5}}, true},
      {"early repeat, printed once", earlyRepeat, kFourBands, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    makeSong(c.labels);
    rig.session.settings.scoreName.clear();
    writeDescription("Song$z.sco", c.bands);
    score.OuvrirSco();
    ASSERT_TRUE(score.scoreShown());
    EXPECT_EQ(score.usesRunningCount(), c.runningCount);
  }
}

TEST_F(ScoreDisplayTest, AClosingBandIsNeverMatchedAndTheLastEntryNeverPainted) {
  makeSong(straight(16));
  writeDescription("Song$z.sco", {{1, "1", 0.1}, {1, "5", 0.3}, {1, "9", 0.5}, {1, "13%", 0.7}, {2, "13", 0.1}});
  score.OuvrirSco();
  ASSERT_TRUE(score.scoreShown());
  for (long m = 1; m <= 20; ++m) {
    EXPECT_NE(score.bandOfMeasure(m), 4) << m;
    // The entry after "13%" has no end: no measure finds it.
    EXPECT_NE(score.bandOfMeasure(m), 5) << m;
  }
  EXPECT_EQ(score.bandOfMeasure(12), 3);
  EXPECT_EQ(score.bandStartingAt(13), 5);
  // Reaching 13 asks for that last entry: nothing is painted for it.
  reach(5);
  reach(9);
  const std::size_t paints = rig.view.scorePaints.size();
  reach(13);
  EXPECT_EQ(rig.view.scorePaints.size(), paints);
}

TEST_F(ScoreDisplayTest, ReachingABandTurnsItsBarRedAndPaintsTheOtherHalfAhead) {
  makeSong(straight(12));
  writeDescription("Song$z.sco", kFourBands);
  score.OuvrirSco();
  ASSERT_TRUE(score.scoreShown());
  // The start: band 1 above with the red bar, band 5 below.
  EXPECT_DOUBLE_EQ(halfTop(false), 0.1);
  EXPECT_DOUBLE_EQ(halfTop(true), 0.3);
  EXPECT_TRUE(isRed(false));
  EXPECT_EQ(barOf(false), "\r\n\r\n1");
  EXPECT_EQ(barOf(true), "\r\n\r\n5");
  EXPECT_EQ(rig.view.foreColor.at("lblMontreHaut"), kWhite);

  struct Step {
    int measure;
    bool lowerRed;
    double upperTop, lowerTop;
  };
  const Step steps[] = {
      {1, false, 0.1, 0.3},  // the first measure of the song repaints nothing
      {2, false, 0.1, 0.3},  // inside a band nothing changes
      {5, true, 0.5, 0.3},   // band 5 is played below; band 9 is painted above
      {9, false, 0.5, 0.3},  // band 9 above; nothing follows it to paint below
  };
  for (const Step& s : steps) {
    reach(s.measure);
    SCOPED_TRACE(s.measure);
    EXPECT_EQ(isRed(true), s.lowerRed);
    EXPECT_EQ(isRed(false), !s.lowerRed);
    EXPECT_DOUBLE_EQ(halfTop(false), s.upperTop);
    EXPECT_DOUBLE_EQ(halfTop(true), s.lowerTop);
  }
  EXPECT_EQ(barOf(false), "\r\n\r\n9");
  // A band reaches down to where the next entry begins.
  EXPECT_NEAR(rig.view.scoreHalves[0]->height, 0.2, 1e-9);
}

TEST_F(ScoreDisplayTest, ARepeatFromEightBackToOneShowsBandOneAfterBandFive) {
  makeSong(repeatEightToOne());
  writeDescription("Song$z.sco", kFourBands);
  score.OuvrirSco();
  ASSERT_TRUE(score.scoreShown());
  ASSERT_FALSE(score.usesRunningCount());
  long measure = 5, next = 0;
  bool jump = false;
  score.PorteeEtPorteeSuivante(measure, next, jump);
  EXPECT_EQ(measure, 5);
  EXPECT_EQ(next, 1);
  EXPECT_TRUE(jump);
  // Played: at measure 5 band 1 is painted ahead; on the second pass,
  // where the music goes on past 8, band 9 is.
  reach(5);
  EXPECT_DOUBLE_EQ(halfTop(false), 0.1);
  reach(9);   // running 9: measure 1 again, above
  EXPECT_TRUE(isRed(false));
  reach(13);  // running 13: measure 5, below
  EXPECT_TRUE(isRed(true));
  EXPECT_DOUBLE_EQ(halfTop(false), 0.5);
}

TEST_F(ScoreDisplayTest, ARepeatBackToTheStartOfTheSameBandIsSeen) {
  std::vector<std::string> labels;  // 1-4 twice, then 5-8
  for (int r = 1, pass = 0; pass < 2; ++pass) {
    for (int m = 1; m <= 4; ++m) labels.push_back(std::to_string(r++) + "/" + std::to_string(m));
  }
  for (int m = 5; m <= 8; ++m) labels.push_back(std::to_string(m + 4) + "/" + std::to_string(m));
  makeSong(labels);
  writeDescription("Song$z.sco", {{1, "1", 0.1}, {1, "5", 0.3}, {1, "9%", 0.5}});
  score.OuvrirSco();
  ASSERT_TRUE(score.scoreShown());
  EXPECT_DOUBLE_EQ(halfTop(true), 0.1) << "band 1 comes again after band 1";
  reach(5);  // the second pass of measure 1
  EXPECT_TRUE(isRed(true));
  EXPECT_DOUBLE_EQ(halfTop(false), 0.3) << "then band 5";
}

TEST_F(ScoreDisplayTest, HidingKeepsTheBandsAndShowingPaintsThemAgain) {
  makeSong(straight(12));
  writeDescription("Song$z.sco", kFourBands);
  score.OuvrirSco();
  reach(5);
  rig.session.events.raise("cmdJpeg", app::ControlEvent::Click);
  EXPECT_FALSE(rig.view.isVisible("Picture4"));
  EXPECT_TRUE(rig.view.isVisible("cmdJpegCachee"));
  EXPECT_TRUE(rig.view.isVisible("Frame2"));
  rig.view.scoreHalves = {};
  rig.session.events.raise("cmdJpegCachee", app::ControlEvent::Click);
  EXPECT_TRUE(rig.view.isVisible("Picture4"));
  EXPECT_FALSE(rig.view.isVisible("Frame2"));
  EXPECT_DOUBLE_EQ(halfTop(false), 0.5);
  EXPECT_DOUBLE_EQ(halfTop(true), 0.3);
}

// The description is Windows-1252: "\xA7" is a section sign, written down
// the bar as one character, not as the two bytes it takes in the program.
TEST_F(ScoreDisplayTest, AnAccentedLabelGoesDownTheBarOneCharacterALine) {
  makeSong(straight(12));
  writeDescription("Song$z.sco", {{1, "1", 0.1}, {1, "5\xA7", 0.3}, {1, "9%", 0.5}});
  score.OuvrirSco();
  ASSERT_TRUE(score.scoreShown());
  EXPECT_EQ(barOf(true), "\r\n\r\n5\r\n\xC2\xA7");
}

TEST_F(ScoreDisplayTest, AnUpsideDownOrMirroredPageIsPaintedWithItsOrientation) {
  makeSong(straight(12));
  writeDescription("Song$z.sco", kFourBands, 3);
  score.OuvrirSco();
  ASSERT_TRUE(rig.view.scoreHalves[0]);
  EXPECT_EQ(rig.view.scoreHalves[0]->orientation, 3);
  EXPECT_DOUBLE_EQ(rig.view.scoreHalves[0]->top, 0.1);
}

TEST_F(ScoreDisplayTest, BadDescriptionsLeaveTheSongWithoutAScoreAndSaySo) {
  struct Case {
    const char* name;
    std::string text;
    int message;  // the message the box starts with; 0 none
  };
  const std::vector<Case> cases = {
      {"truncated", "\"Song\"\n1\n\"Song$z1.png\"\n0\n4\n1,1,\"1\",0,0.1,0,0\n", 459},
      {"absurd band count", "\"Song\"\n1\n\"Song$z1.png\"\n0\n2000000000\n", 459},
      {"missing page", "\"Song\"\n1\n\"Gone$z1.png\"\n0\n1\n1,1,\"1\",0,0.1,0,0\n", 445},
      {"page that is no picture", "\"Song\"\n1\n\"Song$z2.png\"\n0\n1\n1,1,\"1\",0,0.1,0,0\n", 460},
      {"no page", "\"Song\"\n0\n", 0},
  };
  rig.view.unreadablePictures.insert(folder.file("Song$z2.png"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    makeSong(straight(8));
    rig.view.boxes.clear();
    std::ofstream(folder.file("Song$z.sco")) << c.text;
    score.OuvrirSco();
    EXPECT_FALSE(score.scoreShown());
    EXPECT_FALSE(rig.view.isVisible("Picture4"));
    EXPECT_FALSE(rig.view.isVisible("cmdJpeg"));
    if (c.message == 0) {
      EXPECT_TRUE(rig.view.boxes.empty());
    } else {
      ASSERT_EQ(rig.view.boxes.size(), 1u);
      EXPECT_EQ(rig.view.boxes[0].text.rfind(rig.session.messages(c.message), 0), 0u) << rig.view.boxes[0].text;
    }
  }
  // The missing page is named as the message asks.
  makeSong(straight(8));
  rig.view.boxes.clear();
  std::ofstream(folder.file("Song$z.sco")) << cases[2].text;
  score.OuvrirSco();
  ASSERT_EQ(rig.view.boxes.size(), 1u);
  EXPECT_EQ(rig.view.boxes[0].text, rig.session.messages(445) + folder.file("Gone$z1.png") + rig.session.messages(446));
  EXPECT_EQ(rig.view.boxes[0].title, rig.session.messages(447));
}

TEST_F(ScoreDisplayTest, TheLearningViewPagesThroughTheBands) {
  makeSong(straight(16));
  writeDescription("Song$z.sco", {{1, "1", 0.1}, {1, "5", 0.3}, {1, "9", 0.5}, {1, "13", 0.7}, {1, "17%", 0.9}});
  rig.session.events.raise("mnuApprendre", app::ControlEvent::Click);
  EXPECT_EQ(rig.session.screen.screenState, app::screen::kPerformance) << "no score yet";
  EXPECT_EQ(rig.view.boxes.back().text, rig.session.messages(452));
  score.OuvrirSco();
  rig.view.answers.push_back(app::Answer::Yes);
  rig.session.events.raise("mnuApprendre", app::ControlEvent::Click);
  ASSERT_EQ(rig.session.screen.screenState, app::screen::kLearning);
  // As the position display leaves the view: bands 1 and 2, the upper
  // bar red, the upper half the next to paint, band 2 the current index.
  rig.session.scheduler().paintFromTop();
  rig.navigation.learningBand = 2;
  score.learningStep(true);         // forward: band 2 is read, band 3 painted above
  EXPECT_EQ(rig.navigation.learningBand, 3);
  EXPECT_TRUE(isRed(true));
  EXPECT_DOUBLE_EQ(halfTop(false), 0.5);
  score.learningStep(true);  // band 3 is read, band 4 painted below
  EXPECT_TRUE(isRed(false));
  EXPECT_DOUBLE_EQ(halfTop(true), 0.7);
  score.learningStep(false);  // back: two bands from band 1
  EXPECT_EQ(rig.navigation.learningBand, 1);
  EXPECT_DOUBLE_EQ(halfTop(false), 0.1);
  EXPECT_DOUBLE_EQ(halfTop(true), 0.3);
}

// A move of the position while the song stands still shows the band of the
// new position with the red bar, and the band after it below. When play
// then reaches the first measure of the band shown, nothing is turned over
// nor painted again; the next band turns the bars over as always. A start
// inside a band reaches the next band first, and that switch is a real one.
TEST_F(ScoreDisplayTest, AfterANavigationKeyPlayKeepsTheBandsItShowed) {
  const std::vector<Band>& bands = kSixBands;
  struct Case {
    const char* name;
    int fromPhrase;  // ordinal of the phrase the position stands at
    int key;         // released on the performance screen
    int listItem;    // the phrase list's item chosen (F9), else -1
    int start;       // the measure play starts at
    int boundary;    // the first band reached that turns the bars over
  };
  // Phrases start at measures 1, 3, 9 and 13.
  const Case cases[] = {
      {"F5 forward into a band", 1, 116, -1, 3, 5},
      {"back to the start of band 9", 4, 226, -1, 9, 13},
      {"F1 to the start of the song", 4, 112, -1, 1, 5},
      {"F9 and the phrase list", 1, 120, 2, 9, 13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    makeSong(straight(20), {3, 9, 13});
    rig.session.settings.scoreName.clear();
    writeDescription("Song$z.sco", bands);
    score.OuvrirSco();
    ASSERT_TRUE(score.scoreShown());
    control::navigation::goToPhrase(rig.session.song, c.fromPhrase);
    app::PointAJour(rig.session);

    rig.keyUp(c.key, 0, "");
    if (c.listItem >= 0) {
      ASSERT_EQ(rig.session.screen.screenState, app::screen::kPhraseList);
      rig.view.setListIndex("lstListe", c.listItem);
      rig.click("cmdOK");
    }
    ASSERT_EQ(rig.session.screen.screenState, app::screen::kPerformance);
    const double shownAbove = halfTop(false), shownBelow = halfTop(true);
    ASSERT_DOUBLE_EQ(shownAbove, bands[static_cast<std::size_t>((c.start - 1) / 4)].top);
    const std::size_t paints = rig.view.scorePaints.size();

    rig.space();
    ASSERT_TRUE(rig.session.screen.isPlaying);
    rig.advance(250);  // past the measure play starts at
    EXPECT_GT(rig.session.song.currentLine, measureLine(c.start));
    EXPECT_EQ(rig.view.scorePaints.size(), paints) << "the bands shown are not painted again";
    EXPECT_TRUE(isRed(false));
    EXPECT_DOUBLE_EQ(halfTop(false), shownAbove);
    EXPECT_DOUBLE_EQ(halfTop(true), shownBelow);

    rig.advance(500L * (c.boundary - c.start));  // into the band below
    EXPECT_GT(rig.session.song.currentLine, measureLine(c.boundary));
    EXPECT_TRUE(isRed(true)) << "the music entered the lower half";
    EXPECT_FALSE(isRed(false));
    EXPECT_DOUBLE_EQ(halfTop(true), shownBelow);
    EXPECT_DOUBLE_EQ(halfTop(false), bands[static_cast<std::size_t>((c.boundary - 1) / 4 + 1)].top)
        << "the half left behind takes the band after";
    rig.space();
    ASSERT_FALSE(rig.session.screen.isPlaying);
  }
}

// A stop inside a band goes back to the start of its phrase, which here is
// where the band begins: the band stays above with the red bar when play
// starts again, and the music enters the lower half at the next band.
TEST_F(ScoreDisplayTest, PlayStartedAgainAtTheFirstMeasureOfABandKeepsItAbove) {
  makeSong(straight(20), {3, 9, 13});
  writeDescription("Song$z.sco", kSixBands);
  score.OuvrirSco();
  ASSERT_TRUE(score.scoreShown());
  control::navigation::goToPhrase(rig.session.song, 3);
  app::PointAJour(rig.session);
  rig.space();
  rig.advance(1250);  // measure 11
  rig.space();
  ASSERT_FALSE(rig.session.screen.isPlaying);
  ASSERT_LT(rig.session.song.currentLine, measureLine(9));
  ASSERT_DOUBLE_EQ(halfTop(false), 0.4);

  rig.space();
  rig.advance(250);
  EXPECT_TRUE(isRed(false));
  EXPECT_DOUBLE_EQ(halfTop(false), 0.4);
  EXPECT_DOUBLE_EQ(halfTop(true), 0.55);
  rig.advance(2000);  // measure 13
  EXPECT_TRUE(isRed(true));
  EXPECT_DOUBLE_EQ(halfTop(true), 0.55);
  EXPECT_DOUBLE_EQ(halfTop(false), 0.7);
  rig.space();
}

// A stop inside the first phrase goes back to the start of the song: the
// score shows its first bands again, and played again it follows them as
// after the opening (here the song is one long phrase, as an imported score is).
TEST_F(ScoreDisplayTest, AStopInTheFirstPhraseShowsTheFirstBandsAndPlayAgainFollowsThem) {
  makeSong(straight(12));
  writeDescription("Song$z.sco", kFourBands);
  score.OuvrirSco();
  ASSERT_TRUE(score.scoreShown());
  rig.space();
  rig.advance(2750);  // measure 6: band 5 is played below
  ASSERT_TRUE(isRed(true));
  rig.space();
  ASSERT_FALSE(rig.session.screen.isPlaying);
  EXPECT_DOUBLE_EQ(halfTop(false), 0.1);
  EXPECT_DOUBLE_EQ(halfTop(true), 0.3);
  EXPECT_TRUE(isRed(false));

  rig.space();
  rig.advance(2750);
  EXPECT_TRUE(isRed(true)) << "band 5 is played in the lower half again";
  EXPECT_DOUBLE_EQ(halfTop(true), 0.3);
  EXPECT_DOUBLE_EQ(halfTop(false), 0.5);
  rig.space();
}

// The keyboards and the score share the upper part of the window.
class ScoreWithKeyboardsTest : public ScoreDisplayTest {
 protected:
  ScoreWithKeyboardsTest() {
    rig.session.app.twoSynthRouting = true;
    makeSong(straight(12));
    writeDescription("Song$z.sco", kFourBands);
  }
  void showKeyboards() {
    rig.click("mnuAfficherClaviers");
    ASSERT_TRUE(rig.session.shell.keyboards.keyboardsShown);
    rig.view.boxes.clear();
  }
  control::keyboard::KeyboardDisplay keyboards{rig.session};
};

enum class Opening { SongLoaded, Menu, InterpretationChosen };
struct OpeningCase {
  const char* name;
  Opening opening;
  bool scoreBefore;  // the score was shown when the keyboards came
};

class ScoreUnderKeyboardsTest : public ScoreWithKeyboardsTest,
                                public ::testing::WithParamInterface<OpeningCase> {};

TEST_P(ScoreUnderKeyboardsTest, TheScoreStaysClosedAndItsMenuOnlyBeeps) {
  const OpeningCase& c = GetParam();
  rig.session.settings.scoreName = "Song$z.sco";
  if (c.scoreBefore) {
    score.OuvrirSco();
    ASSERT_TRUE(rig.view.isVisible("Picture4"));
  }
  showKeyboards();
  ASSERT_FALSE(rig.view.isVisible("Picture4"));
  const int beeps = rig.view.beeps;
  switch (c.opening) {
    case Opening::SongLoaded: rig.session.loadHooks.OuvrirSco(rig.session); break;
    case Opening::Menu: rig.click("mnuOuvrirSco"); break;
    case Opening::InterpretationChosen:
      rig.session.loadHooks.requestScoreOpening(rig.session);
      rig.session.scheduler().hooks.openPendingScore();
      break;
  }
  EXPECT_EQ(rig.view.beeps - beeps, c.opening == Opening::Menu ? 1 : 0);
  EXPECT_TRUE(rig.view.boxes.empty());
  EXPECT_TRUE(rig.view.prompts.empty());
  EXPECT_FALSE(rig.view.isVisible("Picture4"));
  EXPECT_FALSE(rig.view.isVisible("lblMontreHaut"));
  EXPECT_TRUE(rig.view.isVisible(control::keyboard::kPicture));
  EXPECT_EQ(rig.session.settings.scoreName, "Song$z.sco") << "nothing is searched for";
}

INSTANTIATE_TEST_SUITE_P(Openings, ScoreUnderKeyboardsTest,
                         ::testing::Values(OpeningCase{"SongLoaded", Opening::SongLoaded, false},
                                           OpeningCase{"SongLoadedOverAScore", Opening::SongLoaded, true},
                                           OpeningCase{"Menu", Opening::Menu, false},
                                           OpeningCase{"MenuOverAScore", Opening::Menu, true},
                                           OpeningCase{"InterpretationChosen", Opening::InterpretationChosen, false}),
                         [](const ::testing::TestParamInfo<OpeningCase>& info) { return info.param.name; });

TEST_F(ScoreWithKeyboardsTest, LearningTheScoreRemovesTheKeyboardsFirst) {
  rig.session.settings.scoreName = "Song$z.sco";
  showKeyboards();
  rig.view.answers.push_back(app::Answer::Yes);
  rig.click("mnuApprendre");
  EXPECT_FALSE(rig.session.shell.keyboards.keyboardsBuilt);
  EXPECT_FALSE(rig.view.isVisible(control::keyboard::kPicture));
  EXPECT_FALSE(rig.view.isChecked("mnuAfficherClaviers"));
  ASSERT_TRUE(score.scoreShown()) << "switching the keyboards off opened the score";
  EXPECT_TRUE(rig.view.isVisible("Picture4"));
  ASSERT_EQ(rig.view.boxes.size(), 1u);
  EXPECT_EQ(rig.view.boxes[0].title, rig.session.messages(450));
  EXPECT_EQ(rig.session.screen.screenState, app::screen::kLearning);
}

TEST_F(ScoreWithKeyboardsTest, LearningWithoutADescriptionRemovesTheKeyboardsAndSaysThereIsNoScore) {
  std::filesystem::remove(folder.file("Song$z.sco"));
  showKeyboards();
  rig.click("mnuApprendre");
  EXPECT_FALSE(rig.session.shell.keyboards.keyboardsBuilt);
  EXPECT_FALSE(score.scoreShown());
  ASSERT_FALSE(rig.view.boxes.empty());
  EXPECT_EQ(rig.view.boxes.back().text, rig.session.messages(452));
  EXPECT_EQ(rig.session.screen.screenState, app::screen::kPerformance);
}

}  // namespace
}  // namespace lyravo
