// The tracks of an exported MIDI file: one per device, note-offs only for
// notes that sound, nothing left sounding at the end.
#include <gtest/gtest.h>

#include "control/render/Export.h"

namespace lyravo::test {
namespace {

using control::render::Performed;

Performed at(long ms, int device, int status, int d1, int d2) { return {ms * 1000LL, device, status, d1, d2, 0}; }

TEST(ExportTracks, OneTrackPerDeviceAndOnlyTheNoteOffsOfSoundingNotes) {
  const std::vector<Performed> performed = {
      at(-2, 1, 0xC1, 40, 0),   // the opening's program, before the first step
      at(0, 0, 0x90, 60, 80),
      at(0, 1, 0x91, 72, 90),
      at(0, 0, 0x80, 1, 0),     // the song's silent placeholder note
      at(250, 0, 0x80, 60, 0),
      at(250, 0, 0x90, 62, 0),  // a note-on without velocity for a silent note
      at(500, 1, 0x91, 72, 0),  // note-on without velocity ends the sounding 72
      at(500, 0, 0x90, 64, 70),
      at(900, 0, 0xB0, 64, 0),  // the stop: pedal up...
      at(900, 0, 0x80, 60, 0),  // ...and the extra note-offs of notes already off
      at(900, 1, 0x81, 72, 0),
  };
  const auto tracks = control::render::performanceTracks(performed, {"Piano", "Strings"});
  ASSERT_EQ(tracks.size(), 2u);
  EXPECT_EQ(tracks[0].name, "Piano");
  EXPECT_EQ(tracks[1].name, "Strings");

  auto text = [](const smf::SmfTrackOut& t) {
    std::string s;
    for (const auto& m : t.messages) {
      s += std::to_string(m.ms) + ":" + std::to_string(m.status) + "/" + std::to_string(m.data1) + "/" +
           std::to_string(m.data2) + " ";
    }
    return s;
  };
  // Note 64 still sounds when the messages end: released there.
  EXPECT_EQ(text(tracks[0]), "0:144/60/80 250:128/60/0 500:144/64/70 900:176/64/0 900:128/64/0 ");
  EXPECT_EQ(text(tracks[1]), "0:193/40/0 0:145/72/90 500:145/72/0 ");
}

TEST(ExportTracks, TheBeatFollowsTheSongTempoAndTheExtensionChoosesTheFile) {
  EXPECT_EQ(control::render::msPerBeatOf(120), 500);
  EXPECT_EQ(control::render::msPerBeatOf(100), 600);
  EXPECT_EQ(control::render::msPerBeatOf(72), 833);
  EXPECT_EQ(control::render::msPerBeatOf(0), 500);
  using control::render::ExportKind;
  using control::render::exportKindOf;
  EXPECT_EQ(exportKindOf("/m/Song.mid"), ExportKind::kMidi);
  EXPECT_EQ(exportKindOf("/m/Song.MIDI"), ExportKind::kMidi);
  EXPECT_EQ(exportKindOf("/m/Song.Wav"), ExportKind::kWav);
  EXPECT_EQ(exportKindOf("/m/Song.q@n"), ExportKind::kUnknown);
  EXPECT_EQ(exportKindOf("/m/mid"), ExportKind::kUnknown);
}

}  // namespace
}  // namespace lyravo::test
