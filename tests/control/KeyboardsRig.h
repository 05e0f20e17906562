#pragma once
// The keyboard display and the tessitura screen on top of the interpretation
// rig (a demo song in a folder of its own, the sound panels, the virtual
// clock), with the musician's keys registered so that Space starts and stops.
#include <map>
#include <set>
#include <utility>

#include "InterpretationRig.h"
#include "control/keyboard/Keyboards.h"
#include "control/keyboard/Tessitura.h"
#include "control/keys/Keys.h"
#include "support/SentMessages.h"

namespace lyravo::test {

class KeyboardsRig : public InterpretationRig {
 public:
  explicit KeyboardsRig(const std::string& demo = "Frere Jacques.q@n") : InterpretationRig(demo) {
    control::keys::registerKeyHandlers(session);
    view.unscriptedAnswer = app::Answer::Ok;
    keepVelocities();
    panels.openTessitura = [this] { tessitura.open(); };
  }

  // A left click on the middle of a key of the drawn keyboards.
  void clickKey(int keyboard, long key) {
    const control::keyboard::Rect r = control::keyboard::keyRect(keyboard, key);
    app::EventArgs a;
    a.button = 1;
    a.x = r.left + r.width / 2;
    a.y = r.top + r.height / 2;
    session.events.raise(control::keyboard::kPicture, app::ControlEvent::Click, a);
  }
  void press(int key) {
    keyDown(key);
    keyUp(key);
  }

  // The keys lit on a keyboard, as (keyboard, signed key).
  std::set<std::pair<int, long>> litKeys() const {
    std::set<std::pair<int, long>> lit;
    for (int keyboard = 1; keyboard <= 2; ++keyboard) {
      for (long i = 1; i <= song::kWhiteKeys; ++i) {
        if (keyboards.lights().lit(keyboard, i)) lit.insert({keyboard, i});
        if (i <= song::kBlackKeys && keyboards.lights().lit(keyboard, -i)) lit.insert({keyboard, -i});
      }
    }
    return lit;
  }

  control::keyboard::KeyboardDisplay keyboards{session};
  control::keyboard::TessituraScreen tessitura{session};
};

}  // namespace lyravo::test
