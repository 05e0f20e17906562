#include "ui/frmMain.h"

#include "i18n/SharedMessages.h"
#include <QApplication>
#include <QCloseEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QMenuBar>
#include <QMessageBox>

#include <QScreen>
#include "app/Captions.h"
#include "app/Session.h"
#include "ui/DrawingArea.h"
#include "ui/frmLangue.h"
#include "ui/frmOpenSaveLRV.h"
#include "ui/keys/KeyGlue.h"

namespace lyravo::ui {

frmMain::frmMain(QWidget* parent) : QMainWindow(parent) {
  setObjectName("frmMain");
  setWindowTitle("Lyravo");
  createMenus();
  createControls();
  // Every key and mouse press of the window passes here first.
  qApp->installEventFilter(this);
}

frmMain::~frmMain() { qApp->removeEventFilter(this); }

void frmMain::attach(app::Session& session) {
  session_ = &session;
  app::registerShellHandlers(session);
  keys::installKeys(session);
  // Every change of language ends by refreshing the screen's texts.
  session.shell.refreshScreenTexts = [this, previous = session.shell.refreshScreenTexts](int screenState) {
    if (previous) previous(screenState);
    followLanguage();
  };
}

void frmMain::followLanguage() {
  if (!session_ || session_->messages.language == qtLanguage_) return;
  qtLanguage_ = session_->messages.language;
  const QString code = qtLanguage_ == 1 ? "nl" : qtLanguage_ == 2 ? "en" : "fr";
  QLocale::setDefault(QLocale(code));
  if (qtTranslator_) QCoreApplication::removeTranslator(qtTranslator_.get());
  qtTranslator_ = std::make_unique<QTranslator>();
  // English needs none: it is the language Qt is written in.
  if (qtLanguage_ != 2 &&
      qtTranslator_->load("qtbase_" + code, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(qtTranslator_.get());
  }
}

void frmMain::load(const app::ShellOptions& options) {
  if (session_) app::Form_Load(*session_, *this, options);
}

void frmMain::maximizeAndMeasure() {
  if (!QWidget::isVisible()) {
    // The first start: fill the screen.
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen) QWidget::setGeometry(screen->availableGeometry());
    setWindowState(windowState() | Qt::WindowMaximized);
  }
  show();
  QCoreApplication::processEvents();
  resizeEvent(nullptr);
}

void frmMain::resizeEvent(QResizeEvent* event) {
  if (event) QMainWindow::resizeEvent(event);
  if (!grid_ || !session_) return;
  // Twips per logical unit, so that font sizes mean what they always meant.
  const double twipsPerPixel = 1440.0 / std::max(1, logicalDpiY());
  session_->shell.scaleX = grid_->width() * twipsPerPixel / 12000.0;
  session_->shell.scaleY = grid_->height() * twipsPerPixel / 8295.0;
  relayout();
  // The drawing sheet covers the grid and draws its texts at the grid's scale.
  drawing_->setGeometry(grid_->rect());
  drawing_->fontScale = session_->shell.scaleY;
}

void frmMain::showWindow() {
  show();
  QWidget::raise();
}

void frmMain::showLanguageWindow(int lastLanguage) {
  frmLangue window(this, [this](int language) {
    if (!session_) return;
    if (language == 1) return app::Taal_N(*session_);
    if (language == 2) return app::Taal_UK(*session_);
    app::Taal_F(*session_);
  });
  window.preselect(lastLanguage);
  if (modalHook) {
    modalHook(window);
  } else {
    window.exec();
  }
}

void frmMain::showFileChoice(song::library::OpenSaveChoice& choice) {
  using i18n::kMsgCancel;
  const QString cancel = session_ ? QString::fromStdString(session_->messages(kMsgCancel)) : QString("Cancel");
  const double unitX = grid_ ? grid_->width() / 12000.0 : 0.1;
  const double unitY = grid_ ? grid_->height() / 8295.0 : 0.1;
  frmOpenSaveLRV window(this, choice, unitX, unitY, cancel);
  if (modalHook) {
    modalHook(window);
  } else {
    window.exec();
  }
  // A window closed in any other way chose nothing.
  if (!choice.closed()) choice.cancel();
}

// The synthesizer window belongs to its own module; it loads itself when
// it is first asked for, so there is nothing to prepare here.
void frmMain::loadSynthWindow() {}

void frmMain::unloadWindows() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w != this && w->isVisible()) w->close();
  }
}

void frmMain::notice(const std::string& text, const std::string& title) {
  if (noticeHook) return noticeHook(text);
  auto* box = new QMessageBox(QMessageBox::Information, QString::fromStdString(title), QString::fromStdString(text),
                              QMessageBox::Ok, this);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setAttribute(Qt::WA_ShowWithoutActivating);
  box->setWindowModality(Qt::NonModal);
  box->show();
}

void frmMain::closeEvent(QCloseEvent* event) {
  if (closing_ || !session_) return QMainWindow::closeEvent(event);
  if (!app::Form_QueryUnload(*session_, false)) {
    event->ignore();
    return;
  }
  closing_ = true;
  app::Form_Unload(*session_, *this);
  event->accept();
}

}  // namespace lyravo::ui
