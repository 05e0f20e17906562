// The note of the current line: channel and velocity by channel layout,
// play mode and line kind; silent placeholders; trill accent; section markers.
#include <gtest/gtest.h>

#include "MidiOutputSupport.h"
#include "playback/Scheduler.h"

namespace lyravo::test {
namespace {

// Line velocity 80, velocity gap 15. Melody map halves, accompaniment map
// quarters, so: melody on two channels FM(80 + 15) = 47; melody on one
// channel FM(80) + 15 = 55; accompaniment FA(80) = 20.
struct EmitRow {
  int layout;
  const char* playMode;
  int screenState;
  const char* kind;
  int status;  // 0 = nothing sent
  int velocity;
  int device;  // 0 accompaniment device, 1 melody device
};

class EmitTable : public ::testing::TestWithParam<EmitRow> {};

TEST_P(EmitTable, ChannelAndVelocityFollowLayoutModeAndKind) {
  const EmitRow& row = GetParam();
  MidiFixture f;
  f.session.settings.channelLayout = static_cast<song::ChannelLayout>(row.layout);
  f.session.settings.playMode = row.playMode;
  f.session.screen.screenState = row.screenState;
  f.out.Ouverture();
  f.devices.clearSent();
  f.addLine(row.kind, 60, 80);

  f.out.EmettreMidi(midi::kNoteOn);

  if (row.status == 0) {
    EXPECT_TRUE(f.sent().empty());
    return;
  }
  ASSERT_EQ(f.sent().size(), 1u);
  EXPECT_EQ(f.sent()[0].status, row.status);
  EXPECT_EQ(f.sent()[0].data1, 60);
  EXPECT_EQ(f.sent()[0].data2, row.velocity);
  EXPECT_EQ(f.sent()[0].device, row.device);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, EmitTable,
    ::testing::Values(
        // Two channels, accompaniment on 1 (23) or on 2 (1143).
        EmitRow{23, "Duo", 14, "FM", 145, 47, 1}, EmitRow{23, "Duo", 14, "nFM+", 145, 47, 1},
        EmitRow{23, "Mélodie", 14, "FA", 144, 20, 0}, EmitRow{23, "Duo", 14, "nFA+", 144, 20, 0},
        EmitRow{23, "Duo", 14, "FA-", 144, 0, 0}, EmitRow{1143, "Duo", 14, "FM+", 144, 47, 0},
        EmitRow{1143, "Duo", 14, "FA", 145, 20, 1}, EmitRow{1143, "Duo", 14, "F1E", 144, 0, 0},
        EmitRow{23, "Accpt", 14, "FM", 144, 20, 0}, EmitRow{1143, "Accpt", 14, "FM", 145, 20, 1},
        EmitRow{1143, "Audio", 14, "nFA", 145, 20, 1},
        // Audio: the recording plays the melody.
        EmitRow{23, "Audio", 14, "FM", 0, 0, 0}, EmitRow{1143, "Audio", 14, "FM+", 0, 0, 0},
        // One channel: 1 (22) or 2 (1166).
        EmitRow{22, "Duo", 14, "FM", 144, 55, 0}, EmitRow{22, "Duo", 14, "FA-", 144, 55, 0},
        EmitRow{22, "Duo", 14, "nFA-m", 144, 55, 0}, EmitRow{22, "Duo", 14, "FA+", 144, 20, 0},
        EmitRow{22, "Duo", 14, "F1E", 144, 0, 0}, EmitRow{1166, "Duo", 14, "FM", 145, 55, 1},
        EmitRow{1166, "Mélodie", 14, "nFA", 145, 20, 1}, EmitRow{1166, "Duo", 14, "FA*", 144, 0, 0},
        // Accompaniment only, or note-by-note listening: fixed velocity on the
        // layout's one channel, where its program went.
        EmitRow{1166, "Accpt", 14, "FA", 145, 65, 1}, EmitRow{22, "Audio", 14, "FA-", 144, 65, 0},
        EmitRow{22, "Duo", 18, "FM", 144, 65, 0}, EmitRow{1166, "Duo", 18, "FA", 145, 65, 1},
        // Any other layout: two channels, everything on channel 1.
        EmitRow{21, "Duo", 14, "FM", 144, 47, 0}, EmitRow{21, "Duo", 14, "FA", 144, 20, 0},
        EmitRow{21, "Accpt", 14, "FM", 144, 20, 0}));

TEST(EmettreMidi, PlaceholderAndSilentLinesGoOutWithVelocityZero) {
  MidiFixture f;
  f.session.settings.channelLayout = song::ChannelLayout::Accpt1;
  f.out.Ouverture();
  f.devices.clearSent();

  f.addLine("FA", 1, 80);
  f.out.EmettreMidi(midi::kNoteOn);
  f.addLine("FM", 64, 0);
  f.out.EmettreMidi(midi::kNoteOn);
  f.addLine("nFA", 1, 0);
  f.out.EmettreMidi(128);  // the placeholder's note-off is never sent

  ASSERT_EQ(f.sent().size(), 2u);
  EXPECT_EQ(f.sent()[0].data1, 1);
  EXPECT_EQ(f.sent()[0].data2, 0);
  EXPECT_EQ(f.sent()[1].data1, 64);
  EXPECT_EQ(f.sent()[1].data2, 0);
}

TEST(EmettreMidi, TranspositionAndReferenceTone) {
  MidiFixture f;
  f.out.Ouverture();
  f.devices.clearSent();
  f.session.settings.transposition = -3;
  f.addLine("FA", 60);
  f.out.EmettreMidi(midi::kNoteOn);

  // While the transposition panel sounds its reference tone, the note is
  // the one chosen in the list (middle C for the value 0, index 7).
  f.view.index["lstListe"] = 7;
  f.session.scheduler().soundReferenceTone();
  f.out.EmettreMidi(midi::kNoteOn);

  ASSERT_EQ(f.sent().size(), 2u);
  EXPECT_EQ(f.sent()[0].data1, 57);
  EXPECT_EQ(f.sent()[1].data1, 60);
}

TEST(EmettreMidi, VelocityLimitsAndTrillAccent) {
  MidiFixture f;
  f.session.settings.channelLayout = song::ChannelLayout::AllOn1;
  f.session.settings.velocityOffset = 77;
  f.out.Ouverture();
  f.devices.clearSent();

  f.addLine("FM", 60, 120);  // 60 + 77 = 137: too loud, becomes 50
  f.out.EmettreMidi(midi::kNoteOn);

  f.session.settings.velocityOffset = -50;
  f.addLine("FM", 62, 40);  // 20 - 50: never below 0
  f.out.EmettreMidi(midi::kNoteOn);

  f.session.app.accentTrillsOn = true;
  auto& trill = f.addLine("FA", 64, 80);
  trill.editExtras().trillMark = "D";
  trill.editExtras().trillValue = 30;
  f.out.EmettreMidi(midi::kNoteOn);  // 20 + 30

  auto& silentTrill = f.addLine("FA", 65, 0);
  silentTrill.editExtras().trillMark = "A";
  silentTrill.editExtras().trillValue = 30;
  f.out.EmettreMidi(midi::kNoteOn);  // a silent line stays silent

  ASSERT_EQ(f.sent().size(), 4u);
  EXPECT_EQ(f.sent()[0].data2, 50);
  EXPECT_EQ(f.sent()[1].data2, 0);
  EXPECT_EQ(f.sent()[2].data2, 50);
  EXPECT_EQ(f.sent()[3].data2, 0);
}

TEST(EmettreMidi, TrillSoftPedalGoesToThePedalTargetAfterTheNote) {
  MidiFixture f;
  f.session.settings.channelLayout = song::ChannelLayout::Accpt2;  // accompaniment, and its pedal, on channel 2
  f.session.app.accentTrillsOn = true;
  f.out.Ouverture();
  f.devices.clearSent();

  f.addLine("FA", 60).editExtras().softMark = "P";
  f.out.EmettreMidi(midi::kNoteOn);
  EXPECT_TRUE(f.out.trillSoftDown());
  EXPECT_TRUE(f.out.pedalDown(midi::kSoftPedal));
  f.addLine("FA", 62).editExtras().trillMark = "F";
  f.out.EmettreMidi(midi::kNoteOn);
  EXPECT_FALSE(f.out.trillSoftDown());

  ASSERT_EQ(f.sent().size(), 4u);
  EXPECT_EQ(f.sent()[0].status, 145);
  EXPECT_EQ(f.sent()[1].status, 177);
  EXPECT_EQ(f.sent()[1].data1, 67);
  EXPECT_EQ(f.sent()[1].data2, 127);
  EXPECT_EQ(f.sent()[3].status, 177);
  EXPECT_EQ(f.sent()[3].data2, 0);
}

TEST(EmettreMidi, SectionMarkersAdvanceTheSectionAndSendNothing) {
  MidiFixture f;
  f.out.Ouverture();
  f.devices.clearSent();
  int refreshed = 0;
  f.out.setPointAJour([&] { ++refreshed; });
  auto& song = f.session.song;
  song.sectionCount = 3;
  song.currentSection = 1;
  song.shownSection = 1;

  f.addLine("FS", 0);
  f.out.EmettreMidi(midi::kNoteOn);
  EXPECT_EQ(song.currentSection, 2);
  EXPECT_EQ(song.shownSection, 1);
  EXPECT_EQ(refreshed, 0);

  f.addLine("FR", 0);
  f.out.EmettreMidi(midi::kNoteOn);
  f.out.EmettreMidi(midi::kNoteOn);  // already at the last section
  EXPECT_EQ(song.currentSection, 3);
  EXPECT_EQ(song.shownSection, 3);
  EXPECT_EQ(refreshed, 2);
  EXPECT_TRUE(f.sent().empty());
}

TEST(EmettreMidi, PerStaffRoutingUsesTheStaffSlotAndItsChannel) {
  MidiFixture f;
  f.perStaff({0, 2}, {1, 5});
  // Staves numbered 4 and 7: slots 1 and 2.
  f.session.song.staffList = {0, 4, 7, 101, 102};
  f.session.app.staffDevice[1] = 0;
  f.session.app.staffDevice[2] = 2;
  f.out.Ouverture();
  f.devices.clearSent();

  f.addLine("FM", 60, 80, 7);
  f.out.EmettreMidi(143 + 5);  // the scheduler puts the staff's channel in the status

  EXPECT_EQ(f.out.currentStaff(), 2);
  ASSERT_EQ(f.sent().size(), 1u);
  EXPECT_EQ(f.sent()[0].status, 148);
  EXPECT_EQ(f.sent()[0].data2, 20);  // per-staff notes use the accompaniment map
  EXPECT_EQ(f.sent()[0].device, 2);
}

}  // namespace
}  // namespace lyravo::test
