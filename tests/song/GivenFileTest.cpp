// A file double-clicked in a file manager: an interpretation opens its song.
#include <gtest/gtest.h>

#include "control/song/LoadPipeline.h"

using lyravo::song::songOfGivenFile;

TEST(SongOfGivenFile, InterpretationStandsForItsSong) {
  const struct {
    const char* given;
    const char* song;
  } cases[] = {
      {"/m/Songs/Greensleevesb.qun", "/m/Songs/Greensleeves.q@n"},
      {"/m/Songs/Ode an die FreudeA.QUN", "/m/Songs/Ode an die Freude.q@n"},
      {"/m/Songs/Greensleeves.q@n", "/m/Songs/Greensleeves.q@n"},
      {"/m/Midi/bach.mid", "/m/Midi/bach.mid"},
      {"/m/Songs/b.qun", "/m/Songs/b.qun"},  // no song name before the letter
      {"/m/Songs/.qun", "/m/Songs/.qun"},
  };
  for (const auto& c : cases) EXPECT_EQ(songOfGivenFile(c.given), c.song) << c.given;
}
