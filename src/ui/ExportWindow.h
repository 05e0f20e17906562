#pragma once
// File, Export…: the musician names a file (".mid" or ".wav"), the current
// song is rendered with everything in force while a progress bar runs, and
// Cancel stops it without leaving a file behind.
#include <functional>
#include <string>

class QWidget;

namespace lyravo::app {
class Session;
}

namespace lyravo::ui {

class ExportWindow {
 public:
  ExportWindow(app::Session& session, QWidget* parent);

  // The file chosen, from a suggested path; empty when the musician gave up.
  // Empty hook: the system's save dialog. Tests answer it themselves.
  std::function<std::string(const std::string& suggested)> chooseFile;
  // Told the fraction done before the progress bar is; false cancels. For tests.
  std::function<bool(double fraction)> progressHook;

  // The menu command.
  void run();

 private:
  std::string askFile(const std::string& suggested);

  app::Session& s_;
  QWidget* parent_;
};

}  // namespace lyravo::ui
