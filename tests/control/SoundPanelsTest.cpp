// The velocity, volume, transposition and pitch panels as the musician
// drives them: what each confirm stores, the velocity maps it rebuilds, the
// main volume it sends, and the reference tone that must not outlive the panel.
#include <gtest/gtest.h>

#include "control/InterpretationRig.h"
#include "playback/Scheduler.h"
#include "support/SentMessages.h"

namespace {

using namespace lyravo;
using test::InterpretationRig;
namespace screen = app::screen;

// An ASSERT in a void helper returns only from the helper, so a failed load is reported and the
// test runs on.
void openSong(InterpretationRig& r) {
  ASSERT_TRUE(r.load());
  ASSERT_EQ(r.state(), screen::kPerformance);
}

// The melody option with no gap, so that the sliders show the range itself.
void melodyOption(InterpretationRig& r) {
  r.session.settings.velocityOffset = 0;
  r.click("cmdVelo");
  ASSERT_EQ(r.state(), screen::kVelocity);
  r.view.setChecked("optAccpt", false);
  r.view.setChecked("optDuo", true);
  r.click("optDuo");
}

TEST(VelocityPanel, TheMelodyMapFollowsTheRangeAndExtrapolates) {
  InterpretationRig r;
  openSong(r);
  auto& song = r.song();
  song.songFMVelocityMin = 60;
  song.songFMVelocityMax = 100;
  melodyOption(r);
  // Written range 60 to 100 is stretched onto 40 to 120, twice the step. So 80 stays 80, 60 gives
  // 40, 100 gives 120, and 50 below the range gives 20. 127 and 1 keep their values.
  r.slide("Slider2", 40);
  r.slide("Slider1", 120);
  r.click("cmdOK");
  EXPECT_EQ(r.state(), screen::kVelocity);  // confirm keeps the panel open
  const struct {
    int written, sent;
  } cases[] = {{80, 80}, {60, 40}, {100, 120}, {50, 20}, {127, 127}, {1, 1}};
  for (const auto& c : cases) {
    EXPECT_EQ(song.velocityMapFM[static_cast<std::size_t>(c.written)], c.sent) << c.written;
  }
  EXPECT_TRUE(r.session.settings.songSettingsDirty);
  EXPECT_TRUE(r.view.isVisible("lblVolume"));
}

// Slider2 is the bottom and Slider1 the top. The one moved last gives way: a top of 30 under a
// bottom of 50 becomes 51.
TEST(VelocityPanel, ATopDraggedBelowTheBottomSnapsAboveIt) {
  InterpretationRig r;
  openSong(r);
  melodyOption(r);
  r.slide("Slider2", 50);
  r.slide("Slider1", 30);
  EXPECT_EQ(r.session.settings.fmVelocityMin, 50);
  EXPECT_EQ(r.session.settings.fmVelocityMax, 51);
  EXPECT_EQ(r.view.value("Slider1"), 51);
  // The accompaniment bottom dragged above its top snaps below it.
  r.view.setChecked("optDuo", false);
  r.view.setChecked("optAccpt", true);
  r.click("optAccpt");
  r.slide("Slider1", 70);
  // The accompaniment bottom of 90 over a top of 70 becomes 69.
  r.slide("Slider2", 90);
  EXPECT_EQ(r.session.settings.faVelocityMin, 69);
  EXPECT_EQ(r.session.settings.faVelocityMax, 70);
}

TEST(VelocityPanel, TheGapSliderSetsTheOffset) {
  InterpretationRig r;
  openSong(r);
  r.click("cmdVelo");
  r.view.setChecked("optAccpt", false);
  r.view.setChecked("optEcart", true);
  r.click("optEcart");
  // The slider shows the offset plus 50, a stored 15 showing 65, so 30 stores -20.
  EXPECT_EQ(r.view.value("Slider1"), 15 + 50);
  r.slide("Slider1", 30);
  r.click("cmdOK");
  EXPECT_EQ(r.session.settings.velocityOffset, -20);
  // The label is message 173 followed by the offset.
  EXPECT_EQ(r.view.text("lblSlider"), r.session.messages(173) + "-20");
}

TEST(VolumePanel, TheSecondChannelOfLayout23) {
  InterpretationRig r;
  openSong(r);
  auto& st = r.session.settings;
  st.channelLayout = song::ChannelLayout::Accpt1;
  st.volumeChannel1Text = "100";
  r.click("cmdVolume");
  ASSERT_EQ(r.state(), screen::kVolume);
  // Layout Accpt1 has two channels to choose from.
  EXPECT_EQ(r.view.items("lstListe"), (std::vector<std::string>{"1 ", "2 "}));
  // The volume list's index is the volume less one: 100 shows at 99, 127 at 126, and index 89
  // stores "90".
  EXPECT_EQ(r.view.listIndex("lstChoix"), 99);
  // Confirming at once keeps the stored volume.
  r.click("cmdOK");
  EXPECT_EQ(st.volumeChannel1Text, "100");
  EXPECT_EQ(st.volumeChannel2Text, "127");
  r.pick("lstListe", 1);
  EXPECT_EQ(r.view.listIndex("lstChoix"), 126);
  r.view.setListIndex("lstChoix", 89);
  r.click("cmdOK");
  EXPECT_EQ(st.volumeChannel2Text, "90");
  EXPECT_EQ(st.volumeChannel1Text, "100");
  // "+" moves to the next channel, never past the second in layout 23.
  EXPECT_TRUE(r.type("lstListe", '+'));
  EXPECT_EQ(r.view.listIndex("lstListe"), 1);
}

TEST(VolumePanel, TheVolumeIsSentAtOnceAndAtEveryStart) {
  InterpretationRig r;
  openSong(r);
  r.session.settings.channelLayout = song::ChannelLayout::Accpt1;
  auto volumes = [&r] {
    std::vector<std::pair<int, int>> out;
    for (const auto& m : r.devices.sent()) {
      // Control changes (status 0xB0 to 0xBF) on controller 7, with status and value: 176 is the
      // first channel, 177 the second.
      if ((m.status & 0xF0) == 0xB0 && m.data1 == 7) out.emplace_back(m.status, m.data2);
    }
    return out;
  };
  r.session.midi().Ouverture();
  EXPECT_TRUE(volumes().empty());  // nothing chosen yet: the synthesizer keeps its own
  r.click("cmdVolume");
  r.view.setListIndex("lstChoix", 79);
  // Index 79 sends volume 80 on the first channel; the second gets its 127.
  r.click("cmdOK");
  EXPECT_EQ(volumes(), (std::vector<std::pair<int, int>>{{176, 80}, {177, 127}}));
  r.devices.clearSent();
  // After clearing, Ouverture sends the stored volumes again.
  r.session.midi().Ouverture();
  EXPECT_EQ(volumes(), (std::vector<std::pair<int, int>>{{176, 80}, {177, 127}}));
}

TEST(TranspositionPanel, ConfirmStoresTheTranspositionOrTheSoloistsKey) {
  InterpretationRig r;
  openSong(r);
  r.click("cmdTranspo");
  ASSERT_EQ(r.state(), screen::kTransposition);
  // The list starts at index 7 for no transposition, and index 5 stores -2.
  EXPECT_EQ(r.view.listIndex("lstListe"), 7);
  r.pick("lstListe", 5);
  r.click("cmdOK");
  EXPECT_EQ(r.session.settings.transposition, -2);
  EXPECT_EQ(r.view.text("lblTranspo"), "-2");
  r.view.setChecked("optDuo", false);
  r.view.setChecked("optAccpt", true);
  r.click("optAccpt");
  r.pick("lstListe", 9);
  EXPECT_EQ(r.view.text("lblTessiture"), r.session.messages(154) + r.session.messages(234));
  r.click("cmdOK");
  // Confirming the soloist's key leaves the transposition as it was.
  EXPECT_EQ(r.session.settings.keyTone, 2);
  EXPECT_EQ(r.session.settings.soloKeyName, r.session.messages(234));
  EXPECT_EQ(r.session.settings.transposition, -2);
  r.click("cmdOK1");
}

TEST(TranspositionPanel, TheReferenceToneStopsWhenThePanelCloses) {
  InterpretationRig r;
  openSong(r);
  r.click("cmdTranspo");
  r.view.setChecked("optDuo", false);
  r.view.setChecked("optAccpt", true);
  // Choosing the key option starts the reference tone on the scheduler.
  r.click("optAccpt");  // the key 0: middle C
  EXPECT_EQ(r.session.scheduler().step(), playback::Step::ReferenceTone);
  r.advance(1100);
  const auto notes = test::noteOnsOf(r.devices);
  ASSERT_FALSE(notes.empty());
  // After 1100 ms the last note sounded is 60.
  EXPECT_EQ(notes.back().data1, 60);
  r.click("cmdOK1");
  // Closing stops the scheduler and the clock, with no note left sounding.
  EXPECT_EQ(r.session.scheduler().step(), playback::Step::Silent);
  EXPECT_FALSE(r.clock.enabled());
  EXPECT_EQ(test::soundingNotesOf(r.devices), 0);
  EXPECT_EQ(r.state(), screen::kPerformance);
  // Back to the transposition option also stops it.
  r.click("cmdTranspo");
  r.view.setChecked("optDuo", false);
  r.view.setChecked("optAccpt", true);
  r.click("optAccpt");
  r.view.setChecked("optAccpt", false);
  r.view.setChecked("optDuo", true);
  r.click("optDuo");
  // Leaving the key option for the transposition option stops the tone too.
  EXPECT_EQ(r.session.scheduler().step(), playback::Step::Silent);
}

TEST(PitchPanel, LeadsToTheTessituraOnly) {
  InterpretationRig r;
  openSong(r);
  int opened = 0;
  // The counter shows the tessitura is opened once, through the panels' hook.
  r.panels.openTessitura = [&opened] { ++opened; };
  r.click("cmdTessiture");
  ASSERT_EQ(r.state(), screen::kPitch);
  EXPECT_EQ(r.view.text("cmdTriAuteur"), r.session.messages(88));
  // The button labelled by message 88 is shown and the title button hidden.
  EXPECT_FALSE(r.view.isVisible("cmdTriTitre"));
  r.click("cmdTriAuteur");
  EXPECT_EQ(opened, 1);
  r.click("cmdOK");
  EXPECT_EQ(r.state(), screen::kPerformance);
}

}  // namespace
