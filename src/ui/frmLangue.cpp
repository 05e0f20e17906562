/*
 * Builds the modal start-up window in which the musician picks French, Dutch or English, and keeps
 * its three buttons and reminder label proportioned to the window. The constructor creates the
 * controls, hands each button's index to the `choose` callback before closing, and sizes the
 * window from the screen. `preselect` marks one button as default and focused. Every resize
 * re-runs `placeControls`, which lays the controls out in percentages and shrinks the reminder's
 * font until the text fits.
 */
#include "ui/frmLangue.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace lyravo::ui {

namespace {

const char* const kButtonNames[3] = {"cmdLangue1", "cmdLangue2", "cmdLangue3"};
const char* const kButtonTexts[3] = {"Français", "Nederlands", "English"};

// Each reminder is two lines; a blank line separates the languages.
const char* const kReminder =
    "En début de session, veuillez toujours vérifier \n"
    "le menu Synthe et les boutons Mode et Vélocité Dynamique.\n\n"
    "Als u begint met dit programma te spelen moet u  \n"
    "het menu Synth en de knoppen Wijze et Velocity Dinamiek nazien.\n\n"
    "When you begin to play with this program, please verify \n"
    "the menu Synth and the buttons Mode et Velocity Dynamic.";

}  // namespace

frmLangue::frmLangue(QWidget* parent, std::function<void(int)> choose) : QDialog(parent), choose_(std::move(choose)) {
  setObjectName("frmLangue");
  // No caption: the window is only the three choices.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint);
  setModal(true);
  for (int i = 0; i < 3; ++i) {
    auto* b = new QPushButton(QString::fromUtf8(kButtonTexts[i]), this);
    b->setObjectName(kButtonNames[i]);
    QFont f = b->font();
    f.setPointSize(10);
    b->setFont(f);
    // The index is captured by value, so button i always reports i; an empty `choose_` still lets
    // the click close the window.
    connect(b, &QPushButton::clicked, this, [this, i] {
      if (choose_) choose_(i);
      accept();
    });
    buttons_[i] = b;
  }
  lblAdministrator_ = new QLabel(QString::fromUtf8(kReminder), this);
  lblAdministrator_->setObjectName("lblAdministrator");
  lblAdministrator_->setWordWrap(true);
  QFont f = lblAdministrator_->font();
  f.setPointSize(12);
  f.setBold(true);
  lblAdministrator_->setFont(f);

  // 80 % of the screen wide, 70 % high, centred, its top at a fifth.
  const QRect screen = (parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen())
                           ->availableGeometry();
  // With a 1920 x 1080 area at the origin: w = 1536, h = 756, left = (1920 - 1536) / 2 = 192, top
  // = 1080 / 5 = 216.
  const int w = screen.width() * 8 / 10;
  const int h = screen.height() * 7 / 10;
  setGeometry(screen.left() + (screen.width() - w) / 2, screen.top() + screen.height() / 5, w, h);
  placeControls();
}

void frmLangue::preselect(int language) {
  // Out-of-range values fall back to 0, so the `buttons_[language]` lookup below stays within the
  // array.
  if (language < 0 || language >= 3) language = 0;
  for (int i = 0; i < 3; ++i) buttons_[i]->setDefault(i == language);
  buttons_[language]->setFocus();
}

void frmLangue::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  placeControls();
}

void frmLangue::placeControls() {
  const int w = width(), h = height();
  const int top = h / 8, bh = h * 20 / 100, bw = w * 30 / 100;
  // Buttons are 30 % wide at 4, 35 and 66 %, leaving 1 % gaps and margins of 4 % on both sides.
  const int lefts[3] = {w * 4 / 100, w * 35 / 100, w * 66 / 100};
  for (int i = 0; i < 3; ++i) buttons_[i]->setGeometry(lefts[i], top, bw, bh);
  const int labelTop = top + bh + h / 10;
  // The height is clamped to what lies below the buttons: for h = 756, labelTop = 94 + 151 + 75 =
  // 320 and 60 % is 453, so 436 is used.
  const int labelHeight = std::min(h * 60 / 100, h - labelTop);
  lblAdministrator_->setGeometry(w / 10, labelTop, w * 80 / 100, labelHeight);
  // The reminder must fit whatever the screen: shrink its font if needed.
  QFont f = lblAdministrator_->font();
  // Each pass starts again from 12 points, so a larger window lets the font grow back.
  f.setPointSize(12);
  for (;;) {
    QFontMetrics fm(f);
    // The near-unbounded height lets `boundingRect` report the full wrapped height.
    const QRect need = fm.boundingRect(QRect(0, 0, lblAdministrator_->width(), 100000), Qt::TextWordWrap,
                                       lblAdministrator_->text());
    // Shrinking stops at 6 points even if the text still overflows.
    if (need.height() <= labelHeight || f.pointSize() <= 6) break;
    f.setPointSize(f.pointSize() - 1);
  }
  lblAdministrator_->setFont(f);
}

}  // namespace lyravo::ui
