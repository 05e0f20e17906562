#pragma once
// The main window. It is one form whose frames, lists and buttons every
// dialogue reuses; engine code reaches its controls by name through the
// View interface, and hears the musician through session.events.
//
// Controls sit on the logical 12000 x 8295 grid: the window keeps each
// control's logical geometry and font size and maps them to pixels whenever
// its size changes, so the layout looks the same on every screen.
//
// Split by concern: frmMainLayout.cpp (the controls and their places),
// frmMainMenus.cpp (the menu bar), frmMainView.cpp (the View operations),
// frmMainEvents.cpp (clicks, keys, mouse and focus to the engine).
#include <QMainWindow>
#include <QPointer>
#include <QTranslator>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "app/ControlEvents.h"
#include "app/Shell.h"
#include "app/View.h"

class QAction;
class QMenu;
class QWidget;

namespace lyravo::app {
class Session;
}

namespace lyravo::ui {

class DrawingArea;

class frmMain : public QMainWindow, public app::View, public app::ShellHost {
  Q_OBJECT

 public:
  explicit frmMain(QWidget* parent = nullptr);
  ~frmMain() override;

  // Attaches the session (which holds this window as its View) and wires
  // the shell's own handlers.
  void attach(app::Session& session);
  // Runs the start-up sequence.
  void load(const app::ShellOptions& options);

  // Tests replace the modal parts so that nothing blocks.
  struct Box {
    std::string text, title;
    app::Buttons buttons;
  };
  std::function<app::Answer(const Box&)> messageBoxHook;
  std::function<std::string(const std::string& prompt, const std::string& title, const std::string& initial)>
      inputBoxHook;
  // Called instead of exec() with every modal window this window opens
  // (frmLangue); the hook clicks what the musician would click.
  std::function<void(QDialog&)> modalHook;

  // A message that does not stop the music: a box that takes neither the
  // focus nor the keys, so Space and the pedals keep working.
  void notice(const std::string& text, const std::string& title);
  // Every notice shown, for tests.
  std::function<void(const std::string& text)> noticeHook;

  QWidget* control(std::string_view name) const;
  // Makes a picture drawn elsewhere (the keyboards) a control of the work
  // area under `name`: placed on the grid, hidden until shown, its mouse
  // presses raised like a picture's (Click with the grid position, the foot
  // pedal handed on to the window). The window takes ownership.
  void adoptPicture(const std::string& name, QWidget* picture);
  QAction* menuItem(std::string_view name) const;
  // Pixels of the logical grid area.
  QWidget* grid() const { return grid_; }

  // ---- app::View ----
  void setText(std::string_view control, std::string_view text) override;
  void setVisible(std::string_view control, bool visible) override;
  void setEnabled(std::string_view control, bool enabled) override;
  void setForeColor(std::string_view control, unsigned rgb) override;
  void setBackColor(std::string_view control, unsigned rgb) override;
  void setChecked(std::string_view control, bool checked) override;
  void setGeometry(std::string_view control, int left, int top, int width, int height) override;
  void setFocus(std::string_view control) override;
  void setDefaultButton(std::string_view control) override;
  void setCancelButton(std::string_view control) override;
  void setFontSize(std::string_view control, double points) override;
  void setFontBold(std::string_view control, bool bold) override;
  void setAlignment(std::string_view control, app::Align align) override;
  void setFontName(std::string_view control, std::string_view family) override;
  double fontSize(std::string_view control) const override;
  std::string fontName(std::string_view control) const override;
  bool fontAvailable(std::string_view family) const override;
  std::string text(std::string_view control) const override;
  void setRange(std::string_view control, int min, int max) override;
  void setValue(std::string_view control, int value) override;
  int value(std::string_view control) const override;
  bool isChecked(std::string_view control) const override;
  bool isVisible(std::string_view control) const override;
  bool isEnabled(std::string_view control) const override;
  bool loadPicture(std::string_view control, const std::string& path) override;
  void clearPicture(std::string_view control) override;
  void clearList(std::string_view list) override;
  void addListItem(std::string_view list, std::string_view item) override;
  int listCount(std::string_view list) const override;
  std::string listItem(std::string_view list, int index) const override;
  int listIndex(std::string_view list) const override;
  void setListIndex(std::string_view list, int index) override;
  void removeListItem(std::string_view list, int index) override;
  void setListTopIndex(std::string_view list, int index) override;
  int listTopIndex(std::string_view list) const override;
  app::Answer messageBox(std::string_view text, std::string_view title, app::Buttons buttons) override;
  std::string inputBox(std::string_view prompt, std::string_view title, std::string_view initial) override;
  void showFileChoice(song::library::OpenSaveChoice& choice) override;
  void beep() override;
  void setClipboardText(std::string_view text) override;
  void processEvents() override;
  void closeWindow() override;
  // Score pages (the display area Picture4).
  void clearScorePages() override;
  bool loadScorePage(int page, const std::string& path) override;
  void paintScoreBand(bool lowerHalf, const ScoreStrip& strip) override;
  void clearScoreArea() override;

  // ---- app::View: drawing on the work area (frmMainDrawing.cpp) ----
  void clearDrawing(unsigned paper) override;
  void hideDrawing() override;
  void drawLine(int x1, int y1, int x2, int y2, unsigned rgb, int width, LineStyle style) override;
  void drawText(int x, int y, std::string_view text, unsigned rgb, double points) override;
  // The sheet the drawing goes on, for tests.
  DrawingArea* drawingArea() const { return drawing_; }

  // ---- app::ShellHost ----
  void maximizeAndMeasure() override;
  void applyLayout() override;
  void showWindow() override;
  void showLanguageWindow(int lastLanguage) override;
  void loadSynthWindow() override;
  void unloadWindows() override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  enum class Kind { Frame, Label, Button, List, Combo, Text, Check, Option, Slider, Image, Score };
  // One control and what the window keeps of it on the logical grid.
  struct Control {
    QWidget* widget = nullptr;
    Kind kind = Kind::Label;
    int left = 0, top = 0, width = 0, height = 0;  // logical; width 0 = not placed
    double fontPoints = 0;                         // logical; 0 = the window's base size
    bool bold = false;
    QString family;  // empty = as created
    QString rawText;  // as set, before fitting into a button
    std::string picture;
  };

  // Layout (frmMainLayout.cpp).
  void createControls();
  Control& add(const char* name, Kind kind, QWidget* parent);
  void place(Control& c);
  void relayout();
  void placeImage1();
  void fitText(Control& c);
  double buttonFit(const Control& c, double wanted, QString* shown) const;
  void fitList(Control& c);
  void noteListItem(Control& c, const QString& item);
  // Controls whose font the window fits to their text.
  static bool fitsItsText(Kind kind);
  void applyFont(Control& c);

  // Menus (frmMainMenus.cpp).
  void createMenus();
  QAction* addItem(QMenu* menu, const char* name, const QString& text);
  QMenu* addMenu(const char* name, const QString& text);

  // Events (frmMainEvents.cpp).
  void wireControl(const std::string& name, Control& c);
  bool raise(const std::string& control, app::ControlEvent event, app::EventArgs& args);
  bool handleKey(QObject* watched, QEvent* event);
  bool handleMouse(const std::string& name, QEvent* event);
  void clickButton(const std::string& name);
  std::string nameOf(const QObject* object) const;

  Control* find(std::string_view name);
  const Control* find(std::string_view name) const;

  // Qt's own dialogs (print, file, message box buttons) speak the
  // interface language: its Qt translation is loaded at every change.
  void followLanguage();

  app::Session* session_ = nullptr;
  QWidget* grid_ = nullptr;
  DrawingArea* drawing_ = nullptr;  // behind the controls of the grid
  std::map<std::string, Control, std::less<>> controls_;
  std::map<std::string, QAction*, std::less<>> menus_;
  std::string defaultButton_, cancelButton_;
  int programmatic_ = 0;  // > 0 while the engine changes a control
  std::tuple<quint64, int, int> lastMouse_{0, 0, 0};
  bool closing_ = false;
  std::unique_ptr<QTranslator> qtTranslator_;
  int qtLanguage_ = -1;
};

}  // namespace lyravo::ui
