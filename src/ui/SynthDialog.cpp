/*
 * Hosts a dialog whose controls are made on demand from string names and driven by string-keyed
 * calls. make() picks the widget kind from the name's prefix, hides it and records it in
 * controls_, and every setter, getter and list call goes through make() or control(). Positions
 * and sizes are kept in grid units (12000 by 8295), and place() maps them to pixels on each resize
 * before fit() shrinks the font until the control's text fits. User actions reach onEvent through
 * fire(), while programmatic_ counts setter calls in progress so that the signals they raise are
 * not reported. The close box, Escape and Enter become clicks on named controls instead of closing
 * the dialog.
 */
#include "ui/SynthDialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QApplication>

namespace lyravo::ui {

namespace {
constexpr double kGridWidth = 12000.0;
constexpr double kGridHeight = 8295.0;
QString q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<int>(s.size())); }
// A real CRLF and the two characters backslash and n both become a line break, so "Port\nMIDI"
// shows on two lines.
QString withBreaks(std::string_view s) { return q(s).replace("\r\n", "\n").replace("\\n", "\n"); }
// "Instrument = 0", "Latence = 12": a value never goes to a line of its
// own; the label's font shrinks instead.
constexpr QChar kNoBreak(0x00A0);
// The spaces around '=' become no-break spaces, so word wrap cannot split "Latence = 12" there;
// text() turns them back into ordinary spaces.
QString valueKeptWithName(QString t) { return t.replace(" = ", QString(kNoBreak) + '=' + kNoBreak); }
// Fitting a text shrinks its font by this step, never below the smallest size.
constexpr double kFontStep = 0.5;
constexpr double kSmallestPoints = 6.0;
// What a caption needs beside its text inside a button or a combo box.
constexpr int kButtonMargin = 8;
// The part of the screen the window takes.
constexpr double kScreenShare = 0.9;
}  // namespace

SynthDialog::SynthDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("frmSynth");
  setWindowModality(Qt::ApplicationModal);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    // The height takes the share twice: an available area of 1000 by 800 gives a window of 900 by
    // 648.
    resize(static_cast<int>(area.width() * kScreenShare), static_cast<int>(area.height() * kScreenShare * 0.9));
  }
}

QWidget* SynthDialog::control(std::string_view name) const {
  auto it = controls_.find(name);
  return it == controls_.end() ? nullptr : it->second.widget;
}

QWidget* SynthDialog::make(std::string_view name) {
  // The dialog itself answers to "frmSynth" and never gets an entry in controls_.
  if (name == "frmSynth") return this;
  if (auto* w = control(name)) return w;
  const std::string n(name);
  QWidget* w = nullptr;
  // rfind(prefix, 0) == 0 tests for a prefix. "lstPorteeCanal" is tested before the plain "lst"
  // prefix, so those names become combo boxes rather than list widgets.
  if (n.rfind("cmd", 0) == 0) {
    auto* b = new QPushButton(this);
    connect(b, &QPushButton::clicked, this, [this, n] { fire(n, app::ControlEvent::Click); });
    w = b;
  } else if (n.rfind("Combo", 0) == 0 || n.rfind("lstPorteeCanal", 0) == 0) {
    auto* c = new QComboBox(this);
    connect(c, QOverload<int>::of(&QComboBox::activated), this, [this, n](int) { fire(n, app::ControlEvent::Click); });
    w = c;
  } else if (n.rfind("lst", 0) == 0) {
    auto* l = new QListWidget(this);
    connect(l, &QListWidget::itemClicked, this, [this, n](QListWidgetItem*) { fire(n, app::ControlEvent::Click); });
    w = l;
  } else if (n.rfind("chk", 0) == 0) {
    auto* c = new QCheckBox(this);
    connect(c, &QCheckBox::clicked, this, [this, n](bool) { fire(n, app::ControlEvent::Click); });
    w = c;
  } else {
    auto* l = new QLabel(this);
    l->setWordWrap(true);
    l->installEventFilter(this);
    w = l;
  }
  w->setObjectName(q(name));
  // A new control stays hidden and unplaced (width 0) until setGeometry and setVisible are called
  // for it.
  w->hide();
  controls_[n] = Placed{w};
  return w;
}

void SynthDialog::fire(const std::string& name, app::ControlEvent event, int button) {
  // While a setter runs (programmatic_ above zero), the signals it triggers are dropped, and
  // nothing is reported without onEvent.
  if (programmatic_ > 0 || !onEvent) return;
  app::EventArgs args;
  args.button = button;
  onEvent(name, event, args);
}

bool SynthDialog::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease) {
    const auto* m = static_cast<QMouseEvent*>(event);
    const std::string name = watched->objectName().toStdString();
    if (m->button() == Qt::RightButton) fire(name, app::ControlEvent::MouseUp, 2);
    else if (m->button() == Qt::LeftButton) fire(name, app::ControlEvent::Click, 1);
    // Returning false lets the label still receive the release.
    return false;
  }
  return QDialog::eventFilter(watched, event);
}

void SynthDialog::keyPressEvent(QKeyEvent* event) {
  // Escape is Cancel and Enter is OK, as the window's own buttons say (a
  // list or combo that uses the key itself keeps it).
  if (event->key() == Qt::Key_Escape) {
    fire("cmdCancel", app::ControlEvent::Click);
    return;
  }
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    const QWidget* ok = control("cmdDaccord");
    // Enter clicks OK only when "cmdDaccord" exists and is shown and enabled; the key is consumed
    // even when nothing fires.
    if (ok != nullptr && ok->isVisible() && ok->isEnabled()) fire("cmdDaccord", app::ControlEvent::Click);
    return;
  }
  QDialog::keyPressEvent(event);
}

void SynthDialog::closeEvent(QCloseEvent* event) {
  // The close box is Cancel; the set-up decides when the window goes.
  event->ignore();
  fire("frmSynth", app::ControlEvent::Click);
}

void SynthDialog::place(Placed& p) {
  // A control without geometry (width 0) stays where it is, and the dialog itself is never placed.
  if (p.width <= 0 || p.widget == this) return;
  const double sx = width() / kGridWidth;
  const double sy = height() / kGridHeight;
  // For a dialog 1200 pixels wide, sx is 0.1, so a control at left 600 and 3000 wide goes to x 60
  // and is 300 pixels wide; no size drops below 1 pixel.
  p.widget->setGeometry(static_cast<int>(p.left * sx), static_cast<int>(p.top * sy),
                        std::max(1, static_cast<int>(p.width * sx)), std::max(1, static_cast<int>(p.height * sy)));
  fit(p);
}

// The size a control asks for, before its text is fitted.
double SynthDialog::wantedPoints(const Placed& p) const {
  // A size of zero or less means none was set, so the application's font size is used unscaled.
  if (p.points <= 0) return QApplication::font().pointSizeF();
  const double sy = height() / kGridHeight;
  // sy times kGridHeight is the dialog's height in pixels, so sizes scale by height / 800 but
  // never grow. At 600 pixels high, 10 points become 7.5; at 800 or more they stay 10; none go
  // below 6.
  return std::max(kSmallestPoints, p.points * std::min(1.0, sy * kGridHeight / 800.0));
}

// Every text is read whole in its control: a label's words on its lines, a
// button's or a check box's caption, a list's lines, the device names of a
// combo box (and their latency after them). When the window is too small
// for a text at the size its control asks for, the font shrinks step by step
// until the text fits, never below the smallest readable size.
void SynthDialog::fit(Placed& p) {
  QWidget* w = p.widget;
  // A width of 1 or less means unplaced or at the 1-pixel floor, and fitting is skipped.
  if (w == nullptr || w == this || w->width() <= 1) return;
  QFont f = w->font();
  double size = wantedPoints(p);
  auto fits = [&](const QFont& font) {
    const QFontMetrics fm(font);
    if (auto* l = qobject_cast<QLabel*>(w)) {
      // The text is laid out in a very tall box at the label's width, so the measured height is
      // what the wrapped lines need.
      const QRect need = fm.boundingRect(QRect(0, 0, w->width(), 100000), Qt::TextWordWrap | l->alignment(), l->text());
      return need.width() <= w->width() && need.height() <= w->height();
    }
    auto widest = [&fm](const QStringList& lines) {
      int most = 0;
      for (const QString& line : lines) most = std::max(most, fm.horizontalAdvance(line));
      return most;
    };
    if (auto* b = qobject_cast<QPushButton*>(w)) {
      // The '&' mnemonic markers are removed before measuring, and each line is measured on its
      // own.
      const QStringList lines = b->text().remove('&').split('\n');
      return widest(lines) <= w->width() - kButtonMargin && fm.height() * lines.size() <= w->height();
    }
    if (auto* k = qobject_cast<QCheckBox*>(w)) {
      const int mark = w->style()->pixelMetric(QStyle::PM_IndicatorWidth) +
                       w->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
      const QStringList lines = k->text().remove('&').split('\n');
      return widest(lines) <= w->width() - mark - kButtonMargin && fm.height() * lines.size() <= w->height();
    }
    if (auto* c = qobject_cast<QComboBox*>(w)) {
      QStringList items;
      for (int i = 0; i < c->count(); ++i) items << c->itemText(i);
      // Room for the drop arrow is taken as the scroll bar's width plus two margins; the box's
      // height is not checked.
      const int arrow = w->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2 * kButtonMargin;
      return widest(items) <= w->width() - arrow;
    }
    if (auto* l = qobject_cast<QListWidget*>(w)) {
      QStringList items;
      for (int i = 0; i < l->count(); ++i) items << l->item(i)->text();
      const int room = w->width() - 2 * l->frameWidth() - w->style()->pixelMetric(QStyle::PM_ScrollBarExtent) -
                       kButtonMargin;
      return widest(items) <= room;
    }
    // Any other kind of widget counts as fitting.
    return true;
  };
  // The sizes tried fall by half a point: from 10, they are 10, 9.5, 9 and so on, stopping at the
  // first that fits or at 6, which is kept even if the text still overflows.
  for (;; size -= kFontStep) {
    f.setPointSizeF(std::max(size, kSmallestPoints));
    if (size <= kSmallestPoints || fits(f)) break;
  }
  w->setFont(f);
}

void SynthDialog::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // Each placed control is mapped and fitted again at the new size.
  for (auto& [name, p] : controls_) place(p);
}

void SynthDialog::setText(std::string_view c, std::string_view text) {
  QWidget* w = make(c);
  // Counted as programmatic, so setting the text and fitting it report no event.
  ++programmatic_;
  // Only the title, buttons, labels and check boxes take text here; combo boxes and lists ignore
  // it.
  if (w == this) setWindowTitle(q(text));
  else if (auto* b = qobject_cast<QPushButton*>(w)) b->setText(withBreaks(text));
  else if (auto* l = qobject_cast<QLabel*>(w)) l->setText(valueKeptWithName(withBreaks(text)));
  else if (auto* k = qobject_cast<QCheckBox*>(w)) k->setText(withBreaks(text));
  refit(c);
  --programmatic_;
}

void SynthDialog::refit(std::string_view c) {
  // Controls without geometry are not fitted.
  if (auto it = controls_.find(c); it != controls_.end() && it->second.width > 0) fit(it->second);
}

std::string SynthDialog::text(std::string_view c) const {
  const QWidget* w = c == "frmSynth" ? this : control(c);
  if (w == this) return windowTitle().toStdString();
  if (auto* b = qobject_cast<const QPushButton*>(w)) return b->text().toStdString();
  // The no-break spaces put in by setText are turned back into spaces.
  if (auto* l = qobject_cast<const QLabel*>(w)) return QString(l->text()).replace(kNoBreak, ' ').toStdString();
  return {};
}

void SynthDialog::setVisible(std::string_view c, bool visible) {
  if (c == "frmSynth") {
    QDialog::setVisible(visible);
    // activateWindow brings the dialog to the front once it is shown.
    if (visible) activateWindow();
    return;
  }
  make(c)->setVisible(visible);
}

bool SynthDialog::isVisible(std::string_view c) const {
  if (c == "frmSynth") return QDialog::isVisible();
  const QWidget* w = control(c);
  // isHidden reads the control's own flag, so the answer does not depend on whether the dialog
  // itself is shown.
  return w != nullptr && !w->isHidden();
}

void SynthDialog::setEnabled(std::string_view c, bool enabled) { make(c)->setEnabled(enabled); }
bool SynthDialog::isEnabled(std::string_view c) const {
  const QWidget* w = control(c);
  return w != nullptr && w->isEnabled();
}

void SynthDialog::setChecked(std::string_view c, bool checked) {
  ++programmatic_;
  if (auto* k = qobject_cast<QCheckBox*>(make(c))) k->setChecked(checked);
  --programmatic_;
}
bool SynthDialog::isChecked(std::string_view c) const {
  auto* k = qobject_cast<const QCheckBox*>(control(c));
  return k != nullptr && k->isChecked();
}

void SynthDialog::setGeometry(std::string_view c, int left, int top, int width, int height) {
  // Calling make() first gives a name never seen before its control and its entry, so the lookup
  // below finds it.
  make(c);
  auto it = controls_.find(c);
  if (it == controls_.end()) return;
  it->second.left = left;
  it->second.top = top;
  it->second.width = width;
  it->second.height = height;
  place(it->second);
}

void SynthDialog::setFontSize(std::string_view c, double points) {
  make(c);
  auto it = controls_.find(c);
  if (it == controls_.end()) return;
  it->second.points = points;
  place(it->second);
}

double SynthDialog::fontSize(std::string_view c) const {
  auto it = controls_.find(c);
  if (it == controls_.end()) return 0;
  // With no size set, this is the widget's current font size, which fit() may already have shrunk.
  return it->second.points > 0 ? it->second.points : it->second.widget->font().pointSizeF();
}

void SynthDialog::setFontBold(std::string_view c, bool bold) {
  QWidget* w = make(c);
  QFont f = w->font();
  f.setBold(bold);
  w->setFont(f);
  refit(c);
}

void SynthDialog::clearList(std::string_view list) {
  ++programmatic_;
  QWidget* w = make(list);
  if (auto* c = qobject_cast<QComboBox*>(w)) c->clear();
  else if (auto* l = qobject_cast<QListWidget*>(w)) l->clear();
  --programmatic_;
}

void SynthDialog::addListItem(std::string_view list, std::string_view item) {
  ++programmatic_;
  QWidget* w = make(list);
  if (auto* c = qobject_cast<QComboBox*>(w)) c->addItem(q(item));
  else if (auto* l = qobject_cast<QListWidget*>(w)) l->addItem(q(item));
  // A new item may be wider than the others, so the font is fitted again after each addition.
  refit(list);
  --programmatic_;
}

int SynthDialog::listCount(std::string_view list) const {
  const QWidget* w = control(list);
  if (auto* c = qobject_cast<const QComboBox*>(w)) return c->count();
  if (auto* l = qobject_cast<const QListWidget*>(w)) return l->count();
  return 0;
}

std::string SynthDialog::listItem(std::string_view list, int index) const {
  const QWidget* w = control(list);
  if (auto* c = qobject_cast<const QComboBox*>(w)) return c->itemText(index).toStdString();
  if (auto* l = qobject_cast<const QListWidget*>(w)) {
    const QListWidgetItem* item = l->item(index);
    // A row with no item gives an empty string.
    return item ? item->text().toStdString() : std::string();
  }
  return {};
}

int SynthDialog::listIndex(std::string_view list) const {
  const QWidget* w = control(list);
  if (auto* c = qobject_cast<const QComboBox*>(w)) return c->currentIndex();
  if (auto* l = qobject_cast<const QListWidget*>(w)) return l->currentRow();
  // A name never made, or one that is not a list, gives -1.
  return -1;
}

void SynthDialog::setListIndex(std::string_view list, int index) {
  ++programmatic_;
  QWidget* w = make(list);
  if (auto* c = qobject_cast<QComboBox*>(w)) c->setCurrentIndex(index);
  else if (auto* l = qobject_cast<QListWidget*>(w)) l->setCurrentRow(index);
  --programmatic_;
}

void SynthDialog::setListTopIndex(std::string_view list, int index) {
  if (auto* l = qobject_cast<QListWidget*>(make(list))) {
    // An index with no item does nothing; the list only scrolls, and the current row is left
    // unchanged.
    if (QListWidgetItem* item = l->item(index)) l->scrollToItem(item, QAbstractItemView::PositionAtTop);
  }
}

}  // namespace lyravo::ui
