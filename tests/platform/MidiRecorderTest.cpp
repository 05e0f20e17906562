#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "PlatformTestSupport.h"
#include "platform/midi/recorder/MidiRecorderBackend.h"
#include "platform/midi/smf/SmfFile.h"
#include "support/TempFolder.h"

using namespace lyravo::midi;
using lyravo::smf::readSmf;
using lyravo::test::TempFolder;

namespace {

struct Expected {
  long ms;
  int status, data1, data2;
};

// The channel messages of the only track, with their times.
std::vector<Expected> channelMessages(const lyravo::smf::SmfReadResult& r) {
  std::vector<Expected> out;
  if (r.file.tracks.empty()) return out;
  for (const auto& e : r.file.tracks[0].events)
    if (e.isChannelMessage()) out.push_back({std::lround(e.ms), e.status, e.data1(), e.data2()});
  return out;
}

bool operator==(const Expected& a, const Expected& b) {
  return a.ms == b.ms && a.status == b.status && a.data1 == b.data1 && a.data2 == b.data2;
}

void PrintTo(const Expected& e, std::ostream* os) {
  *os << "{" << e.ms << "ms " << std::hex << e.status << std::dec << " " << e.data1 << " " << e.data2 << "}";
}

}  // namespace

TEST(MidiRecorder, FileReadsBackWithEveryMessageAndItsTime) {
  TempFolder dir;
  long now = 5000;  // the recording starts at the first open, whatever the clock says
  MidiRecorderBackend rec;
  rec.setClock([&] { return now; });
  rec.setOutputPath(dir.file("take.mid"));

  MidiHandle h = 0;
  ASSERT_EQ(rec.open(0, h), kMidiOk);
  const std::vector<Expected> sent = {
      {0, 0xC0, 19, 0},       // program change: one data byte
      {0, 0x90, 60, 100},     // two messages at the same time
      {0, 0x90, 64, 90},
      {250, 0xB0, 64, 127},   // sustain pedal
      {1000, 0x80, 60, 0},
      {1000, 0x90, 64, 0},    // note off as velocity 0
      {70000, 0xE0, 0, 64},   // a delta time that needs a three-byte quantity
  };
  for (const auto& m : sent) {
    now = 5000 + m.ms;
    ASSERT_EQ(rec.send(h, packShortMessage(m.status, m.data1, m.data2)), kMidiOk);
  }
  ASSERT_EQ(rec.close(h), kMidiOk);
  EXPECT_EQ(rec.lastFile(), dir.file("take.mid"));

  const auto r = readSmf(dir.file("take.mid"));
  ASSERT_TRUE(r.ok()) << r.message;
  EXPECT_EQ(r.file.format, 0);
  ASSERT_EQ(r.file.tracks.size(), 1u);
  EXPECT_EQ(channelMessages(r), sent);
  EXPECT_EQ(r.file.tracks[0].events.back().metaType, 0x2F) << "track must end with End of Track";
}

TEST(MidiRecorder, SharedBetweenTwoOpensAndWrittenAtTheLastClose) {
  TempFolder dir;
  long now = 0;
  MidiRecorderBackend rec;
  rec.setClock([&] { return now; });
  rec.setOutputPath(dir.file("duo.mid"));
  MidiHandle accomp = 0, melody = 0;
  ASSERT_EQ(rec.open(0, accomp), kMidiOk);
  ASSERT_EQ(rec.open(0, melody), kMidiOk);
  now = 10;
  rec.send(accomp, packShortMessage(0x91, 48, 80));
  now = 20;
  rec.send(melody, packShortMessage(0x90, 72, 80));
  ASSERT_EQ(rec.close(melody), kMidiOk);
  EXPECT_FALSE(std::filesystem::exists(dir.file("duo.mid"))) << "written while a handle is still open";
  now = 30;
  rec.send(accomp, packShortMessage(0x81, 48, 0));
  ASSERT_EQ(rec.close(accomp), kMidiOk);

  const auto r = readSmf(dir.file("duo.mid"));
  ASSERT_TRUE(r.ok()) << r.message;
  EXPECT_EQ(channelMessages(r), (std::vector<Expected>{{10, 0x91, 48, 80}, {20, 0x90, 72, 80}, {30, 0x81, 48, 0}}));
  EXPECT_EQ(rec.send(accomp, packShortMessage(0x90, 1, 1)), kMidiInvalidHandle) << "send after close";
  EXPECT_EQ(rec.close(accomp), kMidiInvalidHandle) << "double close";
}

TEST(MidiRecorder, UnwritableFileIsReportedAndNothingIsLost) {
  TempFolder dir;
  std::ofstream(dir.file("not-a-folder")) << "x";
  MidiRecorderBackend rec;
  rec.setOutputPath(dir.file("not-a-folder/take.mid"));
  MidiHandle h = 0;
  ASSERT_EQ(rec.open(0, h), kMidiOk);
  rec.send(h, packShortMessage(0x90, 60, 100));
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(rec.close(h), kMidiWriteFailed);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("could not be written"), std::string::npos);
  EXPECT_EQ(rec.pending().size(), 1u);

  // The musician fixes the path; the next session's close saves the earlier take too.
  rec.setOutputPath(dir.file("take.mid"));
  ASSERT_EQ(rec.open(0, h), kMidiOk);
  rec.send(h, packShortMessage(0x80, 60, 0));
  ASSERT_EQ(rec.close(h), kMidiOk);
  const auto r = readSmf(dir.file("take.mid"));
  ASSERT_TRUE(r.ok()) << r.message;
  EXPECT_EQ(channelMessages(r).size(), 2u);
}

TEST(MidiRecorder, DefaultFilesNeverOverwriteAnEarlierRecording) {
  TempFolder dir;
  const char* oldHome = std::getenv("HOME");
  const std::string savedHome = oldHome != nullptr ? oldHome : "";
  ::setenv("HOME", dir.path().string().c_str(), 1);
  MidiRecorderBackend rec;
  std::vector<std::string> files;
  for (int i = 0; i < 2; ++i) {  // both within the same second, most likely
    MidiHandle h = 0;
    ASSERT_EQ(rec.open(0, h), kMidiOk);
    rec.send(h, packShortMessage(0x90, 60 + i, 100));
    ASSERT_EQ(rec.close(h), kMidiOk);
    files.push_back(rec.lastFile());
  }
  ::setenv("HOME", savedHome.c_str(), 1);
  EXPECT_NE(files[0], files[1]);
  for (const auto& f : files) {
    EXPECT_EQ(std::filesystem::path(f).parent_path(), std::filesystem::path(dir.path().string()) / "Lyravo" / "recordings");
    EXPECT_TRUE(readSmf(f).ok()) << f;
  }
}

TEST(MidiRecorder, KeepsOnlyTheNoteOffsOfSoundingNotes) {
  TempFolder dir;
  long now = 0;
  MidiRecorderBackend rec;
  rec.setClock([&] { return now; });
  rec.setOutputPath(dir.file("sweep.mid"));
  MidiHandle h = 0;
  ASSERT_EQ(rec.open(0, h), kMidiOk);
  rec.send(h, packShortMessage(0x90, 60, 100));
  rec.send(h, packShortMessage(0x91, 48, 80));
  now = 500;
  rec.send(h, packShortMessage(0x90, 60, 0));  // ends the note
  rec.send(h, packShortMessage(0x80, 60, 0));  // a second end: not sounding any more
  now = 900;
  // The sweep when play stops: every key of both channels.
  for (int channel : {0, 1}) {
    for (int key = 0; key < 128; ++key) rec.send(h, packShortMessage(0x80 | channel, key, 0));
  }
  ASSERT_EQ(rec.close(h), kMidiOk);
  const auto r = readSmf(dir.file("sweep.mid"));
  ASSERT_TRUE(r.ok()) << r.message;
  EXPECT_EQ(channelMessages(r), (std::vector<Expected>{
                                    {0, 0x90, 60, 100}, {0, 0x91, 48, 80}, {500, 0x90, 60, 0}, {900, 0x81, 48, 0}}));
}

// The program's recorder keeps the plays: the latency test before a play,
// 11.5 s of silence and the play make one file that starts with the play,
// its programs kept; a test with no play after it leaves no file.
TEST(MidiRecorder, PerformancesOnlyWritesEachPlayFromItsStart) {
  TempFolder dir;
  long now = 0;
  MidiRecorderBackend rec;
  rec.setClock([&] { return now; });
  rec.setOutputPath(dir.file("take.mid"));
  rec.setPerformancesOnly(true);
  const auto send = [&](MidiHandle h, long at, std::uint32_t packed) {
    now = at;
    ASSERT_EQ(rec.send(h, packed), kMidiOk);
  };

  MidiHandle h = 0;
  ASSERT_EQ(rec.open(0, h), kMidiOk);
  send(h, 0, packShortMessage(0x90, 67, 60));  // the test notes
  send(h, 20, packShortMessage(0x91, 60, 60));
  send(h, 1100, packShortMessage(0x80, 67, 60));
  send(h, 1100, packShortMessage(0x81, 60, 60));
  ASSERT_EQ(rec.close(h), kMidiOk);
  EXPECT_FALSE(std::filesystem::exists(dir.file("take.mid"))) << "a test is no recording";

  ASSERT_EQ(rec.open(0, h), kMidiOk);
  send(h, 2000, packShortMessage(0x90, 67, 60));  // a test note again, left sounding
  send(h, 2000, packShortMessage(0xC0, 19, 0));   // the song's program, at the opening
  now = 13500;               // 11.5 s later, play
  rec.startPerformance();
  send(h, 13500, packShortMessage(0x90, 72, 100));  // the song's first note
  send(h, 13500, packShortMessage(0x80, 67, 60));   // the test note's end: not the song's
  send(h, 14000, packShortMessage(0x80, 72, 0));
  ASSERT_EQ(rec.close(h), kMidiOk);
  const auto r = readSmf(dir.file("take.mid"));
  ASSERT_TRUE(r.ok()) << r.message;
  EXPECT_EQ(channelMessages(r), (std::vector<Expected>{{0, 0xC0, 19, 0}, {0, 0x90, 72, 100}, {500, 0x80, 72, 0}}));
}
