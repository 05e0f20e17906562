// Listening note by note (screen state 18): each melody note sounds
// npnRepeats times, one second on and one second off, the list follows,
// the keys move the listening, and the end of the melody returns to the list.
#include <gtest/gtest.h>

#include "control/NoteByNoteRig.h"

namespace lyravo::test {
namespace {

constexpr int kSpace = 32, kUp = 38, kDown = 40, kHome = 36, kEnd = 35, kF7 = 118, kKeyA = 65;

struct ListenFixture : ::testing::Test {
  void SetUp() override {
    ASSERT_TRUE(t.load("note_list.q@n"));
    t.open();
  }
  NoteByNoteRig t;
};

TEST_F(ListenFixture, EachNoteSoundsNpnRepeatsTimesThenTheNext) {
  for (int repeats : {1, 3}) {
    NoteByNoteRig r;
    ASSERT_TRUE(r.load("note_list.q@n"));
    r.open();
    r.session.scheduler().setListeningRepeats(repeats);
    r.key(kSpace);
    ASSERT_EQ(r.session.screen.screenState, 18);
    EXPECT_EQ(r.selection(), 4);  // the first note of the phrase
    // Each note takes 2 x repeats steps of one second.
    r.clock.advance(1000L * (2 * repeats * 2 + 1) + 500);
    EXPECT_EQ(r.selection(), 8) << repeats;  // the third note, Fa#
    EXPECT_EQ(r.session.song.currentLine, 17);
    r.clock.advance(60000);
    std::vector<std::pair<int, int>> expected;
    for (int n : {62, 64, 66, 67, 69, 70, 72, 74}) expected.emplace_back(n, repeats);
    std::vector<std::pair<int, int>> got;
    for (int n : r.notesOn()) {
      if (!got.empty() && got.back().first == n) {
        ++got.back().second;
      } else {
        got.emplace_back(n, 1);
      }
    }
    EXPECT_EQ(got, expected) << repeats;
    // After the last note: back to the list, listening stopped.
    EXPECT_EQ(r.session.screen.screenState, 5);
    EXPECT_FALSE(r.session.screen.isPlaying);
    EXPECT_FALSE(r.clock.enabled());
    EXPECT_EQ(r.selection(), 17);  // the last note (no Long lines in this list)
  }
}

TEST_F(ListenFixture, ListeningStartsAtThePhraseShown) {
  t.select(11);
  t.key(117);  // F6 onto the key signature of phrase 2
  ASSERT_EQ(t.session.song.currentSection, 3);
  t.key(kSpace);
  EXPECT_EQ(t.selection(), 13);
  EXPECT_EQ(t.session.song.currentLine, 25);
  t.clock.advance(1500);
  EXPECT_EQ(t.notesOn(), std::vector<int>({69}));
}

TEST_F(ListenFixture, KeysMoveTheListeningAndOthersStopIt) {
  t.session.scheduler().setListeningRepeats(2);
  t.key(kSpace);
  t.clock.advance(1500);  // 62 sounds once
  // Down: the next note from the one heard, whatever the list box did.
  t.select(t.selection() + 1);
  t.key(kDown);
  EXPECT_EQ(t.selection(), 5);
  EXPECT_EQ(t.session.song.currentLine, 13);
  EXPECT_EQ(t.session.scheduler().listeningPhase(), 1);
  t.key(kDown);
  EXPECT_EQ(t.selection(), 8);  // over the measure and time signature lines
  t.key(kUp);
  EXPECT_EQ(t.selection(), 5);
  t.key(kEnd);
  EXPECT_EQ(t.selection(), 17);
  EXPECT_EQ(t.session.song.currentLine, 33);
  EXPECT_EQ(t.view.text("lblPoint"), t.session.messages(231) + "2");
  t.key(kHome);
  EXPECT_EQ(t.selection(), 4);
  EXPECT_EQ(t.session.song.currentLine, 10);
  t.devices.clearSent();
  t.clock.advance(4000);
  EXPECT_EQ(t.notesOn(), std::vector<int>({62, 62}));
  t.key(kF7);
  EXPECT_EQ(t.session.scheduler().listeningRepeats(), 3);
  EXPECT_EQ(t.view.text("lblMode"), t.session.messages(319) + "3");
  EXPECT_EQ(t.session.screen.screenState, 18);
  t.key(kKeyA);
  EXPECT_EQ(t.session.screen.screenState, 5);
  EXPECT_FALSE(t.session.screen.isPlaying);
  // The list's help is back in lblTempo.
  EXPECT_EQ(t.view.text("lblTempo").substr(0, t.session.messages(36).size()), t.session.messages(36));
}

TEST_F(ListenFixture, SpaceStopsAndNothingKeepsSounding) {
  t.key(kSpace);
  t.clock.advance(1500);
  ASSERT_FALSE(t.notesOn().empty());
  t.key(kSpace);
  EXPECT_EQ(t.session.screen.screenState, 5);
  EXPECT_FALSE(t.clock.enabled());
  const std::size_t sent = t.notesOn().size();
  t.clock.advance(5000);
  EXPECT_EQ(t.notesOn().size(), sent);
}

}  // namespace
}  // namespace lyravo::test
