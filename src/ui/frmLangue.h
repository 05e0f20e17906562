#pragma once
// The language window shown at start: three buttons (French, Dutch,
// English) and a reminder, in the three languages, to check the synthesizer
// menu and the Mode and velocity buttons before playing.
#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;

namespace lyravo::ui {

class frmLangue : public QDialog {
  Q_OBJECT

 public:
  // `choose` runs the language command of the button pressed (0 French,
  // 1 Dutch, 2 English); the window closes afterwards.
  frmLangue(QWidget* parent, std::function<void(int language)> choose);

  QPushButton* button(int language) const { return buttons_[language]; }
  // The button of `language` (0..2) becomes the default one, with the focus:
  // Enter or Space chooses it. Another value leaves French preselected.
  void preselect(int language);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void placeControls();

  std::function<void(int)> choose_;
  QPushButton* buttons_[3] = {};
  QLabel* lblAdministrator_ = nullptr;
};

}  // namespace lyravo::ui
