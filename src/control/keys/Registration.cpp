// Wiring of the musician's controls into the window's events.
#include "app/Session.h"
#include "control/keys/Keys.h"
#include "playback/Scheduler.h"

namespace lyravo::control::keys {

namespace {

using app::ControlEvent;
using app::EventArgs;

// Buttons that may hold the focus in the note list: their key releases are
// the note list's keys.
constexpr const char* kNoteListRelays[] = {"cmdTempo",  "cmdNoteParNote", "cmdTessiture", "cmdDebut",
                                           "cmdArriere", "cmdAvant",      "cmdVers"};

// Controls whose focus hides the volume help.
constexpr const char* kHelpHiders[] = {"lstListe", "lstCanal", "lstChoix", "optEcart", "Slider1",
                                       "txtPrgChg", "optAccpt", "optDuo",  "Slider2"};

void registerWindow(app::Session& s) {
  auto& ev = s.events;
  // KeyUp passes keyCode by reference, so a key consumed by the dispatcher is set to 0 in the
  // event arguments too.
  ev.on("frmMain", ControlEvent::KeyDown, [&s](EventArgs& a) { Form_KeyDown(s, a.keyCode, a.shift); });
  ev.on("frmMain", ControlEvent::KeyUp, [&s](EventArgs& a) { Form_KeyUp(s, a.keyCode, a.shift); });
  ev.on("frmMain", ControlEvent::KeyPress, [&s](EventArgs& a) {
    Form_KeyPress(s, a.keyCode);
    // A character the dispatcher consumed goes no further.
    if (a.keyCode == 0) a.handled = true;
  });
  ev.on("frmMain", ControlEvent::MouseDown, [&s](EventArgs& a) { Form_MouseDown(s, a.button, a.shift); });
  ev.on("frmMain", ControlEvent::MouseUp, [&s](EventArgs& a) { Form_MouseUp(s, a.button, a.shift); });
}

void registerPlayButton(app::Session& s) {
  auto& ev = s.events;
  ev.on("cmdPlay", ControlEvent::KeyDown, [&s](EventArgs& a) { cmdPlay_KeyDown(s, a.keyCode, a.shift); });
  ev.on("cmdPlay", ControlEvent::KeyUp, [&s](EventArgs& a) { cmdPlay_KeyUp(s, a.keyCode, a.shift); });
  for (const char* button : kNoteListRelays) {
    // On any other screen these buttons' key releases are ignored here.
    ev.on(button, ControlEvent::KeyUp, [&s](EventArgs& a) {
      if (s.screen.screenState == app::screen::kNoteList && s.keyHooks.noteListKeyUp) s.keyHooks.noteListKeyUp(a);
    });
  }
}

void registerFocus(app::Session& s) {
  for (const char* control : kHelpHiders) {
    const std::string name = control;
    // The name is copied into the handler so that it can compare it.
    s.events.on(name, ControlEvent::GotFocus, [&s, name](EventArgs&) {
      const int state = s.screen.screenState;
      // The volume help stays visible only when Slider2 takes the focus on the slider help or the
      // pedal delay screen.
      if (name != "Slider2" || (state != app::screen::kSliderHelp && state != app::screen::kPedalDelay)) {
        s.view().setVisible("lblVolume", false);
      }
      // On the save-interpretation screen, focusing optAccpt or optDuo clicks it; optAccpt then
      // sends the focus on to lstListe.
      if (state != app::screen::kSaveInterpretation || (name != "optAccpt" && name != "optDuo")) return;
      s.events.raise(name, ControlEvent::Click);
      if (name == "optAccpt") s.view().setFocus("lstListe");
    });
  }
}

}  // namespace

void registerScorePictureHandlers(app::Session& s, std::string_view picture) {
  auto& ev = s.events;
  // In the learning view a press and a release of the picture act as the window's press and
  // release; elsewhere the press itself is the release, and the picture's own release is ignored.
  ev.on(picture, ControlEvent::MouseDown, [&s](EventArgs& a) {
    if (s.screen.screenState == app::screen::kLearning) {
      Form_MouseDown(s, a.button, a.shift);
    } else {
      Form_MouseUp(s, a.button, a.shift);
    }
  });
  ev.on(picture, ControlEvent::MouseUp, [&s](EventArgs& a) {
    if (s.screen.screenState == app::screen::kLearning) Form_MouseUp(s, a.button, a.shift);
  });
}

void registerKeyHandlers(app::Session& s) {
  registerWindow(s);
  registerPlayButton(s);
  registerFocus(s);
  // The scheduler presses the soft pedal through this slot when play resumes.
  s.scheduler().hooks.softPedalOnResume = [&s] { pressSoftPedal(s); };
}

}  // namespace lyravo::control::keys
