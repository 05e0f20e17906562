#include "ui/score/ScoreArea.h"

#include <QImageReader>
#include <QPainter>
#include <QResizeEvent>
#include <algorithm>
#include <cmath>

namespace lyravo::ui {

namespace {

// How a page lies in its file (View::ScoreStrip::orientation).
constexpr int kHalfTurn = 1;
constexpr int kUpsideDown = 2;
constexpr int kMirroredLeftRight = 3;

// A page picture larger than this is refused rather than read: no scan of a
// printed page comes near it, and a damaged file must not claim gigabytes.
constexpr int kLargestPageSide = 16000;

}  // namespace

ScoreArea::ScoreArea(QWidget* parent) : QWidget(parent) {
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, Qt::white);
  setPalette(p);
}

void ScoreArea::clearPages() {
  pages_.clear();
  clearBands();
}

bool ScoreArea::loadPage(int page, const QString& path) {
  if (page < 1) return false;
  QImageReader reader(path);
  const QSize size = reader.size();
  if (!size.isValid() || size.width() > kLargestPageSide || size.height() > kLargestPageSide) return false;
  QImage image = reader.read();
  if (image.isNull()) return false;
  // Scores are black on white: a page without colour is kept as grey,
  // a quarter of the memory.
  image = image.allGray() ? image.convertToFormat(QImage::Format_Grayscale8)
                          : image.convertToFormat(QImage::Format_RGB32);
  if (static_cast<int>(pages_.size()) < page) pages_.resize(static_cast<std::size_t>(page));
  Page& p = pages_[static_cast<std::size_t>(page - 1)];
  p.original = std::move(image);
  scale(p);
  return true;
}

void ScoreArea::scale(Page& page) const {
  const int w = std::max(1, width());
  if (page.original.isNull()) return;
  page.scaled = QPixmap::fromImage(page.original.scaledToWidth(w, Qt::SmoothTransformation));
}

void ScoreArea::paintBand(bool lowerHalf, const app::View::ScoreStrip& strip) {
  halves_[lowerHalf ? 1 : 0] = strip;
  update();
}

void ScoreArea::clearBands() {
  halves_[0].reset();
  halves_[1].reset();
  update();
}

void ScoreArea::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (event->size().width() == scaledWidth_) return;
  scaledWidth_ = event->size().width();
  for (Page& p : pages_) scale(p);
}

void ScoreArea::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  const int halfHeight = height() / 2;
  const QRect upper(0, 0, width(), halfHeight);
  const QRect lower(0, halfHeight, width(), height() - halfHeight);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  if (halves_[0]) drawHalf(painter, *halves_[0], upper);
  if (halves_[1]) drawHalf(painter, *halves_[1], lower);
}

// The strip is given as it reads upright; in a page stored upside down or
// turned it lies mirrored, and is drawn turned back.
void ScoreArea::drawHalf(QPainter& painter, const app::View::ScoreStrip& strip, const QRect& target) const {
  if (strip.page < 1 || strip.page > static_cast<int>(pages_.size())) return;
  const QPixmap& page = pages_[static_cast<std::size_t>(strip.page - 1)].scaled;
  if (page.isNull() || strip.height <= 0) return;
  const bool flipsVertically = strip.orientation == kHalfTurn || strip.orientation == kUpsideDown;
  const bool flipsHorizontally = strip.orientation == kHalfTurn || strip.orientation == kMirroredLeftRight;
  const double top = flipsVertically ? 1.0 - strip.top - strip.height : strip.top;
  const QRectF source(0, top * page.height(), page.width(), strip.height * page.height());
  painter.save();
  painter.translate(target.topLeft());
  if (flipsHorizontally) {
    painter.translate(target.width(), 0);
    painter.scale(-1, 1);
  }
  if (flipsVertically) {
    painter.translate(0, target.height());
    painter.scale(1, -1);
  }
  painter.drawPixmap(QRectF(0, 0, target.width(), target.height()), page, source);
  painter.restore();
}

}  // namespace lyravo::ui
