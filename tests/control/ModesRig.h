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
#include "support/RecordingView.h"
#include "support/SessionRig.h"

namespace lyravo::test {

class ModesRig : public SessionRig<RecordingView> {
 public:
  ModesRig() : SessionRig({"Synth FA", "Synth FM"}) {
    playOnVirtualClock();
    timeOfDay.seconds = 100.0;
    view.unscriptedAnswer = app::Answer::Ok;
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
