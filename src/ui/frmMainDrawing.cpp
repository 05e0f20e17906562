// The View's drawing operations: they go to the sheet behind the controls.
#include <QApplication>

#include "app/Session.h"
#include "ui/DrawingArea.h"
#include "ui/frmMain.h"

namespace lyravo::ui {

namespace {
// The window-background marker takes the palette's window colour; any other value is unpacked with
// red in the low byte, green next and blue third, so 0x0000FF gives pure red.
QColor colourOf(unsigned value) {
  if (value == app::kColorWindowBackground) return QApplication::palette().color(QPalette::Window);
  return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}
}  // namespace

void frmMain::clearDrawing(unsigned paper) {
  if (!drawing_) return;
  // The font scale is refreshed from the session's vertical scale before clearing, or set to 1.0
  // without a session, so text follows the current window size.
  drawing_->fontScale = session_ ? session_->shell.scaleY : 1.0;
  drawing_->clear(colourOf(paper));
}

void frmMain::hideDrawing() {
  if (drawing_) drawing_->hideSheet();
}

void frmMain::drawLine(int x1, int y1, int x2, int y2, unsigned rgb, int width, LineStyle style) {
  // Each drawing call does nothing until the sheet exists.
  if (drawing_) drawing_->line(x1, y1, x2, y2, colourOf(rgb), width, style);
}

void frmMain::drawText(int x, int y, std::string_view text, unsigned rgb, double points) {
  if (!drawing_) return;
  drawing_->fontScale = session_ ? session_->shell.scaleY : 1.0;
  drawing_->text(x, y, QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), colourOf(rgb), points);
}

}  // namespace lyravo::ui
