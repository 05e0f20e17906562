// The organ's staff directives: which notes move to the other keyboard,
// and up to where.
#include <gtest/gtest.h>

#include "AdaptSongs.h"
#include "adapt/organ/StaffDirectives.h"
#include "support/SongInvariants.h"

namespace lyravo::test {
namespace {

using adapt::organ::AppliquerDecap;

std::vector<std::string> kinds(const song::Song& s) {
  std::vector<std::string> out;
  for (long i = 3; i <= s.eventCount; ++i) out.push_back(s.at(i).kind);
  return out;
}

// The staff 1 note and the lines before the first directive keep their kind. The suffixed FA+ and
// FM+ lines take the keyboard of the directive in force and lose the plus.
TEST(StaffDirectives, AStaffMovesToTheMelodyKeyboardFromItsDirectiveToTheNextOne) {
  song::Song s = songOf({{"FA", 60, 100, 2}, {"nFA", 60, 0, 2}, {"#2=FM", 0, 0, 0}, {"FA", 62, 100, 2},
                         {"nFA", 62, 0, 2}, {"FA", 64, 100, 1}, {"nFA", 64, 0, 1}, {"FA+", 65, 100, 2},
                         {"nFA+", 65, 0, 2}, {"#2=FA", 0, 0, 0}, {"FM+", 67, 100, 2}, {"nFM+", 67, 0, 2},
                         {"FA", 69, 100, 2}, {"nFA", 69, 0, 2}});
  AppliquerDecap(s, true);
  EXPECT_EQ(kinds(s), (std::vector<std::string>{"FA", "nFA", "#2=FM", "FM", "nFM", "FA", "nFA", "FM", "nFM",
                                                "#2=FA", "FA", "nFA", "FA", "nFA"}));
  EXPECT_EQ(notePairFault(s), "");
}

// FA 60 began before #2=FM, so its note-off stays nFA. FA 62 begins under that directive and
// becomes FM, and its note-off, after #2=FA, still follows it as nFM.
TEST(StaffDirectives, ANoteSoundingAcrossADirectiveEndsOnTheKeyboardItBeganOn) {
  song::Song s = songOf({{"FA", 60, 100, 2}, {"#2=FM", 0, 0, 0}, {"nFA", 60, 0, 2}, {"FA", 62, 100, 2},
                         {"#2=FA", 0, 0, 0}, {"nFA", 62, 0, 2}});
  AppliquerDecap(s, true);
  EXPECT_EQ(kinds(s), (std::vector<std::string>{"FA", "#2=FM", "nFA", "FM", "#2=FA", "nFM"}));
  EXPECT_EQ(notePairFault(s), "");
}

TEST(StaffDirectives, InPerStaffRoutingAnArrowGivesAStaffsNotesToAnotherStaff) {
  song::Song s = songOf({{"FA", 60, 100, 2}, {"#2-> 5", 0, 0, 0}, {"FA", 62, 100, 2}, {"FA", 63, 100, 3},
                         {"#3-> 3", 0, 0, 0}, {"FA", 64, 100, 2}});
  AppliquerDecap(s, false);
  EXPECT_EQ(s.at(3).staff, 2);
  EXPECT_EQ(s.at(5).staff, 5);
  EXPECT_EQ(s.at(6).staff, 3);
  EXPECT_EQ(s.at(8).staff, 2);  // the range ends at the next arrow, whatever its staff
  EXPECT_EQ(s.at(3).kind, "FA");
}

}  // namespace
}  // namespace lyravo::test
