// The automatic sustain pedal on small songs: strokes at the bar lines with
// their lifts, the pedal time, the strokes of a measure, silences, the pedal
// held throughout and the actions built from the marks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adapt/PedalSongs.h"
#include "adapt/pedal/PedalItems.h"
#include "adapt/pedal/PedalPlacement.h"
#include "song/SongTable.h"

namespace lyravo::test {
namespace {

namespace pedal = adapt::pedal;

pedal::BarStrokes strokes(long perMeasure, long pedalTimeMs) {
  pedal::BarStrokes b;
  b.strokesPerMeasure = perMeasure;
  b.pedalTimeMs = pedalTimeMs;
  return b;
}

// Three measures of four 500 ms notes: bars on lines 3, 12 and 21, the last
// note of each measure on lines 10, 19 and 28.
struct BarCase {
  long pedalTimeMs;
  long liftLine;           // where the lift before bar 2 goes
  std::string liftMark;    // and what it is
  long actionLine;         // where the lift and the press of bar 2 are sent from
  std::string actions;     // (line numbers before the start line is put in)
};

class BarStrokesTest : public ::testing::TestWithParam<BarCase> {};

TEST_P(BarStrokesTest, EachBarLiftsThePedalTheLiftTimeBeforeAndPressesOnTheBar) {
  const BarCase c = GetParam();
  song::Song s = pedalSong(measures(3));
  ASSERT_EQ(barLines(s), (std::vector<long>{3, 12, 21}));
  ASSERT_TRUE(pedal::AppliquerPedAuto(s, strokes(1, c.pedalTimeMs)));
  EXPECT_EQ(s.at(3).extras().pedalMarks, "a;1");
  EXPECT_EQ(s.at(12).extras().pedalMarks, "a;0");
  EXPECT_EQ(s.at(21).extras().pedalMarks, "a;0");
  EXPECT_EQ(s.at(c.liftLine).extras().pedalMarks, c.liftMark);
  EXPECT_EQ(s.at(c.liftLine + 9).extras().pedalMarks, c.liftMark) << "the next bar is lifted the same way";
  EXPECT_EQ(s.at(28).extras().pedalMarks, "a/500") << "the pedal comes up at the end of the last note";

  pedal::AjusterDureePed(s, c.pedalTimeMs);
  const long shift = c.pedalTimeMs > 0 ? 1 : 0;  // the start line put in for the first press
  if (shift == 1) {
    EXPECT_TRUE(s.at(3).pedalLeadIn);
    EXPECT_EQ(s.at(3).delay, c.pedalTimeMs);
    EXPECT_EQ(s.at(3).extras().pedalAction, "a;1") << "pressed exactly the pedal time before the first bar's mark";
  }
  EXPECT_EQ(s.at(c.actionLine + shift).extras().pedalAction, c.actions);
}

INSTANTIATE_TEST_SUITE_P(PedalTimes, BarStrokesTest,
                         ::testing::Values(
                             // 200 ms: the walk back from bar 2 covers 200 ms on the 500 ms note of
                             // line 10, 300 ms after it starts; advanced by 200, the lift is at 100
                             // and the bar's press at 300 of that note.
                             BarCase{200, 10, "a/300", 10, "a/100a;300"},
                             // An electronic piano: lift on the line just before the bar, at its end
                             // (the note-off, delay 0), together with the press; both are sent
                             // from the bar's first note, whose wait is the one timed then.
                             BarCase{0, 11, "a/0", 13, "a/0a;0"}));

TEST(BarStrokes, AMeasureGetsFewerStrokesWhenThePedalCouldNotStayDownASecond) {
  struct Case {
    long length, asked, pedalTime, expected;
  } cases[] = {
      {2000, 4, 200, 1},  // 1200 ms per stroke needed: one fits
      {4000, 2, 200, 2},  // two strokes of 2000 ms
      {4000, 4, 200, 3},  // 4000 / 1200
      {1000, 3, 200, 1},  // shorter than one stroke: still one
      {2000, 1, 0, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pedal::strokesInMeasure(c.length, c.asked, c.pedalTime), c.expected)
        << c.length << " ms, " << c.asked << " asked, T=" << c.pedalTime;
  }
}

TEST(BarStrokes, TwoStrokesInALongMeasureSplitItEvenly) {
  // Measures of 4000 ms (four 1000 ms notes); the second stroke comes on the
  // third note, 2000 ms after the bar, lifted 200 ms before on the second.
  song::Song s = pedalSong(measures(2, 4, 1000));
  ASSERT_TRUE(pedal::AppliquerPedAuto(s, strokes(2, 200)));
  EXPECT_EQ(s.at(8).extras().pedalMarks, "a;0") << "third note of measure 1";
  EXPECT_EQ(s.at(6).extras().pedalMarks, "a/800") << "lift on the second note, 200 ms before its end";
  EXPECT_EQ(s.at(12).extras().pedalMarks, "a;0") << "bar 2";
  EXPECT_EQ(s.at(17).extras().pedalMarks, "a;0") << "third note of measure 2";
}

// One measure of accompaniment with a gap of `silenceMs` between two notes.
song::Song songWithSilence(long silenceMs) {
  return pedalSong({{"F1E", 0, 0, "1/1"},
                    {"FA", 60, 800, "", 2},
                    {"nFA", 60, silenceMs, "", 2},
                    {"FA", 62, 400, "", 2},
                    {"nFA", 62, 0, "", 2},
                    {"FA", 64, 400, "", 2},
                    {"nFA", 64, 0, "", 2}});
}

TEST(BarStrokes, ASilenceLongerThan480MsLiftsThePedalUntilTheNextNote) {
  struct Case {
    long silence;
    std::string atSilence, atResume;
  } cases[] = {{600, "a/0", "a;0"}, {480, "", ""}};
  for (const Case& c : cases) {
    song::Song s = songWithSilence(c.silence);
    ASSERT_TRUE(pedal::AppliquerPedAuto(s, strokes(1, 200)));
    EXPECT_EQ(s.at(5).extras().pedalMarks, c.atSilence) << c.silence << " ms";
    EXPECT_EQ(s.at(6).extras().pedalMarks, c.atResume) << c.silence << " ms";
  }
}

TEST(BarStrokes, MarksPlacedByHandStayWhereTheyDoNotContradict) {
  song::Song s = pedalSong(measures(2));
  s.at(7).editExtras().pedalMarks = "c;0";  // a soft pedal written by the musician
  ASSERT_TRUE(pedal::AppliquerPedAuto(s, strokes(1, 200)));
  EXPECT_EQ(s.at(7).extras().pedalMarks, "c;0");
}

TEST(BarStrokes, ASongWithoutBarLinesKeepsItsPedal) {
  song::Song s = pedalSong({{"FA", 60, 500, "", 2}, {"nFA", 60, 0, "", 2}, {"FA", 62, 500, "", 2}});
  s.at(3).editExtras().pedalMarks = "a;0";
  EXPECT_FALSE(pedal::AppliquerPedAuto(s, strokes(1, 200)));
  EXPECT_EQ(s.at(3).extras().pedalMarks, "a;0") << "no protection prefix left behind";
}

TEST(HeldPedal, PressedAtTheFirstSoundAndReleasedAtTheEndOfTheLast) {
  song::Song s = pedalSong({{"FS", 0, 0}, {"FA", 60, 500, "", 2}, {"nFA", 60, 0, "", 2}, {"FA", 62, 700, "", 2},
                            {"nFA", 62, 0, "", 2}});
  ASSERT_TRUE(pedal::ToutPedale(s));
  EXPECT_EQ(s.at(4).extras().pedalMarks, "a;1");
  EXPECT_EQ(s.at(6).extras().pedalMarks, "a/700");
  EXPECT_TRUE(s.songHasPedalMarks);

  song::Song silent = pedalSong({{"FS", 0, 0}, {"F.Iinfo", 0, 0}});
  EXPECT_FALSE(pedal::ToutPedale(silent));
  EXPECT_FALSE(pedal::anyPedalMark(silent));
}

TEST(HeldPedal, ReplacesPedallingWhoseStartLineIsAlreadyInFrontOfTheSong) {
  // A press on the first bar, 200 ms early: the rebuild puts a start line
  // in front of the song. Held throughout then presses once and releases once.
  song::Song s = pedalSong(measures(2));
  s.at(4).editExtras().pedalMarks = "a;0";
  pedal::AjusterDureePed(s, 200);
  ASSERT_TRUE(s.at(3).pedalLeadIn);
  ASSERT_TRUE(pedal::ToutPedale(s));
  pedal::AjusterDureePed(s, 200);
  std::string actions;
  for (long i = 1; i <= s.eventCount; ++i) actions += s.at(i).extras().pedalAction;
  EXPECT_EQ(actions, "a;1a/300");
  EXPECT_EQ(s.at(3).extras().pedalAction, "a;1") << "the press on the start line, 200 ms before the first note";
}

TEST(PedalActions, EveryActionComesTheAdvanceBeforeItsMark) {
  song::Song s = pedalSong(measures(2));
  s.at(4).editExtras().pedalMarks = "a;450";   // inside the first note's 500 ms
  s.at(8).editExtras().pedalMarks = "a/100";   // 100 ms into the third note
  pedal::AjusterDureePed(s, 200);
  EXPECT_EQ(s.at(4).extras().pedalAction, "a;250");
  EXPECT_EQ(s.at(6).extras().pedalAction, "a/400") << "200 ms before the third note's 100 ms: 400 ms into the second";
  EXPECT_EQ(s.eventCount, 20) << "nothing falls before the first event: no line put in";
}

TEST(PedalActions, APressBeforeTheFirstEventGoesOnOneStartLineHoweverOftenItIsRebuilt) {
  song::Song s = pedalSong(measures(1));
  s.at(4).editExtras().pedalMarks = "a;50";
  const long lines = s.eventCount;
  for (int rebuild = 0; rebuild < 3; ++rebuild) pedal::AjusterDureePed(s, 200);
  EXPECT_EQ(s.eventCount, lines + 1);
  EXPECT_TRUE(s.at(3).pedalLeadIn);
  EXPECT_EQ(s.at(3).delay, 200);
  EXPECT_EQ(s.at(3).extras().pedalAction, "a;50") << "50 ms into the start line: 200 ms before the mark";
  EXPECT_EQ(s.at(5).extras().pedalMarks, "a;50") << "the mark itself moved down with its line";
  pedal::AjusterDureePed(s, 0);
  EXPECT_EQ(s.eventCount, lines) << "without advance the start line goes";
  EXPECT_EQ(s.at(4).extras().pedalAction, "a;50");
}

// A start line that lines moved away from its place (in front of the
// body, deep inside it) is taken out and one start line, in its place,
// carries the press: rebuilds never leave two.
TEST(PedalActions, AStrayStartLineIsTakenOutWhereverItLies) {
  for (const long strayAt : {1L, 10L}) {
    SCOPED_TRACE("stray start line on line " + std::to_string(strayAt));
    song::Song s = pedalSong(measures(2));
    s.at(4).editExtras().pedalMarks = "a;50";
    s.at(12).editExtras().pedalMarks = "a/100";
    const long lines = s.eventCount;
    pedal::AjusterDureePed(s, 200);
    ASSERT_TRUE(s.at(3).pedalLeadIn);
    song::moveEvent(s, 3, strayAt);
    pedal::AjusterDureePed(s, 200);
    long startLines = 0;
    for (long i = 1; i <= s.eventCount; ++i) startLines += s.at(i).pedalLeadIn ? 1 : 0;
    EXPECT_EQ(startLines, 1);
    EXPECT_EQ(s.eventCount, lines + 1);
    ASSERT_TRUE(s.at(3).pedalLeadIn);
    EXPECT_EQ(s.at(3).extras().pedalAction, "a;50");
    EXPECT_EQ(s.at(5).extras().pedalMarks, "a;50");
    EXPECT_EQ(s.at(13).extras().pedalMarks, "a/100");
    EXPECT_EQ(s.at(11).extras().pedalAction, "a/400") << "200 ms before its mark, in the wait of the line before";
  }
}

// The start line moves every later line one down and back: the sub-event
// lists must go on naming the same lines, by one each time, whatever the
// store holds (a filled store stays with its places, an empty one is left
// as it is).
TEST(PedalActions, TheStartLineKeepsSubEventListsOnTheirLines) {
  for (const bool filledStore : {false, true}) {
    SCOPED_TRACE(filledStore ? "filled store" : "empty store");
    song::Song s = pedalSong(measures(1));
    s.at(4).editExtras().pedalMarks = "a;50";
    s.at(5).editExtras().subEventLines = "6;8;";
    if (filledStore) {
      s.at(7).editExtras().pedalPercent = 0.5F;
      s.at(7).editExtras().pedalPercentKind = "a";
    }
    const long lines = s.eventCount;
    pedal::AjusterDureePed(s, 200);
    ASSERT_EQ(s.eventCount, lines + 1);
    ASSERT_TRUE(s.at(3).pedalLeadIn);
    EXPECT_EQ(s.at(6).extras().subEventLines, "7;9;") << "the lines listed moved down by one, and no more";
    EXPECT_EQ(s.at(7).extras().pedalPercentKind, filledStore ? "a" : "") << "the store's entry stays at its place";
    pedal::AjusterDureePed(s, 0);
    ASSERT_EQ(s.eventCount, lines);
    EXPECT_EQ(s.at(5).extras().subEventLines, "6;8;") << "back where they were once the start line goes";
    EXPECT_EQ(s.at(7).extras().pedalPercentKind, filledStore ? "a" : "");
  }
}

TEST(PedalActions, AMarkPastItsLinesWaitIsActedOnTheLineItFallsIn) {
  song::Song s = pedalSong(measures(1));
  s.at(4).editExtras().pedalMarks = "a;800";  // the first note lasts 500: 300 into the second
  pedal::AjusterDureePed(s, 0);
  EXPECT_EQ(s.at(4).extras().pedalAction, "");
  EXPECT_EQ(s.at(6).extras().pedalAction, "a;300");
}

TEST(PedalActions, ActualTimeAtAnotherTempo) {
  song::Song s = pedalSong(measures(1));
  for (long i = 1; i <= s.eventCount; ++i) s.at(i).delayMs = s.at(i).delay * 2;  // tempo 60
  s.at(6).editExtras().pedalMarks = "a;250";  // half-way through the second note: 500 actual ms
  pedal::AjusterDureePed(s, 200);
  EXPECT_EQ(s.at(6).extras().pedalAction, "a;300") << "the pedal's own time does not stretch with the tempo";
}

TEST(ImportedSong, PedalLinesBecomeActionsWithoutAdvance) {
  song::Song s = pedalSong({{"Ped", 1, 0, "", 1, 127}, {"FA", 60, 500}, {"Ped*", 1, 0}, {"Ped", 3, 0}, {"Ped*", 2, 0}});
  s.songSource = song::SongSource::Imported;
  pedal::PedSustainMid(s);
  EXPECT_EQ(s.at(3).extras().pedalAction, "a;0");
  EXPECT_EQ(s.at(5).extras().pedalAction, "a/0");
  EXPECT_EQ(s.at(6).extras().pedalAction, "c;0");
  EXPECT_EQ(s.at(7).extras().pedalAction, "b/0");
  EXPECT_FALSE(pedal::AppliquerPedAuto(s, strokes(0, 200))) << "nothing asked, nothing placed";
}

TEST(PedalItems, ItemsAreReadFromTheirLettersWhateverSurroundsThem) {
  const auto items = pedal::parseItems("Ma/120a;0+c;15");
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].letter, 'a');
  EXPECT_EQ(items[0].direction, '/');
  EXPECT_EQ(items[0].offset, 120);
  EXPECT_EQ(items[1].offset, 0);
  EXPECT_EQ(items[2].letter, 'c');
  EXPECT_EQ(items[2].offset, 15);
  std::string actions = "a/100a;300";
  pedal::mergeAction(actions, 'c', ';', 200);
  EXPECT_EQ(actions, "a/100c;200a;300");
}

}  // namespace
}  // namespace lyravo::test
