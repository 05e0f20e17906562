// The measure-relative pedal store: marks kept as fractions of their
// measure survive a re-timing, and the song's own pedal lines fill it.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "adapt/PedalSongs.h"
#include "adapt/pedal/PedalItems.h"
#include "adapt/pedal/PedalPlacement.h"
#include "adapt/pedal/PedalStore.h"

namespace lyravo::test {
namespace {

namespace pedal = adapt::pedal;

// Every sustain movement of the marks: (nominal time from the body start, direction).
std::vector<std::pair<long, char>> sustainMoments(const song::Song& s) {
  std::vector<std::pair<long, char>> out;
  long now = 0;
  for (long i = pedal::bodyStart(s); i <= s.eventCount; ++i) {
    for (const auto& item : pedal::parseItems(s.at(i).extras().pedalMarks)) {
      if (item.letter == 'a') out.emplace_back(now + item.offset, item.direction);
    }
    now += pedal::nominalDelay(s.at(i));
  }
  return out;
}

std::vector<std::pair<float, std::string>> storeOf(const song::Song& s) {
  std::vector<std::pair<float, std::string>> out;
  for (long i = 1; i <= s.eventCount && !s.at(i).extras().pedalPercentKind.empty(); ++i) {
    out.emplace_back(s.at(i).extras().pedalPercent, s.at(i).extras().pedalPercentKind);
  }
  return out;
}

TEST(PedalStore, StoredAndPutBackEveryMarkIsAtItsMoment) {
  song::Song s = pedalSong(measures(3));
  pedal::BarStrokes b;
  b.strokesPerMeasure = 1;
  b.pedalTimeMs = 200;
  ASSERT_TRUE(pedal::AppliquerPedAuto(s, b));
  const auto before = sustainMoments(s);
  pedal::StockerDureePedFix(s);
  for (long i = 1; i <= s.eventCount; ++i) s.at(i).ifExtras([](auto& extras) { extras.pedalMarks.clear(); });
  pedal::RemettreDansDureePedFix(s, 200);
  EXPECT_EQ(sustainMoments(s), before);
}

TEST(PedalStore, MarksKeepTheirPlaceInTheMeasureWhenTheNotesGetLonger) {
  song::Song s = pedalSong(measures(2));
  s.at(6).editExtras().pedalMarks = "a;250";  // half-way through the second beat of measure 1
  s.at(15).editExtras().pedalMarks = "a/0";   // on the second beat of measure 2
  pedal::StockerDureePedFix(s);
  for (long i = 1; i <= s.eventCount; ++i) s.at(i).delay *= 2;  // every note twice as long
  pedal::RemettreDansDureePedFix(s, 200);
  EXPECT_EQ(s.at(6).extras().pedalMarks, "a;500");
  // On the second beat, which now comes 1000 ms after the bar; the mark
  // goes on the first line of that instant (the first beat's note-off).
  EXPECT_EQ(s.at(14).extras().pedalMarks, "a/0");
  EXPECT_EQ(s.at(15).extras().pedalMarks, "");
}

TEST(PedalStore, TheSongsPedalLinesFillTheStoreMeasureByMeasure) {
  // Bars 1 to 5 of 2000 ms; a press on bar 1, a press in the middle of
  // measure 2, a release and a press on bar 5.
  std::vector<PedalLine> lines;
  for (int m = 1; m <= 5; ++m) {
    addMeasure(lines, m);
    if (m == 1) lines.insert(lines.end() - 8, {"Ped", 1, 0});
    if (m == 2) lines.insert(lines.end() - 4, {"Ped", 1, 0});
    if (m == 5) {
      lines.insert(lines.end() - 8, {"Ped*", 1, 0});
      lines.insert(lines.end() - 8, {"Ped", 1, 0});
    }
  }
  song::Song s = pedalSong(lines);
  pedal::DureePedPourCentDepuisPPP(s);
  const auto store = storeOf(s);
  const std::vector<std::pair<float, std::string>> expected = {
      {111111.0F, "!"}, {0.0F, "a"},    // bar 1: measure 1, written 111111
      {2.0F, "!"},      {0.5F, "a"},    // half-way through measure 2
      {4.0F, "!"},      {-1.0F, "a"},   // a release on bar 5 ends measure 4,
      {1.0F, "a"},                      // and so does the press on bar 5
  };
  EXPECT_EQ(store, expected);
}

TEST(PedalStore, TwoPressesOfOnePedalAtOneMomentKeepTheFirst) {
  song::Song s = pedalSong({{"F1E", 0, 0, "1/1"}, {"Ped", 1, 0}, {"FA", 60, 0, "", 2}, {"Ped", 1, 300},
                            {"nFA", 60, 0, "", 2}, {"Ped*", 1, 100}});
  pedal::DureePedPourCentDepuisPPP(s);
  EXPECT_EQ(s.at(4).kind, "Ped");
  EXPECT_EQ(s.at(6).kind, "") << "the second press is emptied";
  EXPECT_EQ(s.at(6).delay, 300) << "its wait stays: nothing moves in time";
  EXPECT_EQ(s.at(8).kind, "Ped*");
}

TEST(PedalStore, AReleaseAndAPressTogetherBecomeALiftThePedalTimeEarlier) {
  // A re-pedalling written on beat 3 of measure 1, or on the bar line of
  // measure 2 (measures of 2000 ms), lifted at three pedal times.
  struct Case {
    int insertAt;  // where the release and the press go among the lines (10: just after bar 2)
    long at;       // their moment
    long pedalTimeMs;
  };
  for (const Case& c : {Case{5, 1000, 200}, Case{5, 1000, 450}, Case{10, 2000, 200}, Case{10, 2000, 450},
                        Case{10, 2000, 0}}) {
    std::vector<PedalLine> lines;
    addMeasure(lines, 1);
    addMeasure(lines, 2);
    lines.insert(lines.begin() + c.insertAt, {"Ped", 1, 0});
    lines.insert(lines.begin() + c.insertAt, {"Ped*", 1, 0});
    lines.insert(lines.begin() + 1, {"Ped", 1, 0});
    song::Song s = pedalSong(lines);
    pedal::DureePedPourCentDepuisPPP(s);
    pedal::RemettreDansDureePedFix(s, c.pedalTimeMs);
    const std::vector<std::pair<long, char>> expected = {{0, ';'}, {c.at - c.pedalTimeMs, '/'}, {c.at, ';'}};
    EXPECT_EQ(sustainMoments(s), expected) << "at " << c.at << ", pedal time " << c.pedalTimeMs;
  }
}

TEST(PedalStore, AnEntryOfAMeasureNoLineCarriesGoesWithThePreviousMeasure) {
  song::Song s = pedalSong(measures(2));
  s.at(1).editExtras().pedalPercentKind = "!";
  s.at(1).editExtras().pedalPercent = 2.0F;
  s.at(2).editExtras().pedalPercentKind = "!";
  s.at(2).editExtras().pedalPercent = 9.0F;  // no measure 9
  s.at(3).editExtras().pedalPercentKind = "a";
  s.at(3).editExtras().pedalPercent = 0.5F;
  pedal::RemettreDansDureePedFix(s, 0);
  EXPECT_EQ(s.at(16).extras().pedalMarks, "a;0") << "half-way through measure 2 (the first line of that instant)";
}

}  // namespace
}  // namespace lyravo::test
