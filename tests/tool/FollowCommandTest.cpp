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
#include "app/Session.h"
#include "control/song/LoadPipeline.h"
#include "platform/audio/NullWavePlayer.h"
#include "platform/midi/memory/MemoryMidiDevices.h"
#include "platform/timer/virtual/VirtualTimer.h"
#include "playback/follow/FollowScore.h"
#include "support/GeneratedPerformance.h"
#include "support/TempFolder.h"

namespace lyravo::test {
namespace {

const std::string kSong = std::string(LYRAVO_DATA_DIR) + "/songs/Ode an die Freude.q@n";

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
  midi::MemoryMidiDevices devices;
  timer::VirtualTimer clock;
  app::View view;
  audio::NullWavePlayer wave;
  app::Session session(app::Platform{devices, clock, wave, view});
  session.screen.screenState = app::screen::kSongLists;
  ASSERT_TRUE(song::loadSongFile(session, kSong).ok());
  const auto score = playback::follow::followScoreOf(session.song);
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

TEST(FollowCommand, RefusesAMissingOrUnreadablePerformance) {
  EXPECT_EQ(runLyravoTool("follow", "'" + kSong + "'").status, 2);
  TempFolder folder;
  std::ofstream(folder.file("bad.mid")) << "not a MIDI file";
  const ToolRun run = runLyravoTool("follow", "--performance '" + folder.file("bad.mid") + "' '" + kSong + "'");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("bad.mid"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace lyravo::test
