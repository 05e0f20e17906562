// The note list: what each song line becomes, the note names and key
// signatures it shows, and the line-to-event answer the keys rely on.
#include <gtest/gtest.h>

#include "control/NoteByNoteRig.h"
#include "control/notebynote/NoteList.h"

namespace lyravo::test {
namespace {

using control::notebynote::Armat;
using control::notebynote::Noteke;
using control::notebynote::textPieces;

std::string blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }
std::string note(long n, bool flats = false) { return blanks(5) + Noteke(n, flats); }

TEST(NoteByNoteNames, NotekeLayoutSharpsAndFlats) {
  struct Case {
    long note;
    bool flats;
    std::string name;
  } cases[] = {
      {60, false, blanks(4) + "Do5C5"},   {61, false, blanks(3) + "Do#5C#5"}, {70, true, blanks(3) + "Sib5Bb5"},
      {69, false, blanks(4) + "La5A5"},   {66, true, blanks(2) + "Solb5Gb5"}, {67, false, blanks(3) + "Sol5G5"},
      {59, false, blanks(4) + "Si4B4"},   {0, false, blanks(4) + "Do0C0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Noteke(c.note, c.flats), c.name + blanks(26) + std::to_string(c.note)) << c.note;
  }
}

TEST(NoteByNoteNames, KeySignatureAfterTransposition) {
  struct Case {
    int signature;
    long shift;
    int expected;
  } cases[] = {{2, 1, -3}, {-6, 0, -6}, {7, 2, -3}, {0, -1, 5}, {-1, 2, 1}, {3, 12, 3}, {0, 25, -5}, {9, 1, 0}};
  for (const auto& c : cases) EXPECT_EQ(Armat(c.signature, c.shift), c.expected) << c.signature << " " << c.shift;
}

TEST(NoteByNoteList, TextsAreCutInPiecesOf22CharactersAtABlank) {
  struct Case {
    std::string text;
    std::vector<std::string> pieces;
  } cases[] = {
      {"Dolcissimo e cantabile sempre legato", {"Dolcissimo e cantabile", "sempre legato"}},
      // No blank: cut after 22 characters, never inside an accented letter.
      {"Refrain_très_long_sans_espace", {"Refrain_très_long_sans", "_espace"}},
      {"Un deux trois quatre cinq six sept huit neuf", {"Un deux trois quatre", "cinq six sept huit", "neuf"}},
      {"  Fine ", {"Fine"}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(textPieces(c.text), c.pieces) << c.text;
}

// The fixture song with a Long passage and a conductor cue added, as the
// interpretation file would give them.
struct ListFixture : ::testing::Test {
  void SetUp() override {
    ASSERT_TRUE(t.load("note_list.q@n"));
    t.event(25).longStartMark = 111;
    t.event(28).longEndMark = 112;
    t.event(17).flashMark = -1;
  }
  NoteByNoteRig t;
};

TEST_F(ListFixture, EveryLineKindInSongOrderWithItsEvent) {
  t.open();
  const auto& m = t.session.messages;
  const std::vector<std::pair<std::string, long>> expected = {
      {"////       1", 6},
      {"Dolcissimo e cantabile" + blanks(50) + "::", 7},
      {"sempre legato", 7},
      {"|  1", 8},
      {note(62), 10},
      {note(64), 13},
      {"|  2", 15},
      {"2/4" + blanks(40) + "M", 16},
      {"$    " + Noteke(66, false), 17},
      {note(67), 19},
      {"////       2", 21},
      {"|  3", 22},
      {"1b" + blanks(40) + "A", 23},
      {note(69), 25},
      {m(225), 25},  // "Long Bipedal Début" after the note that starts it
      {note(70), 28},
      {m(227), 28},
      {"|  4", 30},
      {note(72), 31},
      {note(74), 33},
      // The closing phrase marker of the song has no line.
  };
  ASSERT_EQ(t.list().size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(t.list()[i], expected[i].first) << "line " << i;
    EXPECT_EQ(t.eventOf(static_cast<int>(i)), expected[i].second) << "line " << i;
  }
  EXPECT_EQ(t.eventOf(static_cast<int>(expected.size())), 0);
  EXPECT_EQ(t.session.screen.screenState, 5);
}

TEST_F(ListFixture, TranspositionAndFlatsChangeNamesAndSignatures) {
  t.session.settings.transposition = 2;
  t.open();
  EXPECT_EQ(t.list()[4], note(64));
  EXPECT_EQ(t.list()[12], "1#" + blanks(40) + "A");  // F major up a tone: G major
  // The #/b button: flats, with the place in the list kept.
  t.select(8);
  t.view.setListTopIndex("lstListe", 3);
  t.click("cmdNoteParNote");
  EXPECT_EQ(t.list()[8], "$    " + Noteke(68, true));
  EXPECT_NE(t.list()[8].find("Lab5Ab5"), std::string::npos);
  EXPECT_EQ(t.selection(), 8);
  EXPECT_EQ(t.view.listTopIndex("lstListe"), 3);
  EXPECT_EQ(t.session.screen.screenState, 5);
}

TEST_F(ListFixture, PhraseLinesCountOnFromTheFirstRealPhrase) {
  t.session.song.sectionOrdinal[2] = 3;
  t.session.song.sectionOrdinal[3] = 4;
  t.open();
  EXPECT_EQ(t.list()[0], "////       1");
  EXPECT_EQ(t.list()[10], "////       4");
}

TEST(NoteByNoteList, DemoSongListsEveryMelodyNote) {
  NoteByNoteRig t;
  ASSERT_TRUE(t.loadDemo("Frere Jacques.q@n"));
  t.open();
  const auto& song = t.session.song;
  long melody = 0;
  for (long i = song.sectionStart[2]; i <= song.eventCount; ++i) melody += song.at(i).kind == "FM" || song.at(i).kind == "FM+" ? 1 : 0;
  long notes = 0;
  for (std::size_t i = 0; i < t.list().size(); ++i) {
    if (!control::notebynote::isNoteLine(t.list()[i])) continue;
    ++notes;
    EXPECT_EQ(song.at(t.eventOf(static_cast<int>(i))).kind.substr(0, 2), "FM") << i;
  }
  EXPECT_GT(melody, 20);
  EXPECT_EQ(notes, melody);
}

}  // namespace
}  // namespace lyravo::test
