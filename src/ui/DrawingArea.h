#pragma once
// The window's drawing surface: a sheet behind the controls of the work area
// on which the engine draws lines and texts at logical grid coordinates (the
// tempo editor's graph). It keeps what was drawn since the sheet was last
// cleared and paints it again at every size of the window, so the drawing
// scales with the window as the controls do.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>
#include <QWidget>
#include <utility>
#include <vector>

#include "app/View.h"

namespace lyravo::ui {

class DrawingArea : public QWidget {
 public:
  explicit DrawingArea(QWidget* parent);

  // Shows the sheet in `paper`, empty.
  void clear(const QColor& paper);
  // Takes the sheet away and forgets the drawing.
  void hideSheet();
  void line(int x1, int y1, int x2, int y2, const QColor& colour, int width, app::View::LineStyle style);
  void text(int x, int y, const QString& text, const QColor& colour, double points);
  // The lines and texts kept since the sheet was last cleared.
  std::size_t strokeCount() const { return strokes_.size(); }
  // Where each text drawn since the sheet was last cleared is painted, at
  // the size the sheet gives it (pixels of the sheet), with its text.
  std::vector<std::pair<QRect, QString>> textPlaces();
  // The vertical scale the window applies to font sizes.
  double fontScale = 1.0;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // The factor by which every text is drawn smaller so that none runs past
  // the sheet's right edge (1 when all fit).
  double textFit(QFont font, double sx);
  void forget();

  struct Stroke {
    bool isText = false;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    QColor colour;
    int width = 1;
    app::View::LineStyle style = app::View::LineStyle::Solid;
    QString text;
    double points = 8;
  };
  std::vector<Stroke> strokes_;
  QColor paper_ = Qt::white;
  // What has been painted: the sheet, how many strokes are on it, and the
  // size its texts were drawn at.
  QImage sheet_;
  std::size_t painted_ = 0;
  double sheetTextScale_ = 1.0;
  // The texts measured for the fit so far, and for which width and scale.
  std::size_t fitted_ = 0;
  double fitRaw_ = 1.0;
  int fitWidth_ = -1;
  double fitFontScale_ = 0;
};

}  // namespace lyravo::ui
