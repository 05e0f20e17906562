// Sample preloading on the virtual clock: every note the accompaniment uses
// is struck once per velocity at a whisper, then the volume comes back and
// the closing scale plays; Space stops it at its next step.
#include <gtest/gtest.h>

#include "../support/RecordingView.h"
#include "../support/SessionRig.h"
#include "control/synth/Preloading.h"

namespace lyravo::test {
namespace {

class PreloadingTest : public ::testing::Test, protected SessionRig<RecordingView> {
 protected:
  PreloadingTest() {
    playOnVirtualClock();
    auto& song = session.song;
    song.events.resize(9);
    song.eventCount = 8;
    const struct {
      const char* kind;
      long note;
      int velocity;
      long delay;
    } lines[] = {{"FR", 0, 0, 0},       {"FA", 60, 50, 400}, {"nFA", 60, 0, 0},   {"FA", 60, 80, 300},
                 {"nFA", 60, 0, 0},     {"FA", 64, 70, 2000}, {"nFA", 64, 0, 0}, {"FR", 0, 0, 0}};
    for (long i = 1; i <= 8; ++i) {
      auto& e = song.at(i);
      e.kind = lines[i - 1].kind;
      e.note = lines[i - 1].note;
      e.velocity = lines[i - 1].velocity;
      e.delay = e.delayMs = lines[i - 1].delay;
    }
    song.sectionStart = {0, 1, 1};
    song.sectionCount = 2;
    session.settings.volumeSingleText = "100";
    session.screen.screenState = app::screen::kPerformance;
  }
  std::vector<std::pair<int, int>> noteOns() const {
    std::vector<std::pair<int, int>> ons;
    for (const auto& m : devices.sent()) {
      if (m.status == 144 && m.data2 > 0) ons.emplace_back(m.data1, m.data2);
    }
    return ons;
  }
  control::synth::Preloading preloading{session};
};

TEST_F(PreloadingTest, EachNoteSoundsOnceAtEachVelocityThenTheVolumeAndTheScale) {
  preloading.JouerSteinberg();
  EXPECT_TRUE(session.keyHooks.preloadRunning());
  advance(5000);
  // The volume goes down to a whisper before the first note.
  bool whisperFirst = false;
  for (const auto& m : devices.sent()) {
    if (m.status == 144) break;
    whisperFirst = whisperFirst || (m.status == 176 && m.data1 == 7 && m.data2 == 1);
  }
  EXPECT_TRUE(whisperFirst);
  EXPECT_FALSE(preloading.running());
  const auto ons = noteOns();
  ASSERT_GE(ons.size(), 3u);
  EXPECT_EQ(ons[0], std::make_pair(60, 80));  // the shortest first
  EXPECT_EQ(ons[1], std::make_pair(60, 50));
  EXPECT_EQ(ons[2], std::make_pair(64, 70));
  bool volumeBack = false;
  for (const auto& m : devices.sent()) volumeBack = volumeBack || (m.status == 176 && m.data1 == 7 && m.data2 == 100);
  EXPECT_TRUE(volumeBack);
  EXPECT_GT(ons.size(), 3u) << "the closing scale follows";
  EXPECT_EQ(session.screen.screenState, app::screen::kPerformance);
}

TEST_F(PreloadingTest, SpaceStopsItAtItsNextStepWithTheVolumeBack) {
  preloading.JouerSteinberg();
  advance(100);
  session.keyHooks.stopPreload();  // what Space does while it runs
  advance(1000);
  EXPECT_FALSE(preloading.running());
  EXPECT_EQ(noteOns().size(), 1u) << "no note after the stop, and no closing scale";
  EXPECT_EQ(devices.sent().back().status, 176);
  EXPECT_EQ(devices.sent().back().data2, 100);
  EXPECT_EQ(session.screen.screenState, app::screen::kPerformance);
  EXPECT_FALSE(clock.enabled());
}

// The progress borrows the Long label at its own size; the label's size
// comes back however the preloading ends, or every later Long caption and
// cue would show at the progress size.
TEST_F(PreloadingTest, TheLongLabelGetsItsOwnSizeBackAtTheEndAndAtTheStop) {
  for (const bool stopped : {false, true}) {
    SCOPED_TRACE(stopped ? "stopped by Space" : "run to its end");
    view.setFontSize("lblLong", 40);
    preloading.JouerSteinberg();
    advance(100);
    EXPECT_EQ(view.fontSize("lblLong"), 24) << "the progress size while it runs";
    EXPECT_FALSE(view.text("lblLong").empty());
    if (stopped) session.keyHooks.stopPreload();
    advance(5000);
    ASSERT_FALSE(preloading.running());
    EXPECT_EQ(view.fontSize("lblLong"), 40);
    EXPECT_EQ(view.text("lblLong"), "");
  }
}

}  // namespace
}  // namespace lyravo::test
