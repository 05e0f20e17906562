// From the raw table to the working table: play order, measure numbers,
// repairs, the section index and line insertion.
#include <gtest/gtest.h>

#include <limits>

#include "song/Expand.h"
#include "song/SongReader.h"
#include "song/SongTable.h"
#include "song/SongTestSupport.h"

namespace {

using namespace lyravo;
using lyravo::test::songFixture;

song::Song expanded(const std::string& fixture) {
  song::Song s;
  const auto r = song::readSongFile(songFixture(fixture), s);
  EXPECT_TRUE(r.ok()) << fixture << ": " << r.reason;
  song::Developper(s);
  return s;
}

std::vector<std::string> kinds(const song::Song& s) {
  std::vector<std::string> out;
  for (long i = 1; i <= s.eventCount; ++i) out.push_back(s.at(i).kind);
  return out;
}

std::vector<std::string> labels(const song::Song& s) {
  std::vector<std::string> out;
  for (long i = 1; i <= s.eventCount; ++i) {
    if (song::isMeasureStart(s.at(i).kind)) out.push_back(s.at(i).extras().measureLabel);
  }
  return out;
}

// A song from kind/delay pairs, for the operations that need no file.
song::Song table(std::initializer_list<std::pair<const char*, long>> lines) {
  song::Song s;
  song::resetEvents(s, 0, 0);
  for (const auto& [kind, delay] : lines) {
    s.events.emplace_back();
    s.events.back().kind = kind;
    s.events.back().delay = delay;
  }
  s.eventCount = static_cast<long>(lines.size());
  return s;
}

TEST(Developper, PlaysTheSectionsInPlayOrderWithTheRepeatWrittenOut) {
  song::Song s = expanded("play_order_1213.q@n");
  // preamble | section 1 | section 2 | section 1 again | section 3
  const std::vector<std::string> expected = {
      "FArm", "FR", "FM",                 //
      "FR", "F1E", "FM", "nFM",           //
      "FR", "F1E", "FM", "nFM",           //
      "FR", "F1E", "FM", "nFM",           //
      "FR", "F1E", "FM", "nFM"};
  EXPECT_EQ(kinds(s), expected);
  EXPECT_EQ(s.at(6).note, 60);
  EXPECT_EQ(s.at(10).note, 62);
  EXPECT_EQ(s.at(14).note, 60);
  EXPECT_EQ(s.at(18).note, 64);
  // The count runs through the repeat; the score's numbers follow the "/".
  EXPECT_EQ(labels(s), (std::vector<std::string>{"1/11", "2/12", "3/11", "4/13"}));
  EXPECT_FALSE(s.measuresAbsent);
  // Phrase ordinals in table order, and one section per marker.
  ASSERT_EQ(s.sectionCount, 5);
  for (int k = 1; k <= 5; ++k) {
    EXPECT_EQ(s.at(s.sectionStart[static_cast<std::size_t>(k)]).velocity, k - 1);
    EXPECT_EQ(s.sectionOrdinal[static_cast<std::size_t>(k)], k - 1);
  }
  EXPECT_EQ(s.sectionStart[2], 4);
  for (long i = 1; i <= s.eventCount; ++i) EXPECT_EQ(s.at(i).redirect, i);
}

TEST(Developper, AnEntryWhoseSectionNeverOccursCopiesFromTheStart) {
  song::Song s;
  ASSERT_TRUE(song::readSongFile(songFixture("play_order_1213.q@n"), s).ok());
  s.playOrder = {0, 1, 9};
  s.playOrderLabel = {"", "", ""};
  s.playOrderCount = 2;
  song::Developper(s);
  EXPECT_EQ(s.playOrderRawStart[2], 0);
  // Preamble and section 1, then the missing section: from raw line 1, and
  // as the highest number of the play order, to the end of the raw table.
  ASSERT_EQ(s.eventCount, 3 + 4 + 15);
  EXPECT_EQ(s.at(8).kind, "FArm");
  EXPECT_EQ(s.at(22).kind, "nFM");
}

TEST(Developper, NumbersMeasuresOfFilesWithoutNumbers) {
  for (const char* fixture : {"no_measure_block.q@n", "zero_measure_block.q@n"}) {
    song::Song s = expanded(fixture);
    EXPECT_EQ(labels(s), (std::vector<std::string>{"1/1", "2/2"})) << fixture;
    EXPECT_FALSE(s.measuresAbsent) << fixture;
  }
}

TEST(Developper, InsertsAMeasureStartBeforeAnAccompanimentThatHasNone) {
  song::Song s = expanded("fa_before_measure.q@n");
  ASSERT_EQ(s.rawLineCount, 9);
  EXPECT_EQ(s.raw[4].kind, "F1E");
  EXPECT_EQ(s.raw[5].kind, "FA");
  EXPECT_EQ(kinds(s), (std::vector<std::string>{"FArm", "FR", "FR", "F1E", "FA", "nFA", "F1E", "FA", "nFA"}));
  EXPECT_EQ(labels(s), (std::vector<std::string>{"1/1", "2/2"}));
  EXPECT_EQ(s.at(4).staff, 1) << "staff 0 of the inserted line becomes 1";
}

TEST(Developper, AMeasureWithoutScoreNumberIsMarkedWithAQuestionMark) {
  song::Song s = table({{"FR", 0}, {"FR", 0}, {"F1E", 0}, {"FM", 500}, {"F1E?", 0}, {"FM", 500}});
  s.raw.assign(1, song::RawLine{});
  for (long i = 1; i <= s.eventCount; ++i) {
    song::RawLine r;
    r.kind = s.at(i).kind;
    r.delay = s.at(i).delay;
    s.raw.push_back(r);
  }
  s.rawLineCount = s.eventCount;
  s.raw[3].measureNumber = "7";
  s.playOrder = {0, 1};
  s.playOrderLabel = {"", ""};
  s.playOrderCount = 1;
  song::Developper(s);
  EXPECT_EQ(labels(s), (std::vector<std::string>{"1/7", "2/?"}));
}

TEST(EmptyMeasureRepair, GivesTheEmptyMeasureTheAverageLengthFromTheMeasureBefore) {
  song::Song s = expanded("empty_measure.q@n");
  ASSERT_EQ(s.eventCount, 15);
  ASSERT_EQ(s.at(12).kind, "F1E");
  ASSERT_EQ(s.at(13).kind, "F1E");
  EXPECT_EQ(song::repairEmptyMeasures(s), 1);
  ASSERT_EQ(s.eventCount, 16);
  // Four measure starts share 6000 ms: the empty measure gets 1500 ms, taken
  // from the 2000 ms note of the measure before it.
  EXPECT_EQ(s.at(10).delay, 500);
  EXPECT_EQ(s.at(13).kind, "");
  EXPECT_EQ(s.at(13).delay, 1500);
  EXPECT_EQ(s.at(14).kind, "F1E");
  EXPECT_EQ(s.at(14).extras().measureLabel, "4/4");
  long total = 0;
  for (long i = 1; i <= s.eventCount; ++i) total += s.at(i).kind == "FMes" ? 0 : s.at(i).delay;
  EXPECT_EQ(total, 6000) << "the repair moves time, it adds none";
  EXPECT_EQ(song::repairEmptyMeasures(s), 0) << "nothing left to repair";
}

std::vector<long> delays(const song::Song& s) {
  std::vector<long> out;
  for (long i = 1; i <= s.eventCount; ++i) out.push_back(s.at(i).delay);
  return out;
}

TEST(EmptyMeasureRepair, EachStretchBetweenTimeSignaturesHasItsOwnAverage) {
  // Two stretches between time signatures: measures of 3000 ms, then
  // measures of 1000 ms after the signature, the first of them empty. The
  // empty measure gets the average of its own stretch (2000 ms over three
  // measure starts), taken from the last note before it, in the stretch
  // before.
  song::Song s = table({{"F1E", 0}, {"FA", 3000}, {"F1E", 0}, {"FA", 3000}, {"FMes", 4}, {"F1E", 0}, {"F1E", 0},
                        {"FA", 1000}, {"F1E", 0}, {"FA", 1000}});
  for (long i = 1; i <= s.eventCount; ++i) s.at(i).redirect = i;
  s.at(2).editExtras().latencyLink = 9;
  EXPECT_EQ(song::repairEmptyMeasures(s), 1);
  EXPECT_EQ(kinds(s), (std::vector<std::string>{"F1E", "FA", "F1E", "FA", "FMes", "F1E", "", "F1E", "FA", "F1E", "FA"}));
  EXPECT_EQ(delays(s), (std::vector<long>{0, 3000, 0, 2333, 4, 0, 667, 0, 1000, 0, 1000}));
  for (long i = 1; i <= s.eventCount; ++i) EXPECT_EQ(s.at(i).redirect, i);
  EXPECT_EQ(s.at(2).extras().latencyLink, 10) << "a link grows with every line inserted";
}

TEST(PlayOrder, AnEntryAtTheLimitsOfItsNumberNeverOverflows) {
  // Entries the reader refuses, met by a table built in memory: the walk
  // must still end, copying from the start as for any unknown section.
  song::Song s = table({{"FR", 0}, {"FR", 0}, {"FM", 500}});
  s.raw.assign(1, song::RawLine{});
  for (long i = 1; i <= s.eventCount; ++i) {
    song::RawLine r;
    r.kind = s.at(i).kind;
    r.delay = s.at(i).delay;
    s.raw.push_back(r);
  }
  s.rawLineCount = s.eventCount;
  s.playOrder = {0, std::numeric_limits<int>::max(), std::numeric_limits<int>::min(), 1};
  s.playOrderLabel = {"", "", "", ""};
  s.playOrderCount = 3;
  EXPECT_TRUE(song::Developper(s));
  EXPECT_GT(s.eventCount, 0);
}

TEST(SectionIndex, EdgeCases) {
  song::Song none = table({{"FM", 500}, {"nFM", 0}});
  song::CalculerTableauFR(none);
  EXPECT_EQ(none.sectionCount, 0);
  EXPECT_EQ(none.sectionStartOr0(2), 0);

  song::Song adjacent = table({{"FR", 0}, {"FS", 0}, {"fs", 0}, {"FM", 500}});
  song::CalculerTableauFR(adjacent);
  ASSERT_EQ(adjacent.sectionCount, 3);
  EXPECT_EQ(adjacent.sectionStart[1], 1);
  EXPECT_EQ(adjacent.sectionStart[2], 2);
  EXPECT_EQ(adjacent.sectionStart[3], 3);
  EXPECT_EQ(adjacent.sectionOrdinal[1], 0);
  EXPECT_EQ(adjacent.sectionOrdinal[2], 0);
}

TEST(SectionIndex, TheMeasureHoldingAPhraseMarkerBelongsToTheNewPhrase) {
  // The marker comes after the measure start in the same chord.
  song::Song s = table({{"FR", 0}, {"FR", 0}, {"F1E", 0}, {"FM", 500}, {"F1E", 0}, {"FR", 0}, {"FM", 500}, {"F1E", 0},
                        {"FM", 500}});
  s.at(3).editExtras().measureLabel = "1/1";
  s.at(5).editExtras().measureLabel = "2/2";
  s.at(8).editExtras().measureLabel = "3/3";
  song::CalculerTableauFR(s);
  EXPECT_EQ(s.at(3).extras().phraseOfLine, 1);
  EXPECT_EQ(s.at(5).extras().phraseOfLine, 2);
  EXPECT_EQ(s.at(8).extras().phraseOfLine, 2);
}

// Per-staff routing: a staff's slot is its place in the staff list. A staff
// the song lacks gets no slot, so its notes reach no synthesizer rather
// than the one of the staff that happens to hold that place.
TEST(SlotOfStaff, IsThePlaceInTheStaffListAndNoneForAStaffTheSongLacks) {
  song::Song s;
  s.staffList = {0, 2, 5, 101, 102};
  s.staffCount = 2;
  struct Case {
    long staff, slot;
  } cases[] = {
      {2, 1}, {5, 2}, {101, 3}, {102, 4}, {1, song::kNoSlot}, {3, song::kNoSlot}, {0, song::kNoSlot}, {-5, song::kNoSlot},
  };
  for (const auto& c : cases) EXPECT_EQ(song::slotOfStaff(s, c.staff), c.slot) << "staff " << c.staff;
}

TEST(InsertEvent, MovesTheLinesDownAndKeepsTheLinksPointingAtTheirLines) {
  song::Song s = table({{"FM", 500}, {"FA", 250}, {"nFM", 0}});
  for (long i = 1; i <= 3; ++i) s.at(i).redirect = i;
  s.at(1).editExtras().latencyLink = 3;
  s.at(2).editExtras().pedalAction = "a;1";
  song::insertEvent(s, 2);
  ASSERT_EQ(s.eventCount, 4);
  EXPECT_EQ(kinds(s), (std::vector<std::string>{"FM", "", "FA", "nFM"}));
  EXPECT_EQ(s.at(2).extras().pedalAction, "");
  EXPECT_EQ(s.at(2).delay, 0);
  EXPECT_EQ(s.at(3).extras().pedalAction, "a;1");
  EXPECT_EQ(s.at(1).extras().latencyLink, 4);
  for (long i = 1; i <= 4; ++i) EXPECT_EQ(s.at(i).redirect, i);
  song::insertEvent(s, 0);
  song::insertEvent(s, 9);
  EXPECT_EQ(s.eventCount, 4) << "outside the table nothing is inserted";
}

// Wherever the line goes in (before every line, inside, after the last),
// with a spare slot after the table or without, each sub-event list still
// names the lines it named and each place keeps its redirect.
TEST(InsertEvent, SubEventListsFollowTheirLinesWhereverTheNewLineGoes) {
  for (const bool spareSlot : {false, true}) {
    for (long p = 1; p <= 5; ++p) {
      SCOPED_TRACE("line put in at " + std::to_string(p) + (spareSlot ? ", spare slot" : ""));
      song::Song s = table({{"FM", 500}, {"FA", 250}, {"nFM", 0}, {"nFA", 100}});
      for (long i = 1; i <= 4; ++i) s.at(i).redirect = i;
      s.at(1).editExtras().subEventLines = "3;4;";
      s.at(4).editExtras().subEventLines = "1;2;";
      if (spareSlot) s.events.emplace_back();
      const std::size_t slots = s.events.size();
      song::insertEvent(s, p);
      ASSERT_EQ(s.eventCount, 5);
      EXPECT_EQ(s.events.size(), spareSlot ? slots : slots + 1) << "a spare slot is used before the table grows";
      EXPECT_EQ(s.at(p).kind, "");
      const auto lineOf = [p](long old) { return old >= p ? old + 1 : old; };
      const auto listOf = [&](long a, long b) { return std::to_string(lineOf(a)) + ";" + std::to_string(lineOf(b)) + ";"; };
      EXPECT_EQ(s.at(lineOf(1)).extras().subEventLines, listOf(3, 4));
      EXPECT_EQ(s.at(lineOf(4)).extras().subEventLines, listOf(1, 2));
      EXPECT_EQ(s.at(lineOf(3)).kind, "nFM");
      for (long i = 1; i <= 5; ++i) EXPECT_EQ(s.at(i).redirect, i) << "line " << i;
    }
  }
}

// A long song's table is only moved to a larger place when the room the
// loader gave it runs out; repairing an empty measure must not take that
// room away, or the next line put in copies the whole song.
TEST(InsertEvent, LinesPutInAfterARepairDoNotMoveTheTable) {
  song::Song s = expanded("empty_measure.q@n");
  ASSERT_EQ(song::repairEmptyMeasures(s), 1);
  const song::Event* table = s.events.data();
  for (int k = 0; k < 100; ++k) song::insertEvent(s, 3);
  EXPECT_EQ(s.events.data(), table);
}

TEST(Renaming, AnAccompanimentNoteThatDoublesTheSecondMelodyVoiceMovesToTheMelodySide) {
  song::Song s = table({{"FM+", 0}, {"FA-", 0}, {"FA-", 500}, {"nFA-", 0}, {"nFA-", 0}, {"FA-", 500}, {"nFA-", 0}});
  s.at(1).note = 67;
  s.at(2).note = 67;
  s.at(3).note = 60;
  s.at(4).note = 67;
  s.at(5).note = 60;
  s.at(6).note = 62;
  s.at(7).note = 62;
  song::renameMelodyDoubling(s);
  // Every "FA-" becomes "FA-m" with its note off; lines 6/7 have no melody
  // partner but are renamed too, as the walk names every entry it saw.
  EXPECT_EQ(kinds(s), (std::vector<std::string>{"FM+", "FA-m", "FA-m", "nFA-m", "nFA-m", "FA-m", "nFA-m"}));
}

TEST(Renaming, OfTwoDoublingsOfOneMelodyNoteOnlyTheLaterMoves) {
  song::Song s = table({{"FM+", 0}, {"FA-", 0}, {"FA-", 500}, {"nFA-", 0}, {"nFA-", 0}});
  for (long i = 1; i <= 5; ++i) s.at(i).note = 67;
  song::renameMelodyDoubling(s);
  EXPECT_EQ(kinds(s), (std::vector<std::string>{"FM+", "FA-", "FA-m", "nFA-m", "nFA-"}));
}

}  // namespace
