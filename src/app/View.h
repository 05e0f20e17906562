#pragma once
// What the engine shows or asks on screen goes through this narrow interface.
// The Qt window implements it; tests record it. Controls are addressed by
// their names in the window ("lblPoint", "cmdOK", ...), so that the engine
// needs no widget types. Every method has a harmless default, so a view only
// overrides what it cares about, and a new method never breaks an old view.
#include <string>
#include <string_view>

namespace lyravo::app {

enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
enum class Answer { Ok, Cancel, Yes, No };

class View {
 public:
  virtual ~View() = default;

  // Control properties, by control name.
  virtual void setText(std::string_view control, std::string_view text) {}
  virtual void setVisible(std::string_view control, bool visible) {}
  virtual void setEnabled(std::string_view control, bool enabled) {}
  virtual void setForeColor(std::string_view control, unsigned rgb) {}

  // Modal questions; the texts come from the message table.
  virtual Answer messageBox(std::string_view text, std::string_view title, Buttons buttons) {
    return buttons == Buttons::YesNo || buttons == Buttons::YesNoCancel ? Answer::Yes : Answer::Ok;
  }
  virtual std::string inputBox(std::string_view prompt, std::string_view title,
                               std::string_view initial) {
    return std::string(initial);
  }
  virtual void beep() {}
  virtual void setClipboardText(std::string_view text) {}
  // Lets the window handle its pending events (keys, mouse) inside a long loop.
  virtual void processEvents() {}
};

}  // namespace lyravo::app
