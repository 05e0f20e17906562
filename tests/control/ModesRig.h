#pragma once
// A session with the play-mode panels, the navigation and the musician's
// keys, two in-memory devices (accompaniment device 0, melody device 1), the
// virtual clock, and a view that keeps texts and list contents, so that the
// panels can be driven as the musician drives them.
#include <map>
#include <string>
#include <vector>

#include "app/Session.h"
#include "app/Shell.h"
#include "control/keys/Keys.h"
#include "control/modes/Modes.h"
#include "control/navigation/Navigation.h"
#include "control/song/LoadPipeline.h"
#include "support/SessionRig.h"

namespace lyravo::test {

class ListView : public app::View {
 public:
  void setText(std::string_view c, std::string_view t) override { texts[std::string(c)] = std::string(t); }
  std::string text(std::string_view c) const override { return get(texts, c); }
  void setVisible(std::string_view c, bool v) override { visible[std::string(c)] = v; }
  bool isVisible(std::string_view c) const override { return get(visible, c); }
  void setEnabled(std::string_view c, bool e) override { enabled[std::string(c)] = e; }
  bool isEnabled(std::string_view c) const override { return get(enabled, c); }
  void setForeColor(std::string_view c, unsigned rgb) override { foreColor[std::string(c)] = rgb; }
  void setChecked(std::string_view c, bool v) override { checked[std::string(c)] = v; }
  bool isChecked(std::string_view c) const override { return get(checked, c); }
  void setFocus(std::string_view c) override { focus = std::string(c); }
  void setDefaultButton(std::string_view c) override { defaultButton = std::string(c); }
  void setCancelButton(std::string_view c) override { cancelButton = std::string(c); }
  void beep() override { ++beeps; }
  app::Answer messageBox(std::string_view text, std::string_view title, app::Buttons) override {
    boxes.push_back(std::string(text) + "|" + std::string(title));
    return app::Answer::Ok;
  }

  void clearList(std::string_view l) override {
    lists[std::string(l)].clear();
    index[std::string(l)] = -1;
  }
  void addListItem(std::string_view l, std::string_view item) override { lists[std::string(l)].emplace_back(item); }
  int listCount(std::string_view l) const override {
    auto it = lists.find(std::string(l));
    return it == lists.end() ? 0 : static_cast<int>(it->second.size());
  }
  std::string listItem(std::string_view l, int i) const override {
    auto it = lists.find(std::string(l));
    if (it == lists.end() || i < 0 || i >= static_cast<int>(it->second.size())) return {};
    return it->second[static_cast<std::size_t>(i)];
  }
  int listIndex(std::string_view l) const override {
    auto it = index.find(std::string(l));
    return it == index.end() ? -1 : it->second;
  }
  void setListIndex(std::string_view l, int i) override {
    if (i < -1 || i >= listCount(l)) return;  // as a list box refuses an index it has not
    index[std::string(l)] = i;
  }
  void setListTopIndex(std::string_view l, int i) override { top[std::string(l)] = i; }
  int listTopIndex(std::string_view l) const override {
    auto it = top.find(std::string(l));
    return it == top.end() ? 0 : it->second;
  }
  const std::vector<std::string>& list(const std::string& l) { return lists[l]; }

  std::map<std::string, std::string> texts;
  std::map<std::string, bool> visible, enabled, checked;
  std::map<std::string, unsigned> foreColor;
  std::map<std::string, std::vector<std::string>> lists;
  std::map<std::string, int> index, top;
  std::string focus, defaultButton, cancelButton;
  std::vector<std::string> boxes;
  int beeps = 0;

 private:
  template <class T>
  static T get(const std::map<std::string, T>& m, std::string_view c) {
    auto it = m.find(std::string(c));
    return it == m.end() ? T{} : it->second;
  }
};

class ModesRig : public SessionRig<ListView> {
 public:
  ModesRig() : SessionRig({"Synth FA", "Synth FM"}) {
    playOnVirtualClock();
    session.keyHooks.timeOfDay = [] { return 100.0; };
    app::registerShellHandlers(session);
    control::keys::registerKeyHandlers(session);
  }

  bool load(const std::string& name) {
    const auto r = song::loadSongFile(session, std::string(LYRAVO_TEST_DATA) + "/songs/" + name);
    session.screen.screenState = 14;
    return r.ok();
  }

  void click(const std::string& control) { session.events.raise(control, app::ControlEvent::Click); }
  // The musician picks an item: the list moves, then raises its Click.
  void pick(const std::string& list, int i) {
    view.setListIndex(list, i);
    click(list);
  }
  // A character typed into a control; false when the control refused it.
  bool type(const std::string& control, int character) {
    app::EventArgs a;
    a.keyCode = character;
    session.events.raise(control, app::ControlEvent::KeyPress, a);
    if (a.handled) return false;
    return true;
  }
  void keyUp(int key, int shift = 0, const std::string& focused = "cmdPlay") {
    app::EventArgs a;
    a.keyCode = key;
    a.shift = shift;
    session.events.raise("frmMain", app::ControlEvent::KeyUp, a);
    if (!a.handled && !focused.empty()) session.events.raise(focused, app::ControlEvent::KeyUp, a);
  }
  // Space pressed and released on the Play button: start or stop.
  void space() {
    app::EventArgs down;
    down.keyCode = 32;
    session.events.raise("frmMain", app::ControlEvent::KeyDown, down);
    session.events.raise("cmdPlay", app::ControlEvent::KeyDown, down);
    keyUp(32);
    session.events.raise("cmdPlay", app::ControlEvent::Click);
  }

  control::modes::ModesPanels modes{session};
  control::navigation::Navigation navigation{session};
};

}  // namespace lyravo::test
