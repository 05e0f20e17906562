#include "ui/DrawingArea.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace lyravo::ui {

namespace {
constexpr double kGridWidth = 12000.0;
constexpr double kGridHeight = 8295.0;
// Fonts never shrink below what can still be read.
constexpr double kSmallestPoints = 5.0;
// Texts keep this many pixels clear of the sheet's right edge.
constexpr double kRightMargin = 3.0;
constexpr double kFitSlack = 0.97;
// Texts whose tops lie closer than this (grid units) share a line, and one
// never runs into the next one to its right.
constexpr int kSameLineGrid = 150;
// Pixels kept free between two texts of one line.
constexpr double kTextGap = 4.0;
constexpr double kInchMetres = 0.0254;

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
  forget();
  paper_ = paper;
  if (parentWidget()) setGeometry(parentWidget()->rect());
  lower();
  show();
  update();
}

void DrawingArea::hideSheet() {
  forget();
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
// The factor is kept over the texts already measured; only new ones are.
double DrawingArea::textFit(QFont font, double sx) {
  if (fitted_ > strokes_.size() || fitWidth_ != width() || fitFontScale_ != fontScale) {
    fitted_ = 0;
    fitRaw_ = 1.0;
    fitWidth_ = width();
    fitFontScale_ = fontScale;
  }
  // Shrinks the factor so that `t` ends before `limit` (pixels).
  auto keepBefore = [&](const Stroke& t, double limit) {
    font.setPointSizeF(std::max(kSmallestPoints, t.points * fontScale));
    const double room = limit - std::round(t.x1 * sx);
    const double wide = QFontMetricsF(font, this).horizontalAdvance(t.text);
    if (room > 0 && wide > room) fitRaw_ = std::min(fitRaw_, room / wide);
  };
  auto sameLine = [](const Stroke& a, const Stroke& b) { return std::abs(a.y1 - b.y1) < kSameLineGrid; };
  for (; fitted_ < strokes_.size(); ++fitted_) {
    const Stroke& s = strokes_[fitted_];
    if (!s.isText || s.text.isEmpty()) continue;
    keepBefore(s, width() - kRightMargin);
    // The legend sets two texts side by side on one line ("Durée" and
    // "Note mélodie"): whichever stands left ends before the other starts.
    for (std::size_t i = 0; i < fitted_; ++i) {
      const Stroke& t = strokes_[i];
      if (!t.isText || t.text.isEmpty() || t.x1 == s.x1 || !sameLine(s, t)) continue;
      const Stroke& left = t.x1 < s.x1 ? t : s;
      const Stroke& right = t.x1 < s.x1 ? s : t;
      keepBefore(left, std::round(right.x1 * sx) - kTextGap);
    }
  }
  // Glyph widths do not shrink quite in proportion with the font size.
  return fitRaw_ < 1.0 ? fitRaw_ * kFitSlack : 1.0;
}

std::vector<std::pair<QRect, QString>> DrawingArea::textPlaces() {
  const double sx = width() / kGridWidth;
  const double sy = height() / kGridHeight;
  QFont font = this->font();
  font.setStyleStrategy(QFont::NoAntialias);
  const double textScale = textFit(font, sx);
  std::vector<std::pair<QRect, QString>> out;
  for (const Stroke& s : strokes_) {
    if (!s.isText || s.text.isEmpty()) continue;
    font.setPointSizeF(std::max(kSmallestPoints, s.points * fontScale * textScale));
    const QFontMetrics fm(font, this);
    const QPoint top(static_cast<int>(std::lround(s.x1 * sx)), static_cast<int>(std::lround(s.y1 * sy)));
    out.emplace_back(QRect(top, QSize(fm.horizontalAdvance(s.text), fm.height())), s.text);
  }
  return out;
}

void DrawingArea::forget() {
  strokes_.clear();
  painted_ = 0;
  fitted_ = 0;
  sheet_ = QImage();
}

// The sheet keeps what it has painted: a repaint adds only the lines and
// texts drawn since (while a song plays in the tempo editor, the cursor's
// erasing and the graph mended under it add lines at every step until the
// next page), and paints everything again only when the size, the paper or
// the size of the texts changed.
void DrawingArea::paintEvent(QPaintEvent*) {
  const double sx = width() / kGridWidth;
  const double sy = height() / kGridHeight;
  QFont font = this->font();
  font.setStyleStrategy(QFont::NoAntialias);
  const double textScale = textFit(font, sx);
  const qreal ratio = devicePixelRatioF();
  const QSize pixels = (QSizeF(size()) * ratio).toSize();
  if (sheet_.size() != pixels || painted_ > strokes_.size() || textScale != sheetTextScale_) {
    sheet_ = QImage(pixels, QImage::Format_RGB32);
    sheet_.setDevicePixelRatio(ratio);
    // Texts measure on the sheet as on the window.
    sheet_.setDotsPerMeterX(static_cast<int>(std::lround(logicalDpiX() / kInchMetres)));
    sheet_.setDotsPerMeterY(static_cast<int>(std::lround(logicalDpiY() / kInchMetres)));
    sheet_.fill(paper_);
    painted_ = 0;
    sheetTextScale_ = textScale;
  }
  if (painted_ < strokes_.size()) {
    QPainter p(&sheet_);
    // Erasing is drawing again in the paper's colour: without smoothing the
    // second stroke covers exactly the pixels of the first.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    auto at = [sx, sy](int x, int y) { return QPointF(std::round(x * sx), std::round(y * sy)); };
    for (; painted_ < strokes_.size(); ++painted_) {
      const Stroke& s = strokes_[painted_];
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
  QPainter(this).drawImage(QPointF(0, 0), sheet_);
}

}  // namespace lyravo::ui
