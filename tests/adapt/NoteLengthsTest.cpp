// Lengthening short notes and separating close repetitions: where the
// note-off goes, and that nothing else moves.
#include <gtest/gtest.h>

#include "AdaptSongs.h"
#include "adapt/notes/NoteLengths.h"
#include "song/SongSettings.h"
#include "support/SongInvariants.h"

namespace lyravo::test {
namespace {

using adapt::notes::AllongerNotesCourtes;
using adapt::notes::SeparerNotesProches;
using adapt::notes::Separation;

// The time at which the line first tagged `tag` now sounds.
long timeOfTag(const song::Song& s, const std::string& tag, bool actual) {
  const auto t = lineTimes(s, actual);
  for (long i = 1; i <= s.eventCount; ++i) {
    if (tagOf(s, i) == tag) return t[static_cast<std::size_t>(i)];
  }
  return -1;
}

TEST(Lengthen, AShortMelodyNoteEndsExactlyTheShortestLengthAfterItsStartAndNothingElseMoves) {
  // A 20 ms melody note (line 3, ended on line 4), then other events.
  song::Song s = songOf({{"FM", 60, 20}, {"nFM", 60, 0}, {"FA", 48, 100}, {"F1E", 0, 0}, {"nFA", 48, 0},
                         {"FM", 62, 100}, {"nFM", 62, 0}});
  tagLines(s);
  const auto onsBefore = noteOnTimes(s, false);
  const long startOfNote = timeOfTag(s, "#3", false);
  const long total = totalTime(s, false);

  EXPECT_EQ(AllongerNotesCourtes(s, 50), 1);

  EXPECT_EQ(timeOfTag(s, "#4", false) - startOfNote, 50);
  EXPECT_EQ(timeOfTag(s, "#7", false), 120);  // the accompaniment's end
  EXPECT_EQ(noteOnTimes(s, false), onsBefore);
  EXPECT_EQ(totalTime(s, false), total);
  EXPECT_EQ(totalTime(s, true), total);
  EXPECT_EQ(notePairFault(s), "");
}

TEST(Lengthen, LeavesANoteThatIsStruckAgainTooSoonAndDoesNothingWithANegativeLength) {
  // 20 ms long, struck again 30 ms after it began.
  const std::vector<Line> lines = {{"FM", 60, 20}, {"nFM", 60, 10}, {"FM", 60, 100}, {"nFM", 60, 0}};
  for (long shortest : {50L, -50L, 0L}) {
    song::Song s = songOf(lines);
    song::Song before = s;
    EXPECT_EQ(AllongerNotesCourtes(s, shortest), 0) << shortest;
    for (long i = 1; i <= s.eventCount; ++i) {
      EXPECT_EQ(s.at(i).kind, before.at(i).kind) << shortest << " line " << i;
      EXPECT_EQ(s.at(i).delay, before.at(i).delay) << shortest << " line " << i;
    }
  }
}

TEST(Lengthen, AnEndThatFallsInsideItsOwnDelayStillComesExactlyOnTime) {
  // The note-off itself carries the time in which the new end falls.
  song::Song s = songOf({{"FA", 50, 20}, {"nFA", 50, 200}, {"FA", 52, 100}, {"nFA", 52, 0}});
  tagLines(s);
  EXPECT_EQ(AllongerNotesCourtes(s, 50), 1);
  EXPECT_EQ(timeOfTag(s, "#4", false), 50);
  EXPECT_EQ(timeOfTag(s, "#5", false), 220);
  EXPECT_EQ(notePairFault(s), "");
}

struct SeparationCase {
  const char* name;
  std::vector<Line> lines;  // a note (lines 3-4) and its repetition (5-6)
  song::ChannelLayout layout;
  bool organ;
  long noteOffAt;  // where the first note-off sounds afterwards
};

class Separate : public ::testing::TestWithParam<SeparationCase> {};

TEST_P(Separate, TheNoteOffComesTheGapBeforeTheRepetition) {
  const SeparationCase& c = GetParam();
  song::Song s = songOf(c.lines);
  tagLines(s);
  const auto ons = noteOnTimes(s, true);
  const long total = totalTime(s, true);
  Separation cfg;
  cfg.channelLayout = c.layout;
  cfg.organ = c.organ;
  SeparerNotesProches(s, cfg);
  EXPECT_EQ(timeOfTag(s, "#4", true), c.noteOffAt);
  EXPECT_EQ(noteOnTimes(s, true), ons);
  EXPECT_EQ(totalTime(s, true), total);
  EXPECT_EQ(totalTime(s, false), total);
  EXPECT_EQ(notePairFault(s), "");
}

const std::vector<Line> kTwoC4 = {{"FA", 60, 300}, {"nFA", 60, 0}, {"FA", 60, 300}, {"nFA", 60, 0}};
const std::vector<Line> kTwoC4Melody = {{"FM", 60, 300}, {"nFM", 60, 0}, {"FM", 60, 300}, {"nFM", 60, 0}};

INSTANTIATE_TEST_SUITE_P(
    Cases, Separate,
    ::testing::Values(
        // Channel 1 (the piano): the gap is the smaller of 180 ms and the note with its silence.
        SeparationCase{"PianoOnChannel1", kTwoC4, song::ChannelLayout::Accpt1, false, 120},
        // Channel 2 (melody in this layout): 60 ms.
        SeparationCase{"Channel2", kTwoC4Melody, song::ChannelLayout::Accpt1, false, 240},
        SeparationCase{"AccompanimentOnChannel2", kTwoC4, song::ChannelLayout::Accpt2, false, 240},
        SeparationCase{"Organ", kTwoC4, song::ChannelLayout::Accpt1, true, 240},
        // 200 ms of silence: the key has time to rise.
        SeparationCase{"LongSilence", {{"FA", 60, 300}, {"nFA", 60, 200}, {"FA", 60, 300}, {"nFA", 60, 0}},
                       song::ChannelLayout::Accpt1, false, 300},
        // 50 ms repeated at once on channel 2: too short to separate.
        SeparationCase{"TooShort", {{"FM", 60, 50}, {"nFM", 60, 0}, {"FM", 60, 50}, {"nFM", 60, 0}},
                       song::ChannelLayout::Accpt1, false, 50}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Separate, ANoteOffIsMovedBackPastOtherLinesWhichKeepTheirTimes) {
  // The melody moves on while the accompaniment's C4 is held and repeated.
  song::Song s = songOf({{"FA", 60, 0}, {"FM", 72, 150}, {"nFM", 72, 0}, {"FM", 74, 150}, {"nFM", 74, 0},
                         {"nFA", 60, 0}, {"FA", 60, 300}, {"nFA", 60, 0}});
  tagLines(s);
  const auto ons = noteOnTimes(s, true);
  Separation cfg;
  cfg.channelLayout = song::ChannelLayout::Accpt1;
  EXPECT_EQ(SeparerNotesProches(s, cfg), 1);
  EXPECT_EQ(timeOfTag(s, "#8", true), 120);  // 180 ms before the repetition at 300
  EXPECT_EQ(timeOfTag(s, "#6", true), 150);
  EXPECT_EQ(noteOnTimes(s, true), ons);
  EXPECT_EQ(notePairFault(s), "");
}

}  // namespace
}  // namespace lyravo::test
