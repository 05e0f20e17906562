// The floor mouse: its right button, pressed with the foot, is the pedal on
// the performance screen and the page-turner of the score learning view.
#include "app/Session.h"
#include "base/Colours.h"
#include "control/keys/Keys.h"
#include "control/tempo/Tempo.h"

namespace lyravo::control::keys {

namespace {

// The window's button 2, the right button, pressed by the foot; presses of other buttons only
// clear the pending Space click.
constexpr int kPedalButton = 2;
// In the learning view a hold shorter than this passes true to scoreLearningStep, and a hold of
// one second or more passes false.
constexpr double kLongHoldSeconds = 1.0;
using namespace base::colours;

double now(app::Session& s) { return s.timeOfDay().secondsSinceMidnight(); }

// Measured from mouseDownTime, the time of the last recorded press or, on the performance screen,
// of the last release.
double holdTime(app::Session& s, double t) { return base::secondsFrom(s.screen.mouseDownTime, t); }

}  // namespace

void Form_MouseDown(app::Session& s, int button, int shift) {
  forgetSpaceClick(s);
  if (button != kPedalButton) return;
  // A press time is kept only on the two screens whose release reads it.
  if (s.screen.screenState == app::screen::kLearning || s.screen.screenState == app::screen::kPerformance) {
    s.screen.mouseDownTime = now(s);
  }
}

void Form_MouseUp(app::Session& s, int button, int shift) {
  auto& screen = s.screen;
  // On the violin screen any button's release only sets swallowPlayClick, before the button is
  // even checked.
  if (screen.screenState == app::screen::kViolin) {
    screen.swallowPlayClick = true;
    return;
  }
  if (button != kPedalButton) return;
  const double t = now(s);
  if (screen.screenState == app::screen::kPerformance) {
    screen.mouseHoldTime = holdTime(s, t);
    // A release that comes with no recorded press (the score picture outside the learning view
    // raises only MouseUp) then measures its hold from this release.
    screen.mouseDownTime = t;
    s.view().setBackColor("cmdPlay", kMagenta);
    int key = kKeyPedal;
    // The release goes on as the pedal code, which Form_KeyUp treats as Space.
    Form_KeyUp(s, key, 0);
    return;
  }
  if (screen.screenState == app::screen::kLearning) {
    screen.mouseHoldTime = holdTime(s, t);
    if (s.keyHooks.scoreLearningStep) s.keyHooks.scoreLearningStep(screen.mouseHoldTime < kLongHoldSeconds);
  }
}

}  // namespace lyravo::control::keys
