#pragma once
// How engine code hears what the musician does to a control of the main
// window. The window raises an event under the control's name ("cmdOK",
// "lstTitre", "mnuOuvrir", ...) and the screen that owns the control has
// registered a handler for it:
//
//   session.events.on("lstTitre", ControlEvent::DblClick,
//                     [&](EventArgs&) { OuvrirChanson(); });
//
// Keys: the window first raises KeyDown / KeyPress / KeyUp under the name
// "frmMain" (it previews every key before the focused control); a handler
// that sets args.handled swallows the key, otherwise the same event is raised
// under the focused control's name. Key codes are the classic virtual-key
// codes (space 32, '0'..'9' 48..57, 'A'..'Z' 65..90, F1 112 .. F12 123,
// Left 37, Up 38, Right 39, Down 40, Enter 13, Escape 27, Back 8, Tab 9,
// Delete 46, PageUp 33, PageDown 34, End 35, Home 36, '+' 107, '-' 109 on
// the keypad, Shift 16, Ctrl 17, Alt 18); KeyPress carries the character
// code instead. `shift` is 1 Shift + 2 Ctrl + 4 Alt. Mouse buttons are 1 left,
// 2 right, 4 middle.
//
// Menu titles raise Click when their menu opens. One handler per control and
// event: registering again replaces the previous handler.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lyravo::app {

// The key code of the foot pedal: the floor mouse, a click of Play and the
// end of the song arrive as a KeyUp of this code, which does what Space does.
constexpr int kPedalKey = 750;

// The key codes the key handlers name (the tempo editor's keys as well as
// the musician's).
enum KeyCode : int {
  kKeyEnter = 13,
  kKeyShift = 16,
  kKeyCtrl = 17,
  kKeyAlt = 18,
  kKeyEscape = 27,
  kKeySpace = 32,
  kKeyPageUp = 33,
  kKeyPageDown = 34,
  kKeyHome = 36,
  kKeyLeft = 37,
  kKeyRight = 39,
  kKeyA = 65,
  kKeyF = 70,
  kKeyZ = 90,
  kKeyPadPlus = 107,
  kKeyPadMinus = 109,
  kKeyF1 = 112,
  kKeyF12 = 123,
  kKeyEquals = 187,  // "=" / "+" of the main keyboard
  kKeyMinus = 189,   // "-" of the main keyboard
  kKeyLeftOfZ = 226,  // the extra key left of Z on European keyboards
  kKeyPedal = kPedalKey,  // the foot pedal and the Play button: same as Space
};
enum KeyModifier : int { kShift = 1, kCtrl = 2, kAlt = 4 };

// The four buttons that move the position (cmdDebut, cmdArriere, cmdAvant,
// cmdVers; F1, the key left of Z, F5 and F9 press them): every screen that
// owns a position (the performance screen, the tempo editor, the note list)
// moves it its own way.
enum class NavigationButton { Debut, Arriere, Avant, Vers };

enum class ControlEvent {
  Click,
  DblClick,
  KeyDown,
  KeyPress,
  KeyUp,
  MouseDown,
  MouseUp,
  GotFocus,
  LostFocus,
  Change,  // text typed, list selection moved, slider released
  Scroll,  // slider dragged
};

struct EventArgs {
  int keyCode = 0;  // KeyDown/KeyUp: virtual-key code; KeyPress: character code
  int shift = 0;    // 1 Shift, 2 Ctrl, 4 Alt
  int button = 0;   // mouse button
  int x = 0, y = 0;  // mouse position on the logical grid
  bool handled = false;  // set by a handler to stop the key going further
};

class ControlEvents {
 public:
  using Handler = std::function<void(EventArgs&)>;

  void on(std::string_view control, ControlEvent event, Handler handler) {
    handlers_[Key(std::string(control), event)] = std::move(handler);
  }
  void off(std::string_view control, ControlEvent event) {
    handlers_.erase(Key(std::string(control), event));
  }
  // The handler now registered (empty when none), so that a dialogue can lend
  // a shared control its own meaning and hand every other case on to it.
  Handler handler(std::string_view control, ControlEvent event) const {
    auto it = handlers_.find(Key(std::string(control), event));
    return it == handlers_.end() ? Handler() : it->second;
  }
  // Lends a shared control a meaning of one's own: `mine` runs first and
  // returns false for the cases it leaves to the handler registered before.
  void chain(std::string_view control, ControlEvent event, std::function<bool(EventArgs&)> mine) {
    Handler previous = handler(control, event);
    on(control, event, [mine = std::move(mine), previous](EventArgs& a) {
      if (!mine(a) && previous) previous(a);
    });
  }
  bool has(std::string_view control, ControlEvent event) const {
    return handlers_.count(Key(std::string(control), event)) != 0;
  }
  // The names of the controls that have a handler, each once, in order.
  std::vector<std::string> controls() const {
    std::vector<std::string> names;
    for (const auto& [key, handler] : handlers_) {
      if (names.empty() || names.back() != key.first) names.push_back(key.first);
    }
    return names;
  }
  // Runs the handler; false when none is registered.
  bool raise(std::string_view control, ControlEvent event, EventArgs& args) {
    auto it = handlers_.find(Key(std::string(control), event));
    if (it == handlers_.end() || !it->second) return false;
    // A copy, so that a handler may safely replace itself while it runs.
    Handler h = it->second;
    h(args);
    return true;
  }
  bool raise(std::string_view control, ControlEvent event) {
    EventArgs args;
    return raise(control, event, args);
  }

 private:
  using Key = std::pair<std::string, ControlEvent>;
  std::map<Key, Handler> handlers_;
};

}  // namespace lyravo::app
