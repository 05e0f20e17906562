#pragma once
// The tempo choice panel of the performance screen: general tempo or the
// tempo editor (screen state 6), then the general tempo list (state 16).
#include <string>

#include "app/Screens.h"

namespace lyravo::app {
class Session;
}

namespace lyravo::control::tempo {

class TempoPanel : public app::ScreenHandler {
 public:
  // Registers the panel for screen states 6 and 16 and for the cmdTempo click
  // and the "+"/"-" keys of lstChoix.
  explicit TempoPanel(app::Session& session);
  ~TempoPanel() override;
  TempoPanel(const TempoPanel&) = delete;
  TempoPanel& operator=(const TempoPanel&) = delete;

  // cmdTempo on the performance screen.
  void open();
  void cmdOK() override;
  void cmdOK1() override;
  // A character typed in lstChoix while the general tempo list is shown;
  // true when the panel used it.
  bool listKey(char key);

 private:
  struct Place {
    int left, top;
  };
  void showTempoList();
  void showHelp(const std::string& text);
  void showButtons(Place ok, Place cancel);
  app::Session& session_;
};

}  // namespace lyravo::control::tempo
