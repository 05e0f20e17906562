// The Long pause: presses during a fermata in accompaniment-only play.
#include <gtest/gtest.h>

#include "control/KeysRig.h"

namespace lyravo::test {
namespace {

// A fermata of the song (bipedal form) on note 50, whose passage runs up to
// the end mark on note 53; note 55 follows it.
std::vector<std::vector<Line>> songWithFermata(long start, long end) {
  // start goes into longStartMark of the note-50 line and end into longEndMark of the note-53
  // line. The closing 3000 ms note keeps the song running past every check.
  return {{{"FA", 48, 300},
           {"nFA", 48, 0},
           {"FA", 50, 300, start},
           {"nFA", 50, 0},
           {"FA", 52, 300},
           {"nFA", 52, 0},
           {"FA", 53, 300, 0, end},
           {"nFA", 53, 0},
           {"FA", 55, 300},
           {"nFA", 55, 0},
           {"FA", 57, 3000},
           {"nFA", 57, 0}}};
}

// In accompaniment-only play, 320 ms is just past the first note's 300 ms. The presses of Space
// then pause, resume and stop in turn.
TEST(KeysLongPause, FirstPressPausesWithTheFlashingMessageSecondResumesThirdStops) {
  KeysRig rig;
  rig.setSong(songWithFermata(111, 112));
  rig.session.settings.playMode = "Accpt";
  rig.space();
  rig.advance(320);  // the fermata passage is being timed
  ASSERT_EQ(rig.session.scheduler().longPause(), playback::LongPause::Timed);

  rig.space();
  EXPECT_TRUE(rig.session.screen.isPlaying);
  EXPECT_EQ(rig.session.scheduler().longPause(), playback::LongPause::Waiting);
  EXPECT_EQ(rig.view.texts["lblLong"], rig.session.messages(223));
  // The clock is disabled while waiting, so the 5000 ms below cannot reach note 55.
  EXPECT_FALSE(rig.clock.enabled());

  // The song waits: nothing sounds however long the musician holds it.
  rig.advance(5000);
  EXPECT_FALSE(rig.sentNoteOn(55));

  rig.space();
  EXPECT_TRUE(rig.session.screen.isPlaying);
  EXPECT_EQ(rig.session.scheduler().longPause(), playback::LongPause::None);
  EXPECT_TRUE(rig.clock.enabled());
  EXPECT_EQ(rig.view.texts["lblLong"], "");
  rig.advance(1000);
  EXPECT_TRUE(rig.sentNoteOn(55));
  // After resuming, play goes on at note 55, and the passage from note 50 to note 53 is skipped.
  EXPECT_FALSE(rig.sentNoteOn(52)) << "the fermata passage is not played in accompaniment-only play";

  rig.space();
  EXPECT_FALSE(rig.session.screen.isPlaying);
  EXPECT_EQ(rig.openDevices(), 0);
}

// Each round starts, pauses, resumes and stops, and records the label's back colour at the pause.
TEST(KeysLongPause, TheLabelFlashesBetweenItsTwoColourPairsFromOnePauseToTheNext) {
  KeysRig rig;
  rig.setSong(songWithFermata(111, 112));
  rig.session.settings.playMode = "Accpt";
  std::vector<unsigned> backs;
  for (int round = 0; round < 2; ++round) {
    rig.space();  // start
    rig.advance(320);
    ASSERT_EQ(rig.session.scheduler().longPause(), playback::LongPause::Timed);
    rig.space();  // pause
    backs.push_back(rig.view.backColor["lblLong"]);
    rig.space();  // resume
    rig.space();  // stop
    ASSERT_FALSE(rig.session.screen.isPlaying);
    // Section 2 is the only phrase, since section 1 is the preamble, so each round meets the same
    // fermata.
    rig.session.song.currentSection = 2;
  }
  EXPECT_NE(backs[0], backs[1]);
}

// With marks 221 and 222, the song reaches Waiting on its own within 2000 ms, and one Space
// resumes it.
TEST(KeysLongPause, AnAutoskipFermataWaitsForOnePressThatResumes) {
  KeysRig rig;
  rig.setSong(songWithFermata(221, 222));
  rig.session.settings.playMode = "Accpt";
  rig.space();
  rig.advance(2000);
  ASSERT_EQ(rig.session.scheduler().longPause(), playback::LongPause::Waiting);
  EXPECT_FALSE(rig.sentNoteOn(55));
  rig.space();
  EXPECT_TRUE(rig.session.screen.isPlaying);
  rig.advance(1000);
  EXPECT_TRUE(rig.sentNoteOn(55));
}

// In Duo play the scheduler never enters a pause, so Space simply stops.
TEST(KeysLongPause, InDuoPlayTheFermataOnlyBlinksAndAPressStops) {
  KeysRig rig;
  rig.setSong(songWithFermata(111, 112));
  rig.session.settings.playMode = "Duo";
  rig.space();
  rig.advance(320);
  EXPECT_EQ(rig.session.scheduler().longPause(), playback::LongPause::None);
  rig.space();
  EXPECT_FALSE(rig.session.screen.isPlaying);
}

}  // namespace
}  // namespace lyravo::test
