#include "ui/DrawingArea.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>

namespace lyravo::ui {

namespace {
constexpr double kGridWidth = 12000.0;
constexpr double kGridHeight = 8295.0;
// Fonts never shrink below what can still be read.
constexpr double kSmallestPoints = 5.0;
// Texts keep this many pixels clear of the sheet's right edge.
constexpr double kRightMargin = 3.0;
constexpr double kFitSlack = 0.97;

Qt::PenStyle penStyle(app::View::LineStyle s) {
  switch (s) {
    case app::View::LineStyle::Dotted: return Qt::DotLine;
    case app::View::LineStyle::Dashed: return Qt::DashLine;
    case app::View::LineStyle::Solid: break;
  }
  return Qt::SolidLine;
}
}  // namespace

DrawingArea::DrawingArea(QWidget* parent) : QWidget(parent) {
  setObjectName("drawingArea");
  // Clicks go through to the window, which treats them as the foot pedal.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  hide();
}

void DrawingArea::clear(const QColor& paper) {
  strokes_.clear();
  paper_ = paper;
  if (parentWidget()) setGeometry(parentWidget()->rect());
  lower();
  show();
  update();
}

void DrawingArea::hideSheet() {
  strokes_.clear();
  hide();
}

void DrawingArea::line(int x1, int y1, int x2, int y2, const QColor& colour, int width, app::View::LineStyle style) {
  Stroke s;
  s.x1 = x1, s.y1 = y1, s.x2 = x2, s.y2 = y2;
  s.colour = colour;
  s.width = width;
  s.style = style;
  strokes_.push_back(std::move(s));
  update();
}

void DrawingArea::text(int x, int y, const QString& text, const QColor& colour, double points) {
  Stroke s;
  s.isText = true;
  s.x1 = x, s.y1 = y;
  s.colour = colour;
  s.text = text;
  s.points = points;
  strokes_.push_back(std::move(s));
  update();
}

// A narrow window (4:3 rather than the wider screens the grid was laid out
// for) leaves less room to the right of the legend's texts than their
// fonts, which follow the window's height, take. Every text is then drawn
// smaller by the same factor, the one that brings the widest overflow back
// inside the sheet, so that the legend keeps one size and is read whole.
double DrawingArea::textFit(QFont font, double sx) const {
  double scale = 1.0;
  for (const Stroke& s : strokes_) {
    if (!s.isText || s.text.isEmpty()) continue;
    font.setPointSizeF(std::max(kSmallestPoints, s.points * fontScale));
    const double room = width() - kRightMargin - std::round(s.x1 * sx);
    const double wide = QFontMetricsF(font).horizontalAdvance(s.text);
    if (room > 0 && wide > room) scale = std::min(scale, room / wide);
  }
  // Glyph widths do not shrink quite in proportion with the font size.
  return scale < 1.0 ? scale * kFitSlack : 1.0;
}

void DrawingArea::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), paper_);
  // Erasing is drawing again in the paper's colour: without smoothing the
  // second stroke covers exactly the pixels of the first.
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setRenderHint(QPainter::TextAntialiasing, false);
  const double sx = width() / kGridWidth;
  const double sy = height() / kGridHeight;
  auto at = [sx, sy](int x, int y) { return QPointF(std::round(x * sx), std::round(y * sy)); };
  QFont font = p.font();
  font.setStyleStrategy(QFont::NoAntialias);
  const double textScale = textFit(font, sx);
  for (const Stroke& s : strokes_) {
    if (s.isText) {
      font.setPointSizeF(std::max(kSmallestPoints, s.points * fontScale * textScale));
      p.setFont(font);
      p.setPen(s.colour);
      const QPointF top = at(s.x1, s.y1);
      p.drawText(QPointF(top.x(), top.y() + p.fontMetrics().ascent()), s.text);
      continue;
    }
    QPen pen(s.colour);
    pen.setWidth(std::max(1, s.width));
    pen.setStyle(penStyle(s.style));
    pen.setCapStyle(Qt::FlatCap);
    p.setPen(pen);
    p.drawLine(at(s.x1, s.y1), at(s.x2, s.y2));
  }
}

}  // namespace lyravo::ui
