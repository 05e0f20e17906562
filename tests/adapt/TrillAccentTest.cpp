// Finding trills: where the trill begins and ends, where the soft pedal
// goes down, and the lead line before a song that opens with a trill.
#include <gtest/gtest.h>

#include "AdaptSongs.h"
#include "adapt/trills/TrillAccent.h"
#include "song/SongSettings.h"
#include "support/SongInvariants.h"

namespace lyravo::test {
namespace {

using adapt::trills::CalculerAccentTrille;
using adapt::trills::TrillSettings;

// C5-D5 alternating `count` times at 120 ms on the accompaniment.
std::vector<Line> trill(long low, long high, int count) {
  // Each note-on waits 120 ms and its note-off has no wait, both on staff 2, starting on low; with
  // an even count the last stroke is on high.
  std::vector<Line> out;
  for (int i = 0; i < count; ++i) {
    const long note = i % 2 == 0 ? low : high;
    out.push_back({"FA", note, 120, 2});
    out.push_back({"nFA", note, 0, 2});
  }
  return out;
}
// A staff 1 note of pitch 40 held for ms; pitch 40 is what the channel test uses to leave these
// lines as they are.
std::vector<Line> rest(long ms) { return {{"FM", 40, ms, 1}, {"nFM", 40, 0, 1}}; }
std::vector<Line> join(std::initializer_list<std::vector<Line>> parts) {
  std::vector<Line> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// soft switches the comparison from trillMark to softMark; every line from 1 to eventCount is
// checked.
std::vector<long> linesMarked(const song::Song& s, const char* mark, bool soft = false) {
  std::vector<long> out;
  for (long i = 1; i <= s.eventCount; ++i) {
    if ((soft ? s.at(i).extras().softMark : s.at(i).extras().trillMark) == mark) out.push_back(i);
  }
  return out;
}

TrillSettings layout(song::ChannelLayout channelLayout) {
  TrillSettings cfg;
  cfg.channelLayout = channelLayout;
  return cfg;
}

TEST(TrillAccent, ATrillOnTheAccompanimentIsMarkedFromItsFirstNoteToItsEndWithTheSoftPedalBefore) {
  song::Song s = songOf(join({rest(500), trill(72, 74, 6), rest(500)}));
  const auto result = CalculerAccentTrille(s, layout(song::ChannelLayout::Accpt1));
  const long firstC5 = 5;  // after the two markers and the rest
  ASSERT_EQ(s.at(firstC5).note, 72);
  EXPECT_EQ(linesMarked(s, "D"), std::vector<long>{firstC5});
  ASSERT_EQ(linesMarked(s, "F").size(), 1u);
  const long end = linesMarked(s, "F").front();
  EXPECT_GT(end, firstC5);
  EXPECT_EQ(s.at(end).kind, "FA");
  EXPECT_EQ(linesMarked(s, "P", true), std::vector<long>{firstC5});
  // The trill does not open the song, so no lead line is reported.
  EXPECT_EQ(result.leadInLine, 0);
}

TEST(TrillAccent, NotesThatDoNotReachThePianoOnChannel1AreNotExamined) {
  // Everything on channel 2, and the melody while the piano plays the accompaniment.
  for (const auto& [channelLayout, voice] : {std::pair{song::ChannelLayout::AllOn2, "FA"}, std::pair{song::ChannelLayout::Accpt1, "FM"}}) {
    std::vector<Line> lines = join({rest(500), trill(72, 74, 6)});
    for (Line& l : lines) {
      // Trill lines take the voice's kind and keep the n of note-offs, so in the melody case FA
      // becomes FM and nFA becomes nFM; the rests stay as they are.
      if (l.note != 40) l.kind = (l.kind[0] == 'n' ? "n" : "") + std::string(voice);
    }
    song::Song s = songOf(lines);
    CalculerAccentTrille(s, layout(channelLayout));
    EXPECT_TRUE(linesMarked(s, "D").empty()) << song::captionOf(channelLayout);
    EXPECT_TRUE(linesMarked(s, "F").empty()) << song::captionOf(channelLayout);
  }
}

TEST(TrillAccent, ATrillAtTheVeryStartGetsALeadLineWithTheSoftPedalAndOnlyOne) {
  song::Song s = songOf(join({trill(72, 74, 6), rest(500)}));
  const long countBefore = s.eventCount;
  const auto first = CalculerAccentTrille(s, layout(song::ChannelLayout::Accpt1));
  // Here the trill opens the song, so one line is inserted in front of it.
  ASSERT_TRUE(first.inserted);
  EXPECT_EQ(s.eventCount, countBefore + 1);
  // The lead line carries no note, waits kLeadInMs and holds the soft-pedal mark; the trill start
  // follows it at once and has no soft mark of its own.
  const song::Event& lead = s.at(first.leadInLine);
  EXPECT_EQ(lead.kind, "");
  EXPECT_EQ(lead.delayMs, adapt::trills::kLeadInMs);
  EXPECT_EQ(lead.extras().softMark, "P");
  EXPECT_EQ(s.at(first.leadInLine + 1).extras().trillMark, "D");
  EXPECT_EQ(s.at(first.leadInLine + 1).extras().softMark, "");

  // Computed again (another layout chosen, an interpretation applied): the same lead line.
  const auto again = CalculerAccentTrille(s, layout(song::ChannelLayout::Accpt1));
  // On the second run the existing lead line is reused: nothing is inserted, the count is
  // unchanged and only that line carries P.
  EXPECT_FALSE(again.inserted);
  EXPECT_EQ(again.leadInLine, first.leadInLine);
  EXPECT_EQ(s.eventCount, countBefore + 1);
  EXPECT_EQ(linesMarked(s, "P", true), std::vector<long>{first.leadInLine});
}

TEST(TrillAccent, NoLeadLineIsAddedWhileTheAccentIsNotInUse) {
  song::Song s = songOf(join({trill(72, 74, 6), rest(500)}));
  TrillSettings cfg = layout(song::ChannelLayout::Accpt1);
  cfg.allowLeadIn = false;
  const long countBefore = s.eventCount;
  // With allowLeadIn false the opening trill gets no lead line and the count stays the same.
  EXPECT_FALSE(CalculerAccentTrille(s, cfg).inserted);
  EXPECT_EQ(s.eventCount, countBefore);
}

TEST(TrillAccent, TwoTrillsAQuarterSecondApartBecomeOne) {
  // The 250 ms rest between the trills joins them into one: one start, on the first trill's 72,
  // and one end.
  song::Song s = songOf(join({rest(500), trill(72, 74, 6), rest(250), trill(76, 77, 6), rest(500)}));
  CalculerAccentTrille(s, layout(song::ChannelLayout::Accpt1));
  ASSERT_EQ(linesMarked(s, "D").size(), 1u);
  ASSERT_EQ(linesMarked(s, "F").size(), 1u);
  EXPECT_EQ(s.at(linesMarked(s, "D").front()).note, 72);
  // The second trill alternates 76 and 77; only 77 is odd, so this puts the end on the second
  // trill's high note.
  EXPECT_EQ(s.at(linesMarked(s, "F").front()).note % 2, 1);  // on the second trill (F5)
}

TEST(TrillAccent, AChordRepeatedIsATrillOnlyWhenItComesBackWithinTheWindow) {
  // After a second's rest, a chord C4-E4 struck again `gap` ms later, then a
  // second's rest: a trill when the repeat comes less than 350 ms after the
  // first, in a song of ours (slot by slot) as in an imported one (note by note).
  struct Case {
    long gap;
    bool trill;
  };
  for (const song::SongSource source : {song::SongSource::Own, song::SongSource::Imported}) {
    // 350 ms is already too late: the repeat must come strictly under it, as the cases at and
    // around the boundary check.
    for (const Case& c : {Case{349, true}, Case{350, false}, Case{351, false}, Case{500, false}}) {
      const std::vector<Line> chords = {{"FA", 60, 0, 2},  {"FA", 64, c.gap, 2}, {"nFA", 60, 0, 2}, {"nFA", 64, 0, 2},
                                        {"FA", 60, 0, 2},  {"FA", 64, 1000, 2},  {"nFA", 60, 0, 2}, {"nFA", 64, 0, 2}};
      // The chord's first note waits 0 and its second waits gap, so the repeated chord starts gap
      // ms after the first one.
      song::Song s = songOf(join({rest(1000), chords, rest(1000)}), source);
      const bool imported = source == song::SongSource::Imported;
      // Each source is run with a layout under which the accompaniment chords are examined.
      CalculerAccentTrille(s, layout(imported ? song::ChannelLayout::AllOn1 : song::ChannelLayout::Accpt1));
      const std::string what = std::string(imported ? "imported" : "own") + ", repeated after " + std::to_string(c.gap) + " ms";
      const long firstC4 = 5;
      ASSERT_EQ(s.at(firstC4).note, 60) << what;
      if (c.trill) {
        EXPECT_EQ(s.at(firstC4).extras().trillMark, "D") << what;
        EXPECT_EQ(linesMarked(s, "F").size(), 1u) << what;
        EXPECT_EQ(linesMarked(s, "P", true), std::vector<long>{firstC4}) << what;
      } else {
        EXPECT_TRUE(linesMarked(s, "D").empty()) << what;
        EXPECT_TRUE(linesMarked(s, "F").empty()) << what;
        EXPECT_TRUE(linesMarked(s, "P", true).empty()) << what << ": no soft pedal";
      }
    }
  }
}

TEST(TrillAccent, ASubEventListStillNamesItsNotesAfterTheLeadLineIsInserted) {
  song::Song s = songOf(join({trill(72, 74, 6), rest(500)}));
  s.at(3).editExtras().subEventLines = "4;6;";
  tagLines(s);
  const auto named = namedLines(s);
  ASSERT_TRUE(CalculerAccentTrille(s, layout(song::ChannelLayout::Accpt1)).inserted);
  EXPECT_EQ(namedLines(s), named);
  EXPECT_EQ(s.sectionStartOr0(2), 2);
}

}  // namespace
}  // namespace lyravo::test
