#pragma once
// The file choice window: a drive list, a folder list, the files of the
// open folder that match the caller's pattern, a name box, a confirm and a
// cancel button. It shows an OpenSaveChoice and hands every choice to it;
// the caller reads the result there once the window is closed.
#include <QDialog>

#include "song/library/OpenSave.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace lyravo::ui {

class frmOpenSaveLRV : public QDialog {
  Q_OBJECT

 public:
  // `unitX`, `unitY`: pixels of one unit of the main window's logical grid,
  // so that the window is laid out at the same scale; `cancelCaption`: the
  // cancel button's caption in the interface language.
  frmOpenSaveLRV(QWidget* parent, song::library::OpenSaveChoice& choice, double unitX, double unitY,
                 const QString& cancelCaption);

  QListWidget* fileList() const { return filOpenSave_; }
  QListWidget* folderList() const { return dirOpenSave_; }
  QComboBox* driveList() const { return drvOpenSave_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void reject() override;

 private:
  void placeControls(int windowHeightPx);
  void showChoice();
  void confirm();

  song::library::OpenSaveChoice& choice_;
  double unitX_, unitY_;
  bool filling_ = false;  // the lists are being refilled: their signals are not the musician's
  QLabel* lblOpenSave1_ = nullptr;
  QComboBox* drvOpenSave_ = nullptr;
  QListWidget* dirOpenSave_ = nullptr;
  QListWidget* filOpenSave_ = nullptr;
  QPushButton* cmdOpenSave1_ = nullptr;
  QPushButton* cmdOpenSave2_ = nullptr;
  QLineEdit* txtOpenSave_ = nullptr;
};

}  // namespace lyravo::ui
