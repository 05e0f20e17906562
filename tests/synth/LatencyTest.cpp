// The latency compensation on small songs: where each shifted note is listed
// and with which delay, the display shifts, the insertion of a line, and the
// start moved back over a negative latency.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "song/SongSettings.h"
#include "synth/Latency.h"

namespace lyravo::synth {
namespace {

struct Line {
  const char* kind;
  long delayMs;
  int staff = 1;
  const char* measure = "";
};

// Line 1 is the song's start marker; the first phrase starts at line 2.
song::Song songOf(const std::vector<Line>& lines) {
  song::Song s;
  s.events.resize(lines.size() + 1);
  s.eventCount = static_cast<long>(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    song::Event& e = s.events[i + 1];
    e.kind = lines[i].kind;
    e.delayMs = lines[i].delayMs;
    e.staff = lines[i].staff;
    e.note = 60 + static_cast<long>(i);
    e.editExtras().measureLabel = lines[i].measure;
  }
  s.sectionStart = {0, 1, 2};
  s.sectionCount = 2;
  return s;
}

LatencyInput twoSynth(long latency, song::ChannelLayout layout = song::ChannelLayout::Accpt1) {
  LatencyInput in;
  in.synthLatencyMs = latency;
  in.channelLayout = layout;
  return in;
}

// Accompaniment and melody 120 ms apart: FA, FM, FA, FM...
const std::vector<Line> kAlternating = {
    {"FR", 0}, {"FA", 0}, {"FM", 120}, {"FA", 0}, {"FM", 120}, {"FA", 0}, {"FM", 120}, {"nFM", 0}, {"nFA", 0},
};

TEST(LatencyCompensation, NegativeLatencyListsEachMelodyNoteOnTheLineSoundingBeforeIt) {
  song::Song s = songOf(kAlternating);
  EXPECT_EQ(buildLatencySubEvents(s, twoSynth(-30)), -30);
  // The FM of line 5 is sent by line 3 (the FM 120 ms before it), 90 ms
  // after it; the first FM cannot leave before the start and leaves with it.
  EXPECT_EQ(s.at(3).extras().subEventLines, "3;5;");
  EXPECT_EQ(s.at(3).extras().subEventDelays, "0;90;");
  EXPECT_EQ(s.at(5).extras().subEventLines, "7;");
  EXPECT_EQ(s.at(7).extras().subEventLines, "8;");  // the note-off moves with its note
  EXPECT_EQ(s.at(7).extras().subEventDelays, "90;");
  for (long line : {4L, 6L}) EXPECT_TRUE(s.at(line).extras().subEventLines.empty()) << line;
}

TEST(LatencyCompensation, PositiveLatencyListsEachMelodyNoteOnItsOwnLineOrWithTheRemainderLater) {
  song::Song s = songOf({{"FR", 0}, {"FM", 20}, {"FA", 50}, {"FM", 120}, {"nFM", 0}});
  buildLatencySubEvents(s, twoSynth(30));
  // Line 2 lasts 20 ms: its note goes 10 ms into line 3.
  EXPECT_EQ(s.at(3).extras().subEventLines, "2;");
  EXPECT_EQ(s.at(3).extras().subEventDelays, "10;");
  EXPECT_EQ(s.at(4).extras().subEventLines, "4;");
  EXPECT_EQ(s.at(4).extras().subEventDelays, "30;");
  // Past the last timed line: sent from the line after it.
  EXPECT_EQ(s.at(5).extras().subEventLines, "5;");
  EXPECT_EQ(s.at(5).extras().subEventDelays, "30;");
}

TEST(LatencyCompensation, OneChannelLayoutsAndZeroLatencyLeaveEveryListEmpty) {
  for (const song::ChannelLayout layout : {song::ChannelLayout::AllOn1, song::ChannelLayout::AllOn2}) {
    song::Song s = songOf(kAlternating);
    s.at(3).editExtras().subEventLines = "9;";  // left from an earlier call
    EXPECT_EQ(buildLatencySubEvents(s, twoSynth(-30, layout)), 0);
    for (long line = 1; line <= s.eventCount; ++line) EXPECT_TRUE(s.at(line).extras().subEventLines.empty()) << song::captionOf(layout);
  }
}

TEST(LatencyCompensation, PerStaffShiftsOnlyStavesWithALatencyAndKeepsTheOthersInPlace) {
  song::Song s = songOf({{"FR", 0}, {"FA", 0, 1}, {"FA", 100, 2}, {"nFA", 0, 1}, {"nFA", 100, 2}});
  Routing r;
  r.staffSide(1) = kSideLeft;
  r.staffSide(2) = kSideLeft;
  r.staffLatencyMs(1) = 0;
  r.staffLatencyMs(2) = 40;
  LatencyInput in;
  in.twoSynthRouting = false;
  in.routing = &r;
  EXPECT_EQ(buildLatencySubEvents(s, in), 40);
  EXPECT_EQ(s.at(3).extras().subEventLines, "3;");
  EXPECT_EQ(s.at(3).extras().subEventDelays, "40;");
  EXPECT_EQ(s.at(5).extras().subEventLines, "5;");
  EXPECT_TRUE(s.at(2).extras().subEventLines.empty());
  EXPECT_TRUE(s.at(4).extras().subEventLines.empty());
}

TEST(LatencyCompensation, ListsLongerThanFiftyEntriesAreSortedWholeAndLoseNothing) {
  // A long chord of melody notes, then one long line: every note lands on it.
  std::vector<Line> lines = {{"FR", 0}};
  for (int i = 0; i < 70; ++i) lines.push_back({"FM", i % 2});
  lines.push_back({"FA", 2000});
  song::Song s = songOf(lines);
  buildLatencySubEvents(s, twoSynth(100));
  const long host = s.eventCount;
  std::vector<long> delays;
  std::string text = s.at(host).extras().subEventDelays;
  for (std::size_t p = 0; p < text.size();) {
    const std::size_t semi = text.find(';', p);
    delays.push_back(std::stol(text.substr(p, semi - p)));
    p = semi + 1;
  }
  ASSERT_EQ(delays.size(), 70u);
  EXPECT_TRUE(std::is_sorted(delays.begin(), delays.end()));
  EXPECT_EQ(delays.front(), 100 - 35);  // the first note, 35 ms of steps before the long line
  EXPECT_EQ(delays.back(), 100 - 1);
}

TEST(LatencyCompensation, DisplayShiftsShowTheMeasureByTheLatency) {
  const std::vector<Line> lines = {{"FR", 0}, {"FA", 100}, {"FA", 100}, {"F1E", 0, 1, "2"}, {"FA", 100}, {"FA", 100}};
  struct Case {
    long latency;
    long line, shift;  // the line that carries the shift, and the shift
  };
  for (const Case& c : {Case{30, 5, 30}, Case{130, 6, 30}, Case{-30, 3, 70}}) {
    song::Song s = songOf(lines);
    buildLatencyDisplayShifts(s, c.latency);
    EXPECT_EQ(s.at(c.line).extras().latencyLink, 4) << c.latency;
    EXPECT_EQ(s.at(c.line).extras().latencyShiftMs, c.shift) << c.latency;
  }
}

TEST(LatencyCompensation, AfterALineIsInsertedAtTheStartTheListsPointAtTheSameNotes) {
  song::Song s = songOf(kAlternating);
  buildLatencySubEvents(s, twoSynth(-30));
  IncrementerLatenceLigneFM(s);
  EXPECT_EQ(s.at(3).extras().subEventLines, "4;6;");
  EXPECT_EQ(s.at(5).extras().subEventLines, "8;");
  EXPECT_EQ(s.at(7).extras().subEventLines, "9;");
  EXPECT_EQ(s.at(7).extras().subEventDelays, "90;");
}

TEST(LatencyCompensation, ANegativeLatencyStartIsMovedBackToTheLineSendingTheEarlyNotes) {
  song::Song s = songOf(kAlternating);
  buildLatencySubEvents(s, twoSynth(-30));
  const PreRoll p = startPreRoll(s, 5, -30);
  EXPECT_TRUE(p.active);
  EXPECT_EQ(p.startLine, 3);
  EXPECT_EQ(p.endLine, 5);
  // A positive latency never plays the previous phrase's late notes first.
  song::Song late = songOf(kAlternating);
  buildLatencySubEvents(late, twoSynth(30));
  EXPECT_FALSE(startPreRoll(late, 5, 30).active);
}

}  // namespace
}  // namespace lyravo::synth
