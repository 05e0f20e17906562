// Where a note lies on the drawn keyboards, and back.
#include <gtest/gtest.h>

#include "song/Pitch.h"

namespace lyravo::test {
namespace {

TEST(CalculerNoteClaviers, WhiteAndBlackKeysAndNotesOffTheKeyboard) {
  const std::pair<long, long> cases[] = {{21, 1},   {22, -1}, {24, 3},  {60, 24}, {61, -24},
                                         {108, 52}, {20, 0},  {109, 0}, {23, 2},  {106, -50}};
  for (auto [note, key] : cases) EXPECT_EQ(song::CalculerNoteClaviers(note), key) << note;
}

// Every note of the 88 keys is found again from its key, so a click sounds
// exactly the note that lights that key.
TEST(CalculerNoteClaviers, EveryKeySoundsTheNoteThatLightsIt) {
  for (long note = song::kLowestKeyNote; note <= song::kHighestKeyNote; ++note) {
    const long key = song::CalculerNoteClaviers(note);
    ASSERT_NE(key, 0) << note;
    if (key < 0) {
      EXPECT_TRUE(song::blackKeyExists(static_cast<int>(-key))) << note;
    }
    EXPECT_EQ(song::noteOfKey(key), note) << note;
  }
}

TEST(CalculerNoteClaviers, BlackKeysAfterBAndEAreHidden) {
  for (int hidden : {2, 5, 9, 12, 51}) EXPECT_FALSE(song::blackKeyExists(hidden)) << hidden;
  for (int shown : {1, 3, 4, 6, 7, 8, 50}) EXPECT_TRUE(song::blackKeyExists(shown)) << shown;
  EXPECT_EQ(song::noteOfKey(-2), 0);  // no note for a key that does not exist
  EXPECT_EQ(song::noteOfKey(53), 0);
}

}  // namespace
}  // namespace lyravo::test
