// A conductor cue in the real program: placed with F12 in the note list,
// timed when the list closes, and lit by the window's one-shot timers while
// the song plays: "Chef d'Orchestre" in green the reaction time before the
// cued melody note, gone when that note is reached.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QTest>
#include <string>

#include "ProgramRig.h"
#include "control/notebynote/NoteByNote.h"
#include "control/song/LoadPipeline.h"

namespace lyravo::test {
namespace {

class ConductorCueWindow : public ::testing::Test, protected ProgramRig {
 protected:
  ConductorCueWindow() {
    start();
    session.screen.screenState = 4;  // the song is chosen from the lists
    const auto r = song::loadSongFile(session, std::string(LYRAVO_DATA_DIR) + "/songs/Frere Jacques.q@n");
    EXPECT_TRUE(r.ok()) << r.reason;
    boxes.clear();  // the opening says the song has no interpretation yet
    program.window.show();
    program.window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&program.window));
  }
  ~ConductorCueWindow() override {
    if (session.screen.isPlaying) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    program.window.hide();
  }

  QWidget* control(const char* name) const { return program.window.control(name); }
  QColor background(const char* name) const { return control(name)->palette().color(QPalette::Window); }
  std::string text(const char* name) const { return program.window.text(name); }

  // The list line of the melody note at song line `event`.
  int listLineOfNote(long event) const {
    const auto& lines = program.noteByNote.npn.lines();
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].kind == control::notebynote::LineKind::Note && lines[i].event == event) return static_cast<int>(i);
    }
    return -1;
  }
};

TEST_F(ConductorCueWindow, ACuePlacedWithF12LightsTheReactionTimeBeforeItsNote) {
  // The second melody note of the second phrase, well away from the start.
  const long cued = 38;
  ASSERT_EQ(session.song.at(cued).kind, "FM");
  const long reactionMs = session.settings.reactionTimeMs;

  QTest::mouseClick(control("cmdNoteParNote"), Qt::LeftButton);
  ASSERT_EQ(session.screen.screenState, app::screen::kNoteList);
  const int line = listLineOfNote(cued);
  ASSERT_GE(line, 0);
  auto* list = static_cast<QListWidget*>(control("lstListe"));
  list->setFocus();
  list->setCurrentRow(line);
  QTest::keyClick(list, Qt::Key_F12);
  ASSERT_TRUE(boxes.empty()) << boxes.front();
  ASSERT_EQ(list->item(line)->text().left(1), "$") << "F12 marks the note with the cue";
  QTest::mouseClick(control("cmdTempo"), Qt::LeftButton);  // Close
  ASSERT_EQ(session.screen.screenState, app::screen::kPerformance);
  // The list leaves the song at the phrase of the note chosen: play starts there.
  const long start = session.song.sectionStartOr0(session.song.currentSection);
  ASSERT_GT(start, 0);
  ASSERT_LT(start, cued);
  long noteDueMs = 0;
  for (long line = start; line < cued; ++line) noteDueMs += session.song.at(line).delayMs;
  ASSERT_GT(noteDueMs, reactionMs);

  QTest::keyClick(control("cmdPlay"), Qt::Key_Space);
  ASSERT_TRUE(session.screen.isPlaying);
  const std::string cue = session.messages(221) + "\r\n";
  const QColor green(0, 255, 0);
  long litAtMs = -1;
  long greenUntilMs = -1;
  while (clock.nowMs() < noteDueMs) {
    clock.advance(1);
    if (litAtMs < 0 && text("lblLong") == cue) litAtMs = clock.nowMs();
    if (litAtMs >= 0 && background("lblLong") == green) greenUntilMs = clock.nowMs();
  }
  ASSERT_GE(litAtMs, 0) << "the cue never lit";
  EXPECT_EQ(litAtMs, noteDueMs - reactionMs);
  EXPECT_EQ(greenUntilMs, noteDueMs - 1) << "green for the reaction time, until the cued note";
  clock.advance(playback::Scheduler::kPeriodMs);
  EXPECT_EQ(text("lblLong"), "") << "the cued note is reached: the cue is over";
  EXPECT_NE(background("lblLong"), green);
}

}  // namespace
}  // namespace lyravo::test
