// The pseudo-pedal: each accompaniment note-off moves to the next stroke of
// its key or the next sustain release, and no line changes its time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adapt/PedalSongs.h"
#include "adapt/pedal/PedalPlacement.h"
#include "adapt/pedal/PseudoPedal.h"

namespace lyravo::test {
namespace {

namespace pedal = adapt::pedal;

// Each line as "kind note @time".
std::vector<std::string> timeline(const song::Song& s) {
  // Times are summed from the line after bodyStart, using each line's delay, so each entry gives
  // the moment the line begins; a line's own wait only moves the lines after it.
  std::vector<std::string> out;
  long now = 0;
  for (long i = pedal::bodyStart(s) + 1; i <= s.eventCount; ++i) {
    out.push_back(std::string(s.at(i).kind) + " " + std::to_string(s.at(i).note) + " @" + std::to_string(now));
    now += s.at(i).delay;
  }
  return out;
}

struct Case {
  const char* name;
  std::vector<PedalLine> lines;
  std::vector<std::string> expected;
};

class PseudoPedalTest : public ::testing::TestWithParam<Case> {};

// The new place of a note-off is checked through times alone. In the first case the nFA 60 at 500
// goes to 1500, just before the Ped* there, while Ped* stays at 1500 and FA 62 stays at 1700.
TEST_P(PseudoPedalTest, NoteOffsMoveToTheirTargetAndEveryOtherLineKeepsItsTime) {
  const Case& c = GetParam();
  song::Song s = pedalSong(c.lines);
  pedal::DecalerNoffPseudoPed(s);
  EXPECT_EQ(timeline(s), c.expected) << c.name;
  // A second time moves nothing more.
  pedal::DecalerNoffPseudoPed(s);
  EXPECT_EQ(timeline(s), c.expected) << c.name << ", applied twice";
}

// In the third case the velocity-0 FA 60 at 500 is passed over, so the nFA 60 waits for the Ped*
// at 600 instead.
INSTANTIATE_TEST_SUITE_P(
    Cases, PseudoPedalTest,
    ::testing::Values(
        Case{"held to the sustain release",
             {{"Ped", 1, 0}, {"FA", 60, 500}, {"nFA", 60, 1000}, {"Ped*", 1, 200}, {"FA", 62, 0}},
             {"Ped 1 @0", "FA 60 @0", "nFA 60 @1500", "Ped* 1 @1500", "FA 62 @1700"}},
        Case{"held to the next stroke of the key",
             {{"FA", 60, 300}, {"nFA", 60, 200}, {"FA", 64, 300}, {"FA", 60, 400}, {"nFA", 60, 0}, {"nFA", 64, 0},
              {"FM", 72, 0}},
             {"FA 60 @0", "FA 64 @500", "nFA 60 @800", "FA 60 @800", "nFA 60 @1200", "nFA 64 @1200", "FM 72 @1200"}},
        Case{"a note-on of velocity 0 is no stroke",
             {{"FA", 60, 300}, {"nFA", 60, 200}, {"FA", 60, 0, "", 1, 0}, {"FA", 62, 100}, {"Ped*", 1, 0},
              {"FM", 72, 0}},
             {"FA 60 @0", "FA 60 @500", "FA 62 @500", "nFA 60 @600", "Ped* 1 @600", "FM 72 @600"}}));

}  // namespace
}  // namespace lyravo::test
