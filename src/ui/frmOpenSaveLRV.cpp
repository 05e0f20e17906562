/*
 * Runs a modal file choice dialogue over an OpenSaveChoice, which holds all the state: the drives,
 * the folders, the files and the chosen indexes. Each action of the musician (picking a drive,
 * opening a folder by double-click or right arrow, picking a file) is handed to the choice, and
 * then showChoice refills all three lists from it. The filling_ flag keeps the signals raised by
 * that refill from going back to the choice. Confirming calls choice_.confirm() before accept(),
 * and every other way out goes through reject(), which cancels the choice. The controls are laid
 * out in the main window's grid units.
 */
#include "ui/frmOpenSaveLRV.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

namespace lyravo::ui {

namespace {

constexpr int kKeyRight = Qt::Key_Right;
constexpr int kFontPoints = 10;
// Grid units the window is shorter than the main window.
constexpr int kShorterThanMain = 1000;

void setFontPoints(QWidget* w) {
  QFont f = w->font();
  f.setPointSize(kFontPoints);
  w->setFont(f);
}

// "\n" written in a message stands for a line break.
QString withLineBreaks(const std::string& text) {
  QString s = QString::fromStdString(text);
  s.replace("\\n", "\n");
  s.replace("\r\n", "\n");
  return s;
}

}  // namespace

frmOpenSaveLRV::frmOpenSaveLRV(QWidget* parent, song::library::OpenSaveChoice& choice, double unitX, double unitY,
                               const QString& cancelCaption)
    : QDialog(parent), choice_(choice), unitX_(std::max(unitX, 0.01)), unitY_(std::max(unitY, 0.01)) {
  setObjectName("frmOpenSaveLRV");
  setModal(true);
  const auto& request = choice_.request();
  setWindowTitle(QString::fromStdString(request.caption));

  lblOpenSave1_ = new QLabel(withLineBreaks(request.label), this);
  lblOpenSave1_->setObjectName("lblOpenSave1");
  lblOpenSave1_->setWordWrap(true);
  lblOpenSave1_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  drvOpenSave_ = new QComboBox(this);
  drvOpenSave_->setObjectName("drvOpenSave");
  dirOpenSave_ = new QListWidget(this);
  dirOpenSave_->setObjectName("dirOpenSave");
  // The filter lets the right arrow in the folder list reach eventFilter.
  dirOpenSave_->installEventFilter(this);
  filOpenSave_ = new QListWidget(this);
  filOpenSave_->setObjectName("filOpenSave");
  cmdOpenSave1_ = new QPushButton(QString::fromStdString(request.confirmCaption), this);
  cmdOpenSave1_->setObjectName("cmdOpenSave1");
  cmdOpenSave1_->setDefault(true);
  cmdOpenSave2_ = new QPushButton(cancelCaption, this);
  cmdOpenSave2_->setObjectName("cmdOpenSave2");
  txtOpenSave_ = new QLineEdit(QString::fromStdString(choice_.proposedName()), this);
  txtOpenSave_->setObjectName("txtOpenSave");
  txtOpenSave_->setReadOnly(true);  // shows the proposed name; the choice is made in the list
  for (QWidget* w : std::initializer_list<QWidget*>{lblOpenSave1_, drvOpenSave_, dirOpenSave_, filOpenSave_,
                                                    cmdOpenSave1_, cmdOpenSave2_, txtOpenSave_}) {
    setFontPoints(w);
  }

  // clear, addItem and setCurrentIndex in showChoice all emit this signal; filling_ drops those
  // signals.
  connect(drvOpenSave_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (filling_) return;
    choice_.selectDrive(index);  // a drive that cannot be read leaves the one shown
    showChoice();
  });
  // The whole dialogue is refilled, because opening a folder can change the drive, folder and file
  // lists alike.
  connect(dirOpenSave_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    choice_.openFolder(dirOpenSave_->row(item));
    showChoice();
  });
  connect(filOpenSave_, &QListWidget::currentRowChanged, this, [this](int row) {
    if (!filling_) choice_.selectFile(row);
  });
  connect(filOpenSave_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    // The double-clicked file is selected in the choice first, so confirm() acts on it.
    choice_.selectFile(filOpenSave_->row(item));
    confirm();
  });
  connect(cmdOpenSave1_, &QPushButton::clicked, this, [this] { confirm(); });
  connect(cmdOpenSave2_, &QPushButton::clicked, this, [this] { reject(); });

  // The top of the screen, nine tenths of its width, centred; as tall as
  // the main window less a little.
  const QRect screen = (parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen())
                           ->availableGeometry();
  // Example: an available area 1920 pixels wide gives a window 1728 pixels wide, 96 pixels from
  // the left. With unitY at 0.05, the window is 50 pixels shorter than the main window, and never
  // under 200 pixels.
  const int width = screen.width() * 9 / 10;
  const int mainHeight = parent ? parent->height() : screen.height();
  const int height = std::max(200, mainHeight - static_cast<int>(kShorterThanMain * unitY_));
  setGeometry(screen.left() + (screen.width() - width) / 2, screen.top(), width, height);
  placeControls(height);
  showChoice();
}

void frmOpenSaveLRV::placeControls(int windowHeightPx) {
  // Places in grid units, as the main window's controls.
  auto px = [this](double units, bool vertical) { return static_cast<int>(units * (vertical ? unitY_ : unitX_)); };
  const double windowWidth = width() / unitX_;
  const double windowHeight = windowHeightPx / unitY_;
  // Everything is sized from labelWidth, which is 95% of the window width in grid units. The
  // folder list takes the left half and the file list the right half.
  const double labelWidth = 0.95 * windowWidth;
  const double labelTop = 100, labelLeft = 100, labelHeight = 1000;
  lblOpenSave1_->setGeometry(px(labelLeft, false), px(labelTop, true), px(labelWidth, false), px(labelHeight, true));
  const double driveTop = labelTop + labelHeight + 100;
  const double driveHeight = drvOpenSave_->sizeHint().height() / unitY_;
  drvOpenSave_->setGeometry(px(labelLeft, false), px(driveTop, true), px(labelWidth, false), px(driveHeight, true));
  const double fileTop = driveTop + driveHeight + 100;
  const double fileLeft = labelWidth / 2 + 200;
  // Seven tenths of the window, as long as the buttons below still fit in it.
  const double below = 220 + 100 + 700 + 100;
  // The file list is 70% of the window height, cut down to leave room for `below` (folder overhang
  // 220, gap 100, buttons 700, margin 100), and never under 300. For example, a height of 10000
  // with fileTop at 1600 gives min(7000, 7280) = 7000.
  const double fileHeight = std::max(300.0, std::min(0.7 * windowHeight, windowHeight - fileTop - below));
  const double fileWidth = labelWidth / 2 - 100;
  filOpenSave_->setGeometry(px(fileLeft, false), px(fileTop, true), px(fileWidth, false), px(fileHeight, true));
  // The folder list starts at the same top as the file list and reaches 220 units lower.
  const double folderHeight = fileHeight + 220;
  dirOpenSave_->setGeometry(px(labelLeft, false), px(fileTop, true), px(fileWidth, false), px(folderHeight, true));
  const double buttonTop = fileTop + folderHeight + 100;
  const double buttonHeight = 700;
  const double buttonWidth = fileWidth / 2.5;
  // Confirm and cancel sit at 4% and 27% of labelWidth, and the name box sits beside them, under
  // the file list.
  cmdOpenSave1_->setGeometry(px(0.04 * labelWidth, false), px(buttonTop, true), px(buttonWidth, false),
                             px(buttonHeight, true));
  cmdOpenSave2_->setGeometry(px(0.27 * labelWidth, false), px(buttonTop, true), px(buttonWidth, false),
                             px(buttonHeight, true));
  txtOpenSave_->setGeometry(px(fileLeft, false), px(buttonTop, true), px(0.7 * fileWidth, false),
                            px(buttonHeight, true));
}

void frmOpenSaveLRV::showChoice() {
  // filling_ stays true through every clear, addItem and setCurrent call below, so none of their
  // signals reach the choice.
  filling_ = true;
  drvOpenSave_->clear();
  for (const auto& d : choice_.drives()) drvOpenSave_->addItem(QString::fromStdString(d.label));
  drvOpenSave_->setCurrentIndex(choice_.driveIndex());
  dirOpenSave_->clear();
  const auto& folders = choice_.folders();
  for (int i = 0; i < folders.count(); ++i) dirOpenSave_->addItem(QString::fromStdString(folders.text(i)));
  dirOpenSave_->setCurrentRow(folders.openIndex());
  filOpenSave_->clear();
  for (const auto& f : choice_.files()) filOpenSave_->addItem(QString::fromStdString(f));
  filOpenSave_->setCurrentRow(choice_.fileIndex());
  filling_ = false;
}

bool frmOpenSaveLRV::eventFilter(QObject* watched, QEvent* event) {
  if (watched == dirOpenSave_ && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == kKeyRight) {
    // The right arrow is always consumed, even when rightArrow turns it down, so the list never
    // handles it itself. The lists are refilled only when rightArrow returns true.
    if (choice_.rightArrow(dirOpenSave_->currentRow())) showChoice();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void frmOpenSaveLRV::confirm() {
  // The choice is told before accept() closes the window, so the caller reads a settled result.
  choice_.confirm();
  accept();
}

// Cancel, Escape and the close box.
void frmOpenSaveLRV::reject() {
  // A choice that is already closed is not cancelled a second time.
  if (!choice_.closed()) choice_.cancel();
  QDialog::reject();
}

}  // namespace lyravo::ui
