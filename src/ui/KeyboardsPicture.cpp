#include "ui/KeyboardsPicture.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <cmath>

#include "control/keyboard/Keyboards.h"

namespace lyravo::ui {

namespace {

namespace kb = control::keyboard;

QColor qColour(unsigned rgb) { return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF); }

// A refresh rate the screen may not report.
constexpr double kDefaultRefreshHz = 60.0;
constexpr double kCaptionPoints = 12.0;
const QColor kCaptionColour(255, 0, 0);

}  // namespace

KeyboardsPicture::KeyboardsPicture(const kb::KeyLights& lights, QWidget* parent) : QWidget(parent), lights_(lights) {
  setAttribute(Qt::WA_OpaquePaintEvent, false);
  refresh_.setTimerType(Qt::PreciseTimer);
  connect(&refresh_, &QTimer::timeout, this, [this] { poll(); });
}

void KeyboardsPicture::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  const double hz = screen() && screen()->refreshRate() > 1.0 ? screen()->refreshRate() : kDefaultRefreshHz;
  refresh_.start(std::max(1, static_cast<int>(std::floor(1000.0 / hz))));
  update();
}

void KeyboardsPicture::hideEvent(QHideEvent* event) {
  refresh_.stop();
  QWidget::hideEvent(event);
}

void KeyboardsPicture::poll() {
  if (lights_.changes() != painted_) update();
}

void KeyboardsPicture::paintEvent(QPaintEvent*) {
  painted_ = lights_.changes();
  ++paints_;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing, false);
  // The keys are placed on the window's logical grid; this picture covers
  // kPictureWidth x kPictureHeight of it from (kPictureLeft, kPictureTop).
  // One pixel is kept back on the right and at the bottom: the borders of
  // the last key and of the lower row lie on the grid's edge, which would
  // fall just outside the picture and leave those keys open.
  const double sx = std::max(width() - 1, 1) / static_cast<double>(kb::kPictureWidth);
  const double sy = std::max(height() - 1, 1) / static_cast<double>(kb::kPictureHeight);
  auto toPixels = [&](const kb::Rect& r) {
    return QRectF((r.left - kb::kPictureLeft) * sx, (r.top - kb::kPictureTop) * sy, r.width * sx, r.height * sy);
  };
  // Every key has a border; grey around the black keys, so that two
  // neighbours read as two keys.
  const QPen whiteBorder(Qt::black, 1), blackBorder(QColor(128, 128, 128), 1);
  for (int keyboard = 1; keyboard <= 2; ++keyboard) {
    for (long index = 1; index <= song::kWhiteKeys; ++index) {
      p.setPen(whiteBorder);
      p.setBrush(qColour(lights_.colour(keyboard, index)));
      p.drawRect(toPixels(kb::keyRect(keyboard, index)));
      if (index > song::kBlackKeys || !song::blackKeyExists(static_cast<int>(index))) continue;
      p.setPen(blackBorder);
      p.setBrush(qColour(lights_.colour(keyboard, -index)));
      p.drawRect(toPixels(kb::keyRect(keyboard, -index)));
    }
  }
  // The row captions, bold red, at their size on the grid (points are 20
  // units of it) unless their place is narrower on this screen.
  QFont font = p.font();
  font.setBold(true);
  const QRectF place = toPixels({kb::kCaptionLeft, kb::kWhiteTop[0], kb::kCaptionWidth, kb::kCaptionHeight[0]});
  int pixels = std::max(6, static_cast<int>(std::lround(kCaptionPoints * 20.0 * sy)));
  for (; pixels > 6; --pixels) {
    font.setPixelSize(pixels);
    if (QFontMetricsF(font).horizontalAdvance("Canal 1") <= place.width()) break;
  }
  font.setPixelSize(pixels);
  p.setFont(font);
  p.setPen(kCaptionColour);
  for (int row = 0; row < 2; ++row) {
    const kb::Rect caption{kb::kCaptionLeft, kb::kWhiteTop[row], kb::kCaptionWidth, kb::kKeyHeight};
    p.drawText(toPixels(caption), Qt::AlignLeft | Qt::AlignTop, row == 0 ? "Canal 1" : "Canal 2");
  }
}

}  // namespace lyravo::ui
