#pragma once
// The synthesizer set-up window as Qt paints it: a window of its own whose
// controls (device combos, staff rows, the latency list, the buttons) are
// created by name when the set-up first addresses them and placed on a
// logical 12000 x 8295 grid like the main window's. Everything it shows and
// does is decided by control::synth::SynthWindow; this class only paints
// and hands the musician's clicks back through `raise`.
#include <QDialog>
#include <functional>
#include <map>
#include <string>

#include "app/ControlEvents.h"
#include "app/View.h"

class QWidget;

namespace lyravo::ui {

class SynthDialog : public QDialog, public app::View {
  Q_OBJECT
 public:
  explicit SynthDialog(QWidget* parent = nullptr);

  // Where the clicks go (the set-up's events).
  std::function<bool(const std::string& control, app::ControlEvent event, app::EventArgs& args)> onEvent;

  QWidget* control(std::string_view name) const;

  void setText(std::string_view control, std::string_view text) override;
  std::string text(std::string_view control) const override;
  void setVisible(std::string_view control, bool visible) override;
  bool isVisible(std::string_view control) const override;
  void setEnabled(std::string_view control, bool enabled) override;
  bool isEnabled(std::string_view control) const override;
  void setChecked(std::string_view control, bool checked) override;
  bool isChecked(std::string_view control) const override;
  void setGeometry(std::string_view control, int left, int top, int width, int height) override;
  void setFontSize(std::string_view control, double points) override;
  double fontSize(std::string_view control) const override;
  void setFontBold(std::string_view control, bool bold) override;
  void clearList(std::string_view list) override;
  void addListItem(std::string_view list, std::string_view item) override;
  int listCount(std::string_view list) const override;
  std::string listItem(std::string_view list, int index) const override;
  int listIndex(std::string_view list) const override;
  void setListIndex(std::string_view list, int index) override;
  void setListTopIndex(std::string_view list, int index) override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  struct Placed {
    QWidget* widget = nullptr;
    int left = 0, top = 0, width = 0, height = 0;
    double points = 0;
  };
  QWidget* make(std::string_view name);
  void place(Placed& p);
  void fit(Placed& p);
  void refit(std::string_view control);
  double wantedPoints(const Placed& p) const;
  void fire(const std::string& name, app::ControlEvent event, int button = 0);
  std::map<std::string, Placed, std::less<>> controls_;
  int programmatic_ = 0;  // > 0 while the set-up changes a control
};

}  // namespace lyravo::ui
