// The controls of the main window and their places on the logical grid.
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStyle>
#include <QStyledItemDelegate>
#include <algorithm>
#include <cmath>

#include "app/Session.h"
#include "base/Colours.h"
#include "ui/DrawingArea.h"
#include "ui/frmMain.h"
#include "ui/score/ScoreArea.h"

namespace lyravo::ui {

namespace {

constexpr double kGridWidth = 12000.0;
constexpr double kGridHeight = 8295.0;
// Controls without a font of their own use this size (points on the grid).
constexpr double kBaseFontPoints = 7.0;
// Fitting a text shrinks its font by this step, never below the smallest size.
constexpr double kFontStep = 0.5;
constexpr double kSmallestFontPoints = 5.0;
// What a list line needs beside its text: the item's own margins.
constexpr int kListTextMargin = 8;

enum Parent { Window, F1, F2, F3, F4, F5 };

// A list line is never wider than the list: a line too long for it is drawn
// cut with an ellipsis (the view's elide mode) at the list's own font size,
// rather than the whole list shrinking to the size of its longest line.
class ElidingDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    if (const auto* view = qobject_cast<const QAbstractItemView*>(parent())) {
      size.setWidth(std::min(size.width(), view->viewport()->width()));
    }
    return size;
  }
};

struct Row {
  const char* name;
  int kind;  // frmMain::Kind as int, see kindOf
  Parent parent;
  int top, left, height, width;  // logical; width 0 = placed by its dialogue
  bool visible;
  bool enabled;
  double font;  // 0 = base
  bool bold;
};

enum K { Frame, Label, Button, List, Combo, Text, Check, Option, Slider, Image, Score };

// Every control of the main window. The first rows are the layout the
// window starts with; the dialogue controls after them are placed by their
// dialogues and start hidden.
constexpr Row kLayout[] = {
    {"Frame1", Frame, Window, 2000, 5900, 5420, 6000, true, true, 0, false},
    {"Frame2", Frame, Window, 0, 5900, 2000, 6000, true, true, 0, false},
    {"Frame3", Frame, Window, 100, 100, 1900, 5700, false, true, 0, false},
    {"Frame4", Frame, Window, 2000, 100, 2000, 5700, true, true, 0, false},
    {"Frame5", Frame, Window, 4000, 100, 3400, 5700, true, true, 0, false},
    {"lblLyravo", Label, Window, 100, 350, 1900, 5300, true, true, 30, false},
    {"lblExecution", Label, Window, 7450, 100, 800, 11790, true, true, 8, false},
    // Performance buttons and labels.
    {"cmdTempo", Button, F2, 300, 150, 500, 1000, true, true, 0, false},
    {"cmdNoteParNote", Button, F2, 300, 1350, 500, 1000, true, true, 0, false},
    {"cmdTessiture", Button, F2, 300, 2500, 500, 1000, true, true, 0, false},
    {"cmdMode", Button, F2, 300, 3650, 500, 1000, true, true, 0, false},
    {"cmdTranspo", Button, F2, 300, 4800, 500, 1000, true, true, 0, false},
    {"cmdDefault", Button, F2, 1300, 150, 500, 1000, true, true, 0, false},
    {"cmdVelo", Button, F2, 1300, 1350, 500, 1000, true, true, 0, false},
    {"cmdPrgChg", Button, F2, 1300, 2500, 500, 1000, true, true, 0, false},
    {"cmdVolume", Button, F2, 1300, 3650, 500, 1000, true, true, 0, false},
    {"cmdLong", Button, F2, 1300, 4800, 500, 1000, true, false, 0, false},
    {"txtTempoZone", Text, F2, 1300, 3650, 300, 1000, false, true, 0, false},
    {"lblTempo", Label, F2, 850, 150, 400, 1000, true, true, 8, false},
    {"lblMode", Label, F2, 850, 3650, 400, 1000, true, true, 0, false},
    {"lblTranspo", Label, F2, 850, 4800, 400, 1000, true, true, 0, false},
    // Navigation. The chronometer shares the first row with the movement
    // hint, right of its text and left of Play.
    {"lblMvt", Label, F4, 300, 200, 500, 4200, true, false, 0, true},
    {"lblChronometre", Label, F4, 400, 3500, 400, 800, true, true, 0, false},
    {"cmdPlay", Button, F4, 300, 4400, 500, 1200, true, true, 0, false},
    {"cmdDebut", Button, F4, 1000, 200, 500, 1200, true, true, 0, false},
    {"cmdArriere", Button, F4, 1000, 1600, 500, 1200, true, true, 0, false},
    {"cmdAvant", Button, F4, 1000, 3000, 500, 1200, true, true, 0, false},
    {"cmdVers", Button, F4, 1000, 4400, 500, 1200, true, true, 0, false},
    {"lblDebut", Label, F4, 1530, 200, 400, 1200, true, true, 0, false},
    {"lblArriere", Label, F4, 1530, 1600, 400, 1200, true, true, 0, false},
    {"lblAvant", Label, F4, 1530, 3000, 400, 1200, true, true, 0, false},
    {"lblVers", Label, F4, 1530, 4400, 400, 1200, true, true, 0, false},
    // Situation.
    {"lblPoint", Label, F5, 300, 200, 1400, 5300, true, false, 25, false},
    {"lblLong", Label, F5, 1900, 200, 1400, 5300, true, true, 40, false},
    {"cmdJpeg", Button, F5, 1950, 3700, 500, 1800, false, true, 10, true},
    {"cmdJpegCachee", Button, F5, 2600, 3700, 500, 1800, false, true, 10, false},
    {"cmdBonAffichage", Button, F5, 2600, 700, 500, 4000, false, true, 0, false},
    {"lblMarque", Label, F5, 0, 0, 0, 0, false, true, 0, false},
    // Dialogue area.
    {"Image1", Image, F1, 0, 0, 0, 0, true, true, 0, false},
    {"drvDriveList", Combo, F1, 300, 100, 300, 2600, false, true, 0, false},
    {"dirDirList", List, F1, 300, 2800, 3000, 3100, false, true, 0, false},
    {"cmdOK", Button, F1, 4000, 550, 500, 1500, false, true, 0, false},
    {"cmdOK1", Button, F1, 0, 0, 0, 0, false, true, 0, false},
    {"lblVolume", Label, F1, 3600, 3500, 450, 1700, false, true, 8, false},
    {"cmdTriTitre", Button, F1, 0, 0, 0, 0, false, true, 0, false},
    {"cmdTriAuteur", Button, F1, 0, 0, 0, 0, false, true, 0, false},
    {"cmdHelpDefault", Button, F1, 0, 0, 0, 0, false, true, 0, false},
    {"cmdInstruments", Button, F1, 0, 0, 0, 0, false, true, 0, false},
    {"cmdOKLatence", Button, F1, 0, 0, 0, 0, false, true, 0, false},
    {"lstLatence", List, F1, 0, 0, 0, 0, false, true, 0, false},
    {"lblAideLatence", Label, F1, 0, 0, 0, 0, false, true, 0, false},
    {"lstTitre", List, F1, 0, 0, 0, 0, false, true, 0, false},
    {"lstAuteur", List, F1, 0, 0, 0, 0, false, true, 0, false},
    {"lstTrille", List, F1, 0, 0, 0, 0, false, true, 0, false},
    {"lstChoix", List, F1, 0, 0, 0, 0, false, true, 0, false},
    {"lstListe", List, F1, 0, 0, 0, 0, false, true, 0, false},
    {"lstCanal", List, F1, 0, 0, 0, 0, false, true, 0, false},
    {"lstInstrumentSynthe1", List, F1, 0, 0, 0, 0, false, true, 0, false},
    {"Slider1", Slider, F1, 0, 0, 0, 0, false, true, 0, false},
    {"Slider2", Slider, F1, 0, 0, 0, 0, false, true, 0, false},
    {"chkVeloMax", Check, F1, 0, 0, 0, 0, false, true, 0, false},
    {"chkVeloTout", Check, F1, 0, 0, 0, 0, false, true, 0, false},
    {"optDuo", Option, F1, 0, 0, 0, 0, false, true, 0, false},
    {"optAccpt", Option, F1, 0, 0, 0, 0, false, true, 0, false},
    {"optEcart", Option, F1, 0, 0, 0, 0, false, true, 0, false},
    {"txtPrgChg", Text, F1, 0, 0, 0, 0, false, true, 0, false},
    {"txtNMeasures", Text, F1, 0, 0, 0, 0, false, true, 0, false},
    {"lblTranspoOctave", Label, F1, 0, 0, 0, 0, false, true, 0, false},
    {"lblTessiture", Label, F1, 0, 0, 0, 0, false, true, 0, false},
    {"lblSlider", Label, F1, 0, 0, 0, 0, false, true, 0, false},
    {"lblDeletePedale", Label, F1, 0, 0, 0, 0, false, true, 0, false},
    {"lblInterface1", Label, F1, 0, 0, 0, 0, false, true, 0, false},
    {"lblInterface2", Label, F1, 0, 0, 0, 0, false, true, 0, false},
    {"lblVeloOriginal", Label, F1, 0, 0, 0, 0, false, true, 0, false},
    {"Image2", Image, F3, 0, 0, 0, 0, true, true, 0, false},
    // Score pages: the display area over the upper part of the window and
    // the bars at its left edge, above everything else (created last).
    {"Picture4", Score, Window, 0, 300, 4977, 11700, false, true, 0, false},
    {"lblMontreHaut", Label, Window, 0, 0, 2488, 300, false, true, 18, true},
    {"lblMontreBas", Label, Window, 2488, 0, 2488, 300, false, true, 18, true},
};

}  // namespace

frmMain::Control& frmMain::add(const char* name, Kind kind, QWidget* parent) {
  QWidget* w = nullptr;
  switch (kind) {
    case Kind::Frame: w = new QGroupBox(parent); break;
    case Kind::Label: {
      auto* l = new QLabel(parent);
      l->setWordWrap(true);
      l->setTextFormat(Qt::PlainText);
      l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      // A label only shows: a press on it belongs to what lies beneath (a
      // button it overlaps, or the frame that hands the foot mouse on to the
      // window), so no caption can make a button deaf.
      l->setAttribute(Qt::WA_TransparentForMouseEvents);
      w = l;
      break;
    }
    case Kind::Button: w = new QPushButton(parent); break;
    case Kind::List: {
      auto* l = new QListWidget(parent);
      l->setItemDelegate(new ElidingDelegate(l));
      l->setTextElideMode(Qt::ElideRight);
      l->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      l->setResizeMode(QListView::Adjust);
      w = l;
      break;
    }
    case Kind::Combo: w = new QComboBox(parent); break;
    case Kind::Text: w = new QLineEdit(parent); break;
    case Kind::Check: w = new QCheckBox(parent); break;
    case Kind::Option: w = new QRadioButton(parent); break;
    case Kind::Slider: w = new QSlider(Qt::Horizontal, parent); break;
    case Kind::Image: {
      auto* l = new QLabel(parent);
      l->setScaledContents(true);
      w = l;
      break;
    }
    case Kind::Score: w = new ScoreArea(parent); break;
  }
  w->setObjectName(name);
  Control& c = controls_[name];
  c.widget = w;
  c.kind = kind;
  wireControl(name, c);
  return c;
}

void frmMain::createControls() {
  grid_ = new QWidget(this);
  grid_->setObjectName("grid");
  setCentralWidget(grid_);
  // The drawing sheet is the grid's first child: every control lies above it.
  drawing_ = new DrawingArea(grid_);
  QWidget* parents[6] = {grid_, nullptr, nullptr, nullptr, nullptr, nullptr};
  for (const Row& r : kLayout) {
    QWidget* parent = parents[r.parent];
    Control& c = add(r.name, static_cast<Kind>(r.kind), parent);
    if (r.parent == Window && std::string_view(r.name).starts_with("Frame")) {
      parents[r.name[5] - '0'] = c.widget;
    }
  }
  auto* lyravo = static_cast<QLabel*>(control("lblLyravo"));
  lyravo->setAlignment(Qt::AlignCenter);
  QFont title("Constantia");
  title.setStyleHint(QFont::Serif);
  title.setUnderline(true);
  title.setItalic(false);
  lyravo->setFont(title);
  static_cast<QLabel*>(control("lblMvt"))->setFont(QFont("Arial"));
  static_cast<QLabel*>(control("lblChronometre"))->setAlignment(Qt::AlignRight | Qt::AlignTop);
  static_cast<QLabel*>(control("lblTranspo"))->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  static_cast<QLabel*>(control("lblMode"))->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  static_cast<QLabel*>(control("lblExecution"))->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  for (const char* nav : {"lblDebut", "lblArriere", "lblAvant", "lblVers"}) {
    static_cast<QLabel*>(control(nav))->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  }
  // The three navigation buttons have no caption (their labels below say
  // what they do); a symbol tells them apart at a glance.
  const std::pair<const char*, QStyle::StandardPixmap> symbols[] = {{"cmdDebut", QStyle::SP_MediaSkipBackward},
                                                                    {"cmdArriere", QStyle::SP_MediaSeekBackward},
                                                                    {"cmdAvant", QStyle::SP_MediaSeekForward}};
  for (const auto& [name, pixmap] : symbols) {
    static_cast<QPushButton*>(control(name))->setIcon(style()->standardIcon(pixmap));
  }
  auto* frame3 = static_cast<QGroupBox*>(control("Frame3"));
  frame3->setTitle(QString());
  frame3->setAutoFillBackground(true);
  static_cast<QSlider*>(control("Slider1"))->setTickPosition(QSlider::TicksBelow);
  static_cast<QSlider*>(control("Slider2"))->setTickPosition(QSlider::TicksBelow);
}

void frmMain::adoptPicture(const std::string& name, QWidget* picture) {
  picture->setParent(grid_);
  picture->setObjectName(QString::fromStdString(name));
  picture->setVisible(false);
  Control& c = controls_[name];
  c.widget = picture;
  c.kind = Kind::Image;
}

void frmMain::applyLayout() {
  ++programmatic_;
  for (const Row& r : kLayout) {
    Control& c = controls_[r.name];
    c.top = r.top;
    c.left = r.left;
    c.height = r.height;
    c.width = r.width;
    c.fontPoints = r.font;
    c.bold = r.bold;
    c.widget->setVisible(r.visible);
    c.widget->setEnabled(r.enabled);
    applyFont(c);
  }
  setForeColor("lblVolume", base::colours::kRed);
  --programmatic_;
  relayout();
}

void frmMain::place(Control& c) {
  if (!grid_) return;
  if (c.widget == control("Image1")) return placeImage1();
  if (c.widget == control("Image2")) {
    QWidget* f = c.widget->parentWidget();
    c.widget->setGeometry(f->contentsRect().adjusted(2, 2, -2, -2));
    return;
  }
  if (c.width <= 0 && c.height <= 0) return;
  const double px = grid_->width() / kGridWidth;
  const double py = grid_->height() / kGridHeight;
  const int x = static_cast<int>(std::lround(c.left * px));
  const int y = static_cast<int>(std::lround(c.top * py));
  const int w = std::max(1, static_cast<int>(std::lround(c.width * px)));
  int h = std::max(1, static_cast<int>(std::lround(c.height * py)));
  if (c.kind == Kind::Combo) h = std::max(h, c.widget->sizeHint().height());
  QRect r(x, y, w, h);
  // Inside a frame a control keeps clear of the frame's border: what would
  // reach past it is cut back, never drawn over the edge.
  const QWidget* parent = c.widget->parentWidget();
  if (parent != nullptr && parent != grid_) {
    const QRect room = parent->contentsRect();
    if (r.bottom() > room.bottom() && r.top() < room.bottom()) r.setBottom(room.bottom());
    if (r.right() > room.right() && r.left() < room.right()) r.setRight(room.right());
  }
  c.widget->setGeometry(r);
  h = r.height();
  if (c.kind == Kind::Button) {
    auto* b = static_cast<QPushButton*>(c.widget);
    if (!b->icon().isNull()) b->setIconSize(QSize(h / 2, h / 2));
    fitText(c);
  }
  if (c.kind == Kind::List || c.kind == Kind::Option || c.kind == Kind::Check) fitText(c);
}

// Image1 keeps the proportions of the pictures drawn for it (1243 x 1116)
// and fills the frame's height, centred.
void frmMain::placeImage1() {
  QWidget* image = control("Image1");
  QWidget* frame = image->parentWidget();
  QRect inner = frame->contentsRect().adjusted(4, 4, -4, -4);
  QFontMetrics fm(frame->font());
  inner.setTop(std::max(inner.top(), fm.height() + 2));
  int h = inner.height();
  int w = h * 1243 / 1116;
  if (w > inner.width()) {
    w = inner.width();
    h = w * 1116 / 1243;
  }
  image->setGeometry(inner.left() + (inner.width() - w) / 2, inner.top() + (inner.height() - h) / 2, w, h);
}

void frmMain::relayout() {
  // Frames first: the controls inside take their sizes from them.
  for (auto& [name, c] : controls_) {
    if (c.kind == Kind::Frame || c.widget->parentWidget() == grid_) place(c);
  }
  for (auto& [name, c] : controls_) {
    applyFont(c);
    if (!(c.kind == Kind::Frame || c.widget->parentWidget() == grid_)) place(c);
  }
  for (auto& [name, c] : controls_) {
    if ((c.kind == Kind::Label && !c.rawText.isEmpty()) || c.kind == Kind::List || c.kind == Kind::Option ||
        c.kind == Kind::Check) {
      fitText(c);
    }
  }
}

void frmMain::applyFont(Control& c) {
  QFont f = c.widget->font();
  if (c.family == QLatin1String(app::kFixedPitchFamily.data(), static_cast<qsizetype>(app::kFixedPitchFamily.size()))) {
    // The system's fixed-pitch font, whatever its name here.
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setFamily(fixed.family());
    f.setStyleHint(QFont::Monospace);
    f.setFixedPitch(true);
  } else if (!c.family.isEmpty()) {
    f.setFamily(c.family);
  }
  const double logical = c.fontPoints > 0 ? c.fontPoints : kBaseFontPoints;
  const double scale = session_ ? session_->shell.scaleY : 1.0;
  f.setPointSizeF(std::max(kSmallestFontPoints, logical * scale));
  f.setBold(c.bold || c.kind == Kind::Frame);
  c.widget->setFont(f);
}

// Keeps a caption inside its control: a button's text wraps onto a second
// line or shrinks, whichever keeps it larger, and the buttons of one frame
// that ask for the same size share the size at which all their captions fit
// (a row of buttons in two sizes looks broken); a label's text shrinks until
// it fits its height. Nothing is ever cut off silently.
void frmMain::fitText(Control& c) {
  QWidget* w = c.widget;
  if (w->width() <= 1) return;
  applyFont(c);
  QFont f = w->font();
  const double wanted = f.pointSizeF();
  if (c.kind == Kind::Button) {
    double size = buttonFit(c, wanted, nullptr);
    std::vector<Control*> row{&c};
    for (auto& [name, other] : controls_) {
      if (&other == &c || other.kind != Kind::Button || other.widget->parentWidget() != w->parentWidget() ||
          other.fontPoints != c.fontPoints || other.bold != c.bold || other.widget->isHidden() ||
          other.widget->width() <= 1 || other.rawText.isEmpty()) {
        continue;
      }
      size = std::min(size, buttonFit(other, wanted, nullptr));
      row.push_back(&other);
    }
    for (Control* b : row) {
      QString shown;
      buttonFit(*b, size, &shown);
      QFont bf = b->widget->font();
      bf.setFamily(f.family());
      bf.setPointSizeF(size);
      b->widget->setFont(bf);
      static_cast<QPushButton*>(b->widget)->setText(shown);
    }
    return;
  }
  if (c.kind == Kind::List) return fitList(c);
  if (c.kind == Kind::Option || c.kind == Kind::Check) {
    // Each line of the caption beside the tick mark, all lines in its height.
    auto* b = static_cast<QAbstractButton*>(w);
    const QStringList lines = b->text().remove('&').split('\n');
    const int mark = w->style()->pixelMetric(c.kind == Kind::Option ? QStyle::PM_ExclusiveIndicatorWidth
                                                                     : QStyle::PM_IndicatorWidth) +
                     w->style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing) + kListTextMargin;
    double size = wanted;
    for (;;) {
      const QFontMetrics fm(f);
      int widest = 0;
      for (const QString& l : lines) widest = std::max(widest, fm.horizontalAdvance(l));
      if ((widest <= w->width() - mark && fm.height() * lines.size() <= w->height()) || size <= kSmallestFontPoints) break;
      size -= kFontStep;
      f.setPointSizeF(size);
    }
    w->setFont(f);
    return;
  }
  if (c.kind == Kind::Label) {
    auto* l = static_cast<QLabel*>(w);
    double size = wanted;
    for (;;) {
      QFontMetrics fm(f);
      QRect need = fm.boundingRect(QRect(0, 0, w->width(), 100000), Qt::TextWordWrap | l->alignment(), l->text());
      if ((need.height() <= w->height() && need.width() <= w->width()) || size <= kSmallestFontPoints) break;
      size -= kFontStep;
      f.setPointSizeF(size);
    }
    w->setFont(f);
  }
}

// The largest size, from `wanted` down, at which a button's caption fits on
// one line or on two (at equal size one line wins); `shown` gets the caption
// as it is shown at that size.
double frmMain::buttonFit(const Control& c, double wanted, QString* shown) const {
  const QWidget* w = c.widget;
  QFont f = w->font();
  const QString text = c.rawText;
  const int room = w->width() - 8;
  const int roomH = w->height() - 4;
  auto fits = [&](const QString& t, const QFont& font) {
    QFontMetrics fm(font);
    const QStringList lines = QString(t).remove('&').split('\n');
    int widest = 0;
    for (const QString& l : lines) widest = std::max(widest, fm.horizontalAdvance(l));
    return widest <= room && fm.lineSpacing() * static_cast<int>(lines.size()) <= roomH;
  };
  auto wrapped = [](const QString& t) {
    if (t.contains('\n')) return t;
    int mid = static_cast<int>(t.size()) / 2, best = -1;
    for (int i = 0; i < t.size(); ++i) {
      if (t[i] == ' ' && (best < 0 || std::abs(i - mid) < std::abs(best - mid))) best = i;
    }
    if (best < 0) return t;
    QString r = t;
    r[best] = '\n';
    return r;
  };
  const QString candidates[2] = {text, wrapped(text)};
  double size = wanted;
  for (; size > kSmallestFontPoints; size -= kFontStep) {
    f.setPointSizeF(size);
    if (fits(candidates[0], f) || fits(candidates[1], f)) break;
  }
  size = std::max(size, kSmallestFontPoints);
  if (shown) {
    f.setPointSizeF(size);
    *shown = fits(candidates[0], f) || !fits(candidates[1], f) ? candidates[0] : candidates[1];
  }
  return size;
}

// The width a list line has beside the list's frame and its scroll bar,
// whether the list is on screen yet or not.
namespace {
int listLineRoom(const QListWidget& l) {
  return l.width() - 2 * l.frameWidth() - l.style()->pixelMetric(QStyle::PM_ScrollBarExtent) - kListTextMargin;
}
}  // namespace

// A list keeps the size it asks for, whatever its lines: the song lists read
// the same in every order, and a line wider than the list is drawn cut with
// an ellipsis, its whole text in its tool tip.
void frmMain::fitList(Control& c) {
  auto* l = qobject_cast<QListWidget*>(c.widget);
  if (!l || c.widget->width() <= 1) return;
  applyFont(c);
  const QFontMetrics fm(l->font());
  const int room = listLineRoom(*l);
  for (int i = 0; i < l->count(); ++i) {
    QListWidgetItem* item = l->item(i);
    const bool cut = fm.horizontalAdvance(item->text()) > room;
    if (cut != !item->toolTip().isEmpty()) item->setToolTip(cut ? item->text() : QString());
  }
}

// A line joins a list.
void frmMain::noteListItem(Control& c, const QString& item) {
  auto* l = qobject_cast<QListWidget*>(c.widget);
  if (!l || l->count() == 0) return;
  if (QFontMetrics(l->font()).horizontalAdvance(item) > listLineRoom(*l)) l->item(l->count() - 1)->setToolTip(item);
}

bool frmMain::fitsItsText(Kind kind) {
  return kind == Kind::Button || kind == Kind::Label || kind == Kind::List || kind == Kind::Option ||
         kind == Kind::Check;
}

// The logical size, as setFontSize takes it.
double frmMain::fontSize(std::string_view name) const {
  const Control* c = find(name);
  if (!c) return 0;
  return c->fontPoints > 0 ? c->fontPoints : kBaseFontPoints;
}

}  // namespace lyravo::ui
