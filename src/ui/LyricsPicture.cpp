#include "ui/LyricsPicture.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>

#include "app/Lyrics.h"

namespace lyravo::ui {

namespace {

// Checks for new words this often; a syllable lasts far longer.
constexpr int kRefreshMs = 16;
// The line sung fills this share of the picture's height at most, the next
// line a smaller one; both shrink to the picture's width.
constexpr double kSungLineShare = 0.16;
constexpr double kNextLineShare = 0.10;
const QColor kSungColour(0, 0, 0);
const QColor kMarkedColour(200, 0, 0);
const QColor kNextColour(90, 90, 90);
constexpr double kMargin = 8.0;

QString qt(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// A font of at most `pixels` high whose `text` fits `width`.
QFont fitted(const QString& text, double pixels, double width, bool bold) {
  QFont f;
  f.setBold(bold);
  f.setPixelSize(std::max(8, static_cast<int>(pixels)));
  const double advance = QFontMetricsF(f).horizontalAdvance(text);
  if (advance > width && advance > 0) f.setPixelSize(std::max(8, static_cast<int>(pixels * width / advance)));
  return f;
}

}  // namespace

LyricsPicture::LyricsPicture(const app::LyricsPanel& panel, QWidget* parent) : QWidget(parent), panel_(panel) {
  connect(&refresh_, &QTimer::timeout, this, [this] {
    if (panel_.changes != painted_) update();
  });
}

void LyricsPicture::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  refresh_.start(kRefreshMs);
  update();
}

void LyricsPicture::hideEvent(QHideEvent* event) {
  refresh_.stop();
  QWidget::hideEvent(event);
}

void LyricsPicture::paintEvent(QPaintEvent*) {
  painted_ = panel_.changes;
  QPainter p(this);
  p.fillRect(rect(), palette().window());
  const app::LyricsShown& w = panel_.shown;
  const double room = width() - 2 * kMargin;
  const QString before = qt(w.before), syllable = qt(w.syllable), after = qt(w.after);
  const QFont sung = fitted(before + syllable + after, height() * kSungLineShare, room, true);
  const QFontMetricsF m(sung);
  // The line sung, centred, in three pieces so that the syllable stands out.
  double x = kMargin + std::max(0.0, (room - m.horizontalAdvance(before + syllable + after)) / 2);
  const double y = height() * 0.35;
  p.setFont(sung);
  p.setPen(kSungColour);
  p.drawText(QPointF(x, y), before);
  x += m.horizontalAdvance(before);
  QFont marked = sung;
  marked.setUnderline(true);
  p.setFont(marked);
  p.setPen(kMarkedColour);
  p.drawText(QPointF(x, y), syllable);
  x += m.horizontalAdvance(syllable);
  p.setFont(sung);
  p.setPen(kSungColour);
  p.drawText(QPointF(x, y), after);
  // The next line, before it is due.
  const QString next = qt(w.next);
  const QFont nextFont = fitted(next, height() * kNextLineShare, room, false);
  p.setFont(nextFont);
  p.setPen(kNextColour);
  const double nx = kMargin + std::max(0.0, (room - QFontMetricsF(nextFont).horizontalAdvance(next)) / 2);
  p.drawText(QPointF(nx, y + m.height() * 1.4), next);
}

}  // namespace lyravo::ui
