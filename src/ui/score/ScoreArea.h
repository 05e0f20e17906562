#pragma once
// The score's display area ("Picture4"): two halves, each showing one strip
// (a staff system) of a page picture.
//
// Pages are read once when a score opens and scaled once to the area's
// width (again only when that width changes); a band change only records
// which strip each half shows and asks for a repaint, which Qt runs from
// the event loop, outside the play tick. Drawing then copies an already
// scaled strip.
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <array>
#include <optional>
#include <vector>

#include "app/View.h"

namespace lyravo::ui {

class ScoreArea : public QWidget {
  Q_OBJECT

 public:
  explicit ScoreArea(QWidget* parent = nullptr);

  void clearPages();
  // Page `page` (1..); false when the file is no picture Qt can read.
  bool loadPage(int page, const QString& path);
  void paintBand(bool lowerHalf, const app::View::ScoreStrip& strip);
  void clearBands();

  // For tests and the benchmark: the strip each half shows, and the
  // scaled pages kept.
  const std::optional<app::View::ScoreStrip>& half(bool lower) const { return halves_[lower ? 1 : 0]; }
  int pageCount() const { return static_cast<int>(pages_.size()); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  struct Page {
    QImage original;  // as read (grey when the page has no colour)
    QPixmap scaled;   // to the area's width
  };
  void scale(Page& page) const;
  void drawHalf(class QPainter& painter, const app::View::ScoreStrip& strip, const QRect& target) const;

  std::vector<Page> pages_;
  std::array<std::optional<app::View::ScoreStrip>, 2> halves_;
  int scaledWidth_ = 0;
};

}  // namespace lyravo::ui
