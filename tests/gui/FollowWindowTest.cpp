// The program as main() builds it, on real time (Qt play timer, steady
// clock) with the "Suivre" play mode chosen in its mode panel: a generated
// soloist is fed note by note through an in-memory MIDI input, as a
// keyboard's notes arrive, and the song plays to its end. Every
// accompaniment note leaves once and is released, and at the Long passage
// the accompaniment waits for the soloist's next note.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "GuiApplication.h"
#include "ProgramRig.h"
#include "app/Session.h"
#include "app/gui/Program.h"
#include "control/follow/FollowMode.h"
#include "control/song/LoadPipeline.h"
#include "platform/midi/memory/MemoryMidiDevices.h"
#include "platform/midi/memory/MemoryMidiIn.h"
#include "platform/timer/qt/QtHiTimer.h"
#include "platform/timer/qt/QtOneShotTimer.h"
#include "support/GeneratedPerformance.h"
#include "support/SentMessages.h"
#include "support/SilentWave.h"

namespace lyravo::test {
namespace {

constexpr const char* kPort = "Keyboard 24:0";
// The soloist plays this much of the end of the song at least.
constexpr double kPlayedMs = 9000.0;
constexpr double kFermataMs = 1500.0;

// The soloist's keyboard, built before the program that listens to it.
struct SoloistKeyboard {
  midi::MemoryMidiIn soloist{{kPort}};
};

struct FollowingProgram : SoloistKeyboard, RealTimeProgram {
  FollowingProgram() : RealTimeProgram(&soloist, nullptr) {
    session.app.deviceFA = 0;
    session.app.staffDevice[0] = 1;
  }
};

// The last phrase from which at least kPlayedMs of the song is left, made
// the start; a Long passage placed over a melody note in the middle of what
// is played. Returns the line whose note ends the passage.
long startNearTheEndWithALongPassage(app::Session& s) {
  auto& song = s.song;
  int section = song.sectionCount;
  while (section > 2) {
    const long start = song.sectionStartOr0(section);
    const auto score = playback::follow::followScoreOf(song, start);
    if (start >= 1 && score.endMs - score.msOfLine(start) >= kPlayedMs && score.melody.size() > 6) break;
    --section;
  }
  song.currentSection = section;
  const auto score = playback::follow::followScoreOf(song, song.sectionStartOr0(section));
  const std::size_t k = score.melody.size() / 2;
  song.at(score.melody[k].line).longStartMark = song::longmark::kSongBipedalStart;
  const long end = score.melody[k + 1].line;
  song.at(end).longEndMark = song::longmark::kSongBipedalEnd;
  return end;
}

TEST(FollowWindow, TheSoloistLeadsTheSongToItsEndAndTheAccompanimentWaitsAtTheLongPassage) {
  FollowingProgram p;
  auto& s = p.session;
  s.screen.screenState = 4;  // the song is chosen from the lists
  ASSERT_TRUE(song::loadSongFile(s, std::string(LYRAVO_DATA_DIR) + "/songs/Amazing Grace.q@n").ok());
  ASSERT_EQ(s.screen.screenState, 14);
  p.program.window.show();
  QApplication::processEvents();

  // The mode panel: "Suivre le soliste" chosen, OK.
  s.events.raise("cmdMode", app::ControlEvent::Click);
  ASSERT_EQ(s.screen.screenState, app::screen::kModePanel);
  int follow = -1;
  for (int i = 0; i < s.view().listCount("lstListe"); ++i) {
    if (s.view().listItem("lstListe", i) == s.messages(1136)) follow = i;
  }
  ASSERT_GE(follow, 0) << "the mode panel offers no \"Suivre le soliste\"";
  s.view().setListIndex("lstListe", follow);
  s.events.raise("cmdOK", app::ControlEvent::Click);
  ASSERT_EQ(s.settings.playMode, "Suivre");
  ASSERT_TRUE(p.program.follow.input.choose(kPort));

  const long longEnd = startNearTheEndWithALongPassage(s);
  p.program.window.setFocus("cmdPlay");
  QApplication::processEvents();
  QTest::keyClick(p.program.window.control("cmdPlay"), Qt::Key_Space);
  ASSERT_TRUE(s.screen.isPlaying);
  const double startMs = control::follow::steadyNowMs();
  const auto& score = p.program.follow.play.score();
  const auto awaited = std::find_if(score.melody.begin() + 1, score.melody.end(),
                                    [&](const auto& n) { return n.line == longEnd; });
  ASSERT_NE(awaited, score.melody.end());
  ASSERT_TRUE(awaited->awaited);

  PerformanceShape shape(5);
  shape.withoutMistakes();
  shape.rubato = 0.1;
  shape.fermataMs = kFermataMs;
  shape.fermataSpreadMs = 0.0;
  const GeneratedPerformance performance(score, shape);
  const auto& notes = performance.notes();
  ASSERT_FALSE(notes.empty());
  // The soloist's note after the fermata, and the steady time it was played.
  const double resumeIdeal = performance.idealMsOf(awaited->scoreMs);
  const auto resume = std::min_element(notes.begin(), notes.end(), [&](const auto& a, const auto& b) {
    return std::abs(a.ms - resumeIdeal) < std::abs(b.ms - resumeIdeal);
  });
  ASSERT_EQ(resume->pitch, awaited->pitch);
  const auto resumeIndex = static_cast<std::size_t>(resume - notes.begin());
  double awaitedPlayedMs = -1.0;
  std::size_t next = 0;
  QElapsedTimer guard;
  guard.start();
  const qint64 limit = static_cast<qint64>(notes.back().ms + 10000.0);
  while ((next < notes.size() || s.screen.isPlaying) && guard.elapsed() < limit) {
    const double now = control::follow::steadyNowMs() - startMs;
    while (next < notes.size() && notes[next].ms <= now) {
      if (next == resumeIndex) awaitedPlayedMs = control::follow::steadyNowMs();
      p.soloist.deliver({0x90, static_cast<std::uint8_t>(notes[next].pitch), 80});
      ++next;
    }
    QApplication::processEvents(QEventLoop::AllEvents, 1);
    QTest::qWait(1);
  }
  ASSERT_EQ(next, notes.size());
  EXPECT_FALSE(s.screen.isPlaying) << "the song did not end by itself";
  ASSERT_GT(awaitedPlayedMs, 0.0) << "the note after the fermata was not found in the performance";

  const auto* follower = p.program.follow.play.follower();
  ASSERT_NE(follower, nullptr);
  EXPECT_TRUE(follower->done()) << "the accompaniment did not reach the end";
  EXPECT_EQ(follower->counts().relocations, 0U);
  std::map<long, int> strikesOfLine;
  std::map<int, int> held;
  std::size_t afterFermata = 0;
  for (const auto& m : follower->sent()) {
    const int key = (m.status & 0x0F) << 8 | m.note;
    if ((m.status & 0xF0) == 0x90) {
      ++strikesOfLine[m.line];
      EXPECT_EQ(held[key]++, 0) << "line " << m.line << " struck a note that still sounded";
    } else {
      EXPECT_EQ(held[key]--, 1) << "a release of a note that did not sound";
    }
    if (m.line != 0 && m.scoreMs >= awaited->scoreMs) {
      ++afterFermata;
      EXPECT_GE(m.ms, awaitedPlayedMs) << "line " << m.line << " left before the soloist went on after the fermata";
    }
  }
  for (const auto& [line, n] : strikesOfLine) EXPECT_EQ(n, 1) << "line " << line << " sent " << n << " times";
  for (const auto& [key, n] : held) EXPECT_EQ(n, 0) << "note " << (key & 0xFF) << " left hanging by the follower";
  EXPECT_GT(afterFermata, 0U);
  for (const auto& a : score.accompaniment) {
    if (a.isNoteOn()) {
      EXPECT_EQ(strikesOfLine.count(a.line), 1U) << "line " << a.line << " never sent";
    }
  }

  // What reached the accompaniment device: no melody note, nothing
  // sounding once the slow note-offs of the end have left.
  QElapsedTimer settle;
  settle.start();
  while (s.midi().SlowNoteOffsWaiting() && settle.elapsed() < 5000) QTest::qWait(10);
  EXPECT_GT(noteOnsOf(p.devices).size(), 0U);
  for (const auto& m : noteOnsOf(p.devices)) EXPECT_EQ(m.device, 0) << "a note reached the melody device";
  EXPECT_EQ(soundingNotesOf(p.devices), 0);
}

}  // namespace
}  // namespace lyravo::test
