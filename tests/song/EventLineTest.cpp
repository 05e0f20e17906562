// A line of the working table: small, with its rarely used parts beside it,
// and still a value: a copied or moved line carries its own parts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "song/Song.h"
#include "song/SongTable.h"

namespace {

using namespace lyravo;

TEST(EventLine, StaysWithinItsBound) {
  // A long song's table is tens of thousands of lines: every byte of a line
  // is paid on opening, copying and putting a line in.
  EXPECT_LE(sizeof(song::Event), song::kMaxEventBytes);
}

song::Event markedLine() {
  song::Event e;
  e.kind = "FA";
  e.note = 60;
  e.editExtras().pedalMarks = "a0";
  e.editExtras().measureLabel = "3/3";
  e.editExtras().subEventLines = "4;5;";
  e.editExtras().latencyLink = 7;
  return e;
}

TEST(EventLine, ACopyHasItsOwnRarelyUsedParts) {
  const song::Event original = markedLine();
  song::Event copied(original);
  song::Event assigned;
  assigned = original;
  std::vector<song::Event> table(3, original);
  for (song::Event* e : {&copied, &assigned, &table[1]}) {
    e->editExtras().pedalMarks = "r0";
    e->editExtras().latencyLink = 1;
    e->kind = "nFA";
  }
  EXPECT_EQ(original.extras().pedalMarks, "a0");
  EXPECT_EQ(original.extras().latencyLink, 7);
  EXPECT_EQ(original.kind.code(), song::EventKind::AccompOn);
  EXPECT_EQ(table[0].extras().pedalMarks, "a0");
  EXPECT_EQ(table[2].extras().measureLabel, "3/3");
  EXPECT_EQ(copied.kind.code(), song::EventKind::AccompOff);
}

TEST(EventLine, ReadingOrClearingALineWithoutExtrasMakesNone) {
  song::Event e;
  EXPECT_TRUE(e.extras().pedalAction.empty());
  EXPECT_EQ(e.extras().phraseOfLine, 0);
  e.ifExtras([](song::EventExtras& x) { x.pedalMarks.clear(); });
  EXPECT_FALSE(e.hasExtras());
  song::Event marked = markedLine();
  marked.ifExtras([](song::EventExtras& x) { x.pedalMarks.clear(); });
  EXPECT_TRUE(marked.extras().pedalMarks.empty());
  EXPECT_EQ(marked.extras().measureLabel, "3/3");
}

TEST(EventLine, ALinePutInMovesTheLinesAfterItWithTheirParts) {
  song::Song s;
  song::resetEvents(s, 0, 8);
  for (int k = 1; k <= 4; ++k) {
    song::Event e = markedLine();
    e.editExtras().measureLabel = std::to_string(k) + "/" + std::to_string(k);
    e.editExtras().subEventLines.clear();
    e.editExtras().latencyLink = 0;
    s.events.push_back(std::move(e));
  }
  s.eventCount = 4;
  song::insertEvent(s, 2);
  ASSERT_EQ(s.eventCount, 5);
  EXPECT_EQ(s.at(1).extras().measureLabel, "1/1");
  EXPECT_FALSE(s.at(2).hasExtras()) << "the new line is empty";
  EXPECT_EQ(s.at(3).extras().measureLabel, "2/2");
  EXPECT_EQ(s.at(5).extras().measureLabel, "4/4");
  EXPECT_EQ(s.at(5).extras().pedalMarks, "a0");
}

}  // namespace
