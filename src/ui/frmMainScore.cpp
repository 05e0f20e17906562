// The score pages of the main window: the View operations of the display
// area Picture4 (ui/score/ScoreArea.h).
#include "ui/frmMain.h"
#include "ui/score/ScoreArea.h"

namespace lyravo::ui {

namespace {

ScoreArea* scoreArea(const frmMain& window) { return qobject_cast<ScoreArea*>(window.control("Picture4")); }

}  // namespace

void frmMain::clearScorePages() {
  if (ScoreArea* a = scoreArea(*this)) a->clearPages();
}

bool frmMain::loadScorePage(int page, const std::string& path) {
  ScoreArea* a = scoreArea(*this);
  return a != nullptr && a->loadPage(page, QString::fromStdString(path));
}

void frmMain::paintScoreBand(bool lowerHalf, const ScoreStrip& strip) {
  if (ScoreArea* a = scoreArea(*this)) a->paintBand(lowerHalf, strip);
}

void frmMain::clearScoreArea() {
  if (ScoreArea* a = scoreArea(*this)) a->clearBands();
}

}  // namespace lyravo::ui
