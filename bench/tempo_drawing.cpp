// bench_tempo_drawing: what the tempo editor's sheet costs while a song
// plays in it, in the whole program (offscreen window, 1280 x 800). At every
// step the cursor moves, and its erasing and the mending of the graph under
// it add lines to the sheet until the next page clears it; each repaint
// draws them all. Prints, over the pages played, the lines on the sheet and
// the time of a full repaint of it at the first and the last column of a
// page, and the worst repaint.
//
//   QT_QPA_PLATFORM=offscreen build/bench/bench_tempo_drawing
#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "control/song/LoadPipeline.h"
#include "control/tempo/TempoEditor.h"
#include "gui/ProgramRig.h"
#include "ui/DrawingArea.h"

namespace {

using namespace lyravo;
using Clock = std::chrono::steady_clock;

constexpr int kSteps = 96;  // two pages

double repaintMs(ui::DrawingArea& sheet) {
  const auto t0 = Clock::now();
  sheet.repaint();
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

}  // namespace

int main() {
  test::ProgramRig rig;
  rig.start();
  rig.showAt(1280, 800);
  auto& s = rig.session;
  s.screen.screenState = 4;  // the song is chosen from the lists
  if (!song::loadSongFile(s, std::string(LYRAVO_DATA_DIR) + "/songs/Ode an die Freude.q@n").ok()) {
    std::fprintf(stderr, "bench_tempo_drawing: the song did not load\n");
    return 1;
  }
  rig.boxes.clear();
  if (rig.program.score.scoreShown()) s.events.raise("cmdJpeg", app::ControlEvent::Click);  // the score covers the panels
  auto* window = &rig.program.window;
  window->activateWindow();
  if (!QTest::qWaitForWindowActive(window)) std::fprintf(stderr, "bench_tempo_drawing: the window is not active\n");
  QTest::mouseClick(window->control("cmdTempo"), Qt::LeftButton);
  QApplication::processEvents();
  if (auto* option = qobject_cast<QAbstractButton*>(window->control("optAccpt"))) option->setChecked(true);
  QTest::mouseClick(window->control("cmdOK"), Qt::LeftButton);
  if (s.screen.screenState != app::screen::kTempoEditor) {
    std::fprintf(stderr, "bench_tempo_drawing: the editor did not open (screen %d)\n", s.screen.screenState);
    return 1;
  }
  ui::DrawingArea& sheet = *window->drawingArea();
  QApplication::processEvents();
  const std::size_t opened = sheet.strokeCount();
  const double openedMs = repaintMs(sheet);

  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  int column = 0, moves = 0;
  double worst = 0, firstColumnMs = 0, lastColumnMs = 0;
  std::size_t firstColumnLines = 0, lastColumnLines = 0;
  while (moves < kSteps && s.screen.isPlaying) {
    rig.clock.advance(playback::Scheduler::kPeriodMs);
    const int now = rig.program.tempoEditor.state().column;
    if (now == column) continue;
    column = now;
    ++moves;
    const double ms = repaintMs(sheet);
    worst = std::max(worst, ms);
    if (column == 1) firstColumnMs = ms, firstColumnLines = sheet.strokeCount();
    if (column == control::tempo::kEditorColumns) lastColumnMs = ms, lastColumnLines = sheet.strokeCount();
  }
  if (s.screen.isPlaying) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);

  std::printf("tempo editor sheet, 1280 x 800, Ode an die Freude, %d cursor steps played\n", moves);
  std::printf("  page as opened   : %6zu lines and texts, repaint %6.2f ms\n", opened, openedMs);
  std::printf("  cursor column 1  : %6zu lines and texts, repaint %6.2f ms\n", firstColumnLines, firstColumnMs);
  std::printf("  cursor column 48 : %6zu lines and texts, repaint %6.2f ms\n", lastColumnLines, lastColumnMs);
  std::printf("  worst repaint    : %6.2f ms\n", worst);
  return 0;
}
