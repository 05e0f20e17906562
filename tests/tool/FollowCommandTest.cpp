// lyravo-tool follow: a generated soloist written as a MIDI file, followed
// offline; the journal holds what the accompaniment sent.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ToolRunner.h"
#include "playback/follow/FollowScore.h"
#include "support/FollowRig.h"
#include "support/GeneratedPerformance.h"
#include "platform/midi/fluidsynth/SoundFont.h"
#include "support/MidiFileBuilder.h"
#include "support/RenderedPerformance.h"
#include "support/TempFolder.h"

namespace lyravo::test {
namespace {

const std::string kSongName = "Ode an die Freude.q@n";
const std::string kSong = std::string(LYRAVO_DATA_DIR) + "/songs/" + kSongName;

struct JournalLine {
  long ms;
  int status, data1, data2;
  std::string device;
};

std::vector<JournalLine> readJournal(const std::string& path) {
  std::vector<JournalLine> lines;
  std::ifstream in(path);
  JournalLine l;
  while (in >> l.ms >> l.status >> l.data1 >> l.data2 >> l.device) lines.push_back(l);
  return lines;
}

TEST(FollowCommand, TheAccompanimentFollowsAPerformanceFileAndWritesItsJournal) {
  FollowRig rig;
  const auto score = rig.load(kSongName);
  // A soloist with a gentle tempo curve and the usual share of mistakes.
  PerformanceShape shape(9);
  shape.rubato = 0.1;
  shape.leadInMs = 700;
  const GeneratedPerformance p(score, shape);
  TempFolder folder;
  p.writeMidi(folder.file("solo.mid"));

  const ToolRun run = runLyravoTool("follow", "--performance '" + folder.file("solo.mid") + "' --journal '" +
                                                  folder.file("out.txt") + "' '" + kSong + "'");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("0 places found again"), std::string::npos) << run.err;
  const auto journal = readJournal(folder.file("out.txt"));
  ASSERT_FALSE(journal.empty());
  std::size_t ons = 0;
  std::map<int, int> held;
  long previous = 0;
  for (const auto& l : journal) {
    EXPECT_EQ(l.device, "FA");
    EXPECT_GE(l.ms, previous);
    previous = l.ms;
    if ((l.status & 0xF0) == 0x90) {
      ++ons;
      EXPECT_EQ(held[(l.status & 0x0F) << 8 | l.data1]++, 0);
    } else {
      EXPECT_EQ(held[(l.status & 0x0F) << 8 | l.data1]--, 1);
    }
  }
  std::size_t written = 0;
  for (const auto& a : score.accompaniment) written += a.isNoteOn() ? 1 : 0;
  EXPECT_EQ(ons, written);
  // The accompaniment came in with the soloist's first note, not before it.
  const auto first = std::find_if(journal.begin(), journal.end(), [](const auto& l) { return (l.status & 0xF0) == 0x90; });
  EXPECT_GE(first->ms, static_cast<long>(std::floor(p.notes().front().ms)) - 1);
}

// The same soloist bowed on a violin and written as a wave file: heard by
// the note detector and followed without losing its place; the journal's
// times are when the accompaniment left (not before the first note), and
// every note struck is released once.
TEST(FollowCommand, AWavePerformanceIsHeardAndFollowed) {
  if (midi::findSoundFont().empty()) GTEST_SKIP() << "no soundfont in /usr/share/sounds/sf2";
  FollowRig rig;
  const auto score = rig.load(kSongName);
  PerformanceShape shape(9);
  shape.withoutMistakes();
  shape.rubato = 0.1;
  const GeneratedPerformance p(score, shape);
  TempFolder folder;
  std::string error;
  ASSERT_TRUE(renderNotes(p.notes(), kViolin, folder.file("solo.wav"), error)) << error;

  const ToolRun run = runLyravoTool("follow", "--performance '" + folder.file("solo.wav") + "' --journal '" +
                                                  folder.file("out.txt") + "' '" + kSong + "'");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("notes heard"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("0 places found again"), std::string::npos) << run.err;
  const auto journal = readJournal(folder.file("out.txt"));
  ASSERT_FALSE(journal.empty());
  std::map<int, int> held;
  long previous = 0;
  std::size_t ons = 0;
  for (const auto& l : journal) {
    EXPECT_GE(l.ms, previous);
    previous = l.ms;
    const int key = (l.status & 0x0F) << 8 | l.data1;
    if ((l.status & 0xF0) == 0x90) {
      ++ons;
      EXPECT_EQ(held[key]++, 0);
    } else {
      EXPECT_EQ(held[key]--, 1);
    }
  }
  for (const auto& [key, n] : held) EXPECT_EQ(n, 0) << "note " << (key & 0xFF) << " left hanging";
  EXPECT_GT(ons, 0U);
  const auto first = std::find_if(journal.begin(), journal.end(), [](const auto& l) { return (l.status & 0xF0) == 0x90; });
  EXPECT_GE(first->ms, static_cast<long>(p.notes().front().ms)) << "the accompaniment came in before the soloist";
}

TEST(FollowCommand, RefusesAMissingOrUnreadablePerformance) {
  EXPECT_EQ(runLyravoTool("follow", "'" + kSong + "'").status, 2);
  TempFolder folder;
  std::ofstream(folder.file("bad.mid")) << "not a MIDI file";
  const ToolRun run = runLyravoTool("follow", "--performance '" + folder.file("bad.mid") + "' '" + kSong + "'");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("bad.mid"), std::string::npos) << run.err;
  // A wave file of a sample format the detector does not read.
  std::ofstream(folder.file("bad.wav"), std::ios::binary) << std::string("RIFF\x24\0\0\0WAVEfmt \x10\0\0\0\x02\0\x01\0", 24)
                                                           << std::string(12, '\0');
  const ToolRun wav = runLyravoTool("follow", "--performance '" + folder.file("bad.wav") + "' '" + kSong + "'");
  EXPECT_EQ(wav.status, 1);
  EXPECT_NE(wav.err.find("bad.wav"), std::string::npos) << wav.err;
}

// A MIDI file of two parts a beat apart: a tune high on channel 1 (the part
// the file opens with, the highest) and a bass on channel 2.
constexpr int kTuneNotes[] = {72, 74, 76, 77, 79, 77, 76, 74};
constexpr int kBassNotes[] = {48, 43, 48, 41, 43, 41, 48, 43};
constexpr std::uint32_t kBeatTicks = 480;

void writeTwoParts(const std::string& path) {
  MidiFileBuilder f(1, static_cast<int>(kBeatTicks));
  f.track().tempo(0, 500000).end();
  static_assert(std::size(kTuneNotes) == std::size(kBassNotes));
  const std::pair<int, const int*> parts[] = {{0, kTuneNotes}, {1, kBassNotes}};
  for (const auto& [channel, notes] : parts) {
    auto& t = f.track();
    for (std::size_t i = 0; i < std::size(kTuneNotes); ++i) {
      t.noteOn(0, channel, notes[i], 80).noteOff(kBeatTicks, channel, notes[i]);
    }
    t.end();
  }
  f.write(path);
}

// The bass played a beat apart (at the file's 500 ms), after a second.
void writeBassPerformance(const std::string& path) {
  MidiFileBuilder f(0, 500);  // one tick a millisecond
  auto& t = f.track();
  t.noteOn(1000, 0, kBassNotes[0], 80);
  for (std::size_t i = 1; i < std::size(kBassNotes); ++i) {
    t.noteOff(499, 0, kBassNotes[i - 1]).noteOn(1, 0, kBassNotes[i], 80);
  }
  t.noteOff(499, 0, kBassNotes[std::size(kBassNotes) - 1]).end();
  f.write(path);
}

TEST(FollowCommand, PartNMakesThatPartOfAMidiFileTheSoloistsAndTheOthersTheAccompaniment) {
  TempFolder folder;
  writeTwoParts(folder.file("two.mid"));
  writeBassPerformance(folder.file("bass.mid"));
  const std::string common = "--performance '" + folder.file("bass.mid") + "' --journal '" + folder.file("out.txt") + "' ";

  const ToolRun asBass = runLyravoTool("follow", common + "--part 2 '" + folder.file("two.mid") + "'");
  ASSERT_EQ(asBass.status, 0) << asBass.err;
  EXPECT_NE(asBass.err.find(std::to_string(std::size(kBassNotes)) + " notes matched"), std::string::npos) << asBass.err;
  const auto journal = readJournal(folder.file("out.txt"));
  std::vector<int> struck;
  for (const auto& l : journal) {
    if ((l.status & 0xF0) == 0x90) struck.push_back(l.data1);
  }
  EXPECT_EQ(struck, std::vector<int>(std::begin(kTuneNotes), std::end(kTuneNotes))) << "the tune accompanies the bass";

  // Without --part the tune is the soloist's: the bass matches nothing.
  const ToolRun asTune = runLyravoTool("follow", common + "'" + folder.file("two.mid") + "'");
  ASSERT_EQ(asTune.status, 0) << asTune.err;
  EXPECT_NE(asTune.err.find(" 0 notes matched"), std::string::npos) << asTune.err;

  const ToolRun noSuchPart = runLyravoTool("follow", common + "--part 3 '" + folder.file("two.mid") + "'");
  EXPECT_EQ(noSuchPart.status, 1);
  EXPECT_NE(noSuchPart.err.find("no part 3"), std::string::npos) << noSuchPart.err;
  EXPECT_EQ(runLyravoTool("follow", common + "--part x '" + folder.file("two.mid") + "'").status, 2);
}

}  // namespace
}  // namespace lyravo::test
