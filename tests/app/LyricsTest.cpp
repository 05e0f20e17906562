// The words shown for a song line: the line sung cut round its current
// syllable, and the next line; before the first syllable the first line
// waits unmarked; a song without words shows nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Lyrics.h"
#include "song/MidiImport.h"
#include "song/MidiParts.h"
#include "song/Song.h"
#include "support/MidiFileBuilder.h"

namespace lyravo::test {
namespace {

// Two lines of a karaoke file, one note per syllable: "Frere Jacques" and
// "Dormez vous".
song::Song karaoke() {
  MidiFileBuilder f(1, 480);
  f.track().tempo(0, 500000).end();
  auto& voice = f.track();
  for (const char* syllable : {"/Fre", "re ", "Jac", "ques ", "\\Dor", "mez ", "vous"}) {
    voice.text(0, syllable).noteOn(0, 0, 72, 80).noteOff(480, 0, 72);
  }
  voice.end();
  song::Song s;
  const auto r = song::importMidi(s, f.bytes());
  EXPECT_TRUE(r.imported()) << r.reason;
  return s;
}

// The line of the n-th syllable (from 1) in the table.
long lineOfSyllable(const song::Song& s, int n) {
  int seen = 0;
  for (long i = 1; i <= s.eventCount; ++i) {
    if (s.at(i).kind.code() == song::EventKind::Lyric && ++seen == n) return i;
  }
  return 0;
}

TEST(Lyrics, TheLineSungIsCutRoundItsSyllableWithTheNextLineBelow) {
  const song::Song s = karaoke();
  ASSERT_EQ(s.lyrics.size(), 2u);
  struct Case {
    long line;
    app::LyricsShown shown;
  };
  const std::vector<Case> cases = {
      {1, {"", "", "Frere Jacques", "Dormez vous"}},                   // before the first syllable
      {lineOfSyllable(s, 1), {"", "Fre", "re Jacques", "Dormez vous"}},
      {lineOfSyllable(s, 3), {"Frere ", "Jac", "ques", "Dormez vous"}},
      {lineOfSyllable(s, 3) + 1, {"Frere ", "Jac", "ques", "Dormez vous"}},  // the note after it
      {lineOfSyllable(s, 5), {"", "Dor", "mez vous", ""}},               // the last line: nothing below
      {s.eventCount, {"Dormez ", "vous", "", ""}},
  };
  for (const Case& c : cases) {
    const app::LyricsShown got = app::lyricsAt(s, c.line);
    EXPECT_EQ(got, c.shown) << "line " << c.line << ": [" << got.before << "|" << got.syllable << "|" << got.after
                            << "] next [" << got.next << "]";
  }
}

TEST(Lyrics, ASongWithoutWordsShowsNothing) {
  MidiFileBuilder f(1, 480);
  f.track().noteOn(0, 0, 60, 80).noteOff(480, 0, 60).end();
  song::Song s;
  ASSERT_TRUE(song::importMidi(s, f.bytes()).imported());
  EXPECT_EQ(app::lyricsAt(s, 3), app::LyricsShown{});
}

// Words without marks are cut at phrase ends: a syllable that ends a
// clause, or a rest before the next one; a slow tune sung in half notes is
// not cut at every note, nor a line at its commas.
TEST(Lyrics, UnmarkedWordsAreCutAtPhraseEndsNotAtEverySlowNote) {
  MidiFileBuilder f(1, 480);
  f.track().tempo(0, 500000).end();
  auto& voice = f.track();
  struct Sung {
    const char* syllable;
    std::uint32_t rest;  // ticks of silence before it
  };
  for (const Sung& s : {Sung{"Praise", 0}, {"God,", 0}, {"from", 0}, {"whom", 0}, {"all", 0}, {"Praise", 960},
                        {"Him", 0}, {"all", 0}, {"crea-", 0}, {"tures;", 0}, {"here", 0}}) {
    voice.lyric(s.rest, s.syllable).noteOn(0, 0, 67, 80).noteOff(960, 0, 67);  // half notes
  }
  voice.end();
  song::Song s;
  ASSERT_TRUE(song::importMidi(s, f.bytes()).imported());
  std::vector<std::string> lines;
  for (const auto& l : s.lyrics) lines.push_back(l.text());
  EXPECT_EQ(lines, (std::vector<std::string>{"Praise God, from whom all", "Praise Him all creatures;", "here"}));
}

// Karaoke files written on Windows hold their accents in Windows-1252;
// shown as they are they would be broken characters.
TEST(Lyrics, WindowsAccentsOfAKaraokeFileAreShownAsLetters) {
  MidiFileBuilder f(1, 480);
  f.track().tempo(0, 500000).end();
  f.track().text(0, "/Fr\xE8").noteOn(0, 0, 72, 80).noteOff(480, 0, 72).text(0, "re ").noteOn(0, 0, 72, 80).noteOff(480, 0, 72).end();
  song::Song s;
  ASSERT_TRUE(song::importMidi(s, f.bytes()).imported());
  ASSERT_EQ(s.lyrics.size(), 1u);
  EXPECT_EQ(s.lyrics[0].text(), "Frère");
}

}  // namespace
}  // namespace lyravo::test
