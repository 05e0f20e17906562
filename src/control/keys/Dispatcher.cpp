// The window key-release and character dispatchers: which key, in which
// screen state and with which modifier, reaches which command.
#include "app/Pictures.h"
#include "app/Session.h"
#include "control/keys/Keys.h"
#include "playback/Scheduler.h"
#include "i18n/SharedMessages.h"

namespace lyravo::control::keys {

namespace {

using i18n::kMsgConnectOrgan;
using i18n::kMsgOrganOwnsPrograms;
constexpr int kMsgPouleCaption = 272;  // "Poule Barbu d'Uccle mille-fleurs"

bool isLetter(int key) { return key >= kKeyA && key <= kKeyZ; }
bool isSpaceOrPedal(int key) { return key == kKeySpace || key == kKeyPedal; }

// The F key outside play: the program-change snapshot, unless the organ
// adaptation owns the instruments.
void programSnapshotKey(app::Session& s, int shift) {
  if (s.settings.organMode) {
    s.view().messageBox(s.messages(kMsgOrganOwnsPrograms), s.messages(kMsgConnectOrgan), app::Buttons::Ok);
    return;
  }
  auto& h = s.keyHooks;
  if ((shift & (kShift | kCtrl)) != 0) {
    if (h.storeProgramSnapshot) h.storeProgramSnapshot();
  } else if (h.restoreProgramSnapshot) {
    h.restoreProgramSnapshot();
  }
}

// Space or the pedal shows the picture panel when it is still pending.
void picturePanelKey(app::Session& s, int& key) {
  auto& pictures = s.shell.pictures;
  if (isSpaceOrPedal(key)) {
    if (s.screen.screenState != app::screen::kTempoEditor) {
      if (pictures.pouleState != 1) app::AfficherPoule(s);
      s.view().setText("Frame1", s.messages(kMsgPouleCaption));
      // The caption names the picture: on the performance screen the
      // picture is shown under it, whatever screen hid it before.
      if (s.screen.screenState == app::screen::kPerformance) s.view().setVisible("Image1", true);
    }
    key = kKeySpace;
  }
  pictures.pouleState = 1;
}

// Keys that cannot mean anything while a song plays on these screens, and
// that the tempo editor would otherwise take as tempo steps.
bool ignoredTempoStepKey(int key, int shift) {
  const bool ctrl = (shift & kCtrl) != 0;
  if (!ctrl) return false;
  if (key == kKeyPadPlus || key == kKeyPadMinus || key == kKeyMinus) return true;
  return key == kKeyEquals && (shift & kShift) != 0;
}

void stopIfPlaying(app::Session& s) {
  if (!s.screen.isPlaying) return;
  s.screen.isPlaying = false;
  int consumed = kKeySpace;
  stopSequence(s, consumed);
}

// F3 and F4: the sustain-pedal marks; play stops first.
bool pedalMarkKey(app::Session& s, int key, int shift) {
  const int state = s.screen.screenState;
  const bool previous = (shift & kShift) != 0;
  auto& h = s.keyHooks;
  if (key == kKeyF1 + 2) {
    stopIfPlaying(s);
    if (h.pedalMarkSearch) h.pedalMarkSearch(previous);
    return true;
  }
  if (key == kKeyF1 + 3 && state == app::screen::kPerformance) {
    stopIfPlaying(s);
    if (h.pedalMarkMove) h.pedalMarkMove(previous);
    return true;
  }
  return false;
}

// "Pressing" a navigation button raises its Click as a mouse click does.
void press(app::Session& s, const char* button) { s.events.raise(button, app::ControlEvent::Click); }

// Keys while stopped, other than Space.
void stoppedKey(app::Session& s, int key, int shift) {
  switch (key) {
    case kKeyF1: return press(s, "cmdDebut");
    case kKeyLeftOfZ: return press(s, "cmdArriere");
    case kKeyF1 + 4: return press(s, "cmdAvant");
    case kKeyF1 + 8: return press(s, "cmdVers");
    default: break;
  }
  if (s.screen.screenState != app::screen::kTempoEditor) return;
  const bool editorKey = key == kKeyRight || key == kKeyLeft || key == kKeyPageUp || key == kKeyPageDown ||
                         key == kKeyF1 + 1 || (key >= kKeyF1 + 3 && key <= kKeyF1 + 7) || key == kKeyF1 + 10 ||
                         key == kKeyF12 || isLetter(key);
  // F5 and F9 were taken above; what is left of F4..F8 is the editor's.
  if (editorKey && s.keyHooks.tempoEditorKey) s.keyHooks.tempoEditorKey(key, shift);
}

// Space on the performance screen or in the tempo editor.
void spaceKey(app::Session& s, int& key) {
  auto& h = s.keyHooks;
  if (s.app.suiteMode && h.suiteTimerArmed && h.suiteTimerArmed()) {
    if (h.stopSuiteTimer) h.stopSuiteTimer();
    return;
  }
  if (s.song.loadingSong) {
    s.view().setBackColor("cmdPlay", app::kColorWindowBackground);
    return;
  }
  s.screen.isPlaying = !s.screen.isPlaying;
  if (s.screen.isPlaying) {
    startSequence(s);
  } else {
    stopSequence(s, key);
  }
}

}  // namespace

// spaceHandled stands for the click of Play that the Space release being
// handled produces on its way to the button. That click may never come
// (the start disables and enables Play again, which cancels the button's
// press), and the flag must not then swallow the musician's next click:
// any new press of a key or a mouse button means it is over.
void forgetSpaceClick(app::Session& s) { s.screen.spaceHandled = false; }

void Form_KeyDown(app::Session& s, int key, int shift) {
  // The Play button's own KeyDown, raised after this one, sets it again
  // when the press went to the button.
  if (key == kKeySpace) s.screen.spacePressOnPlay = false;
  forgetSpaceClick(s);
}

void Form_KeyUp(app::Session& s, int& key, int shift) {
  auto& screen = s.screen;
  auto& h = s.keyHooks;
  const int state = screen.screenState;

  // Guided run of the audio mode and the violin set-up: one press per arming.
  if (isSpaceOrPedal(key) && (s.settings.audioMode == 4 || state == app::screen::kViolin)) {
    if (!screen.pedalArmed) return;
    screen.pedalArmed = false;
  }
  if (key == kKeyF && (state == app::screen::kNothing || state == app::screen::kModePanel ||
                       state == app::screen::kProgramPanel)) {
    programSnapshotKey(s, shift);
  }
  if (key == kKeyAlt) {
    screen.altState = 1;
    return;
  }
  if (h.preloadRunning && h.preloadRunning()) {
    if (key == kKeySpace) {
      if (h.stopPreload) h.stopPreload();
      key = 0;
    }
    return;
  }
  if (key == kKeySpace) {
    // The Play button clicks itself on a Space release only when it got the
    // press; only that click is the same command a second time.
    screen.spaceHandled = screen.spacePressOnPlay;
    screen.spacePressOnPlay = false;
  }
  screen.lastShift = shift;
  picturePanelKey(s, key);

  if (key == kKeyEscape && state == app::screen::kTempoEditor) {
    if (h.cancelRitardandoMarks) h.cancelRitardandoMarks();
    key = 0;
    return;
  }
  if (state == app::screen::kNoteList || (state == app::screen::kListening && key == kKeySpace)) {
    noteByNoteKey(s, key);
    return;
  }
  if (state != app::screen::kPerformance && state != app::screen::kTempoEditor) return;
  if (ignoredTempoStepKey(key, shift)) return;
  if (pedalMarkKey(s, key, shift)) return;

  if (screen.isPlaying) {
    if (isLetter(key)) {
      if (state == app::screen::kTempoEditor && h.placeRitardandoMark) h.placeRitardandoMark(key);
      return;
    }
    if (key != kKeySpace) return;
    if (h.followResume && h.followResume()) {
      key = 0;
      return;
    }
    if (s.scheduler().longPause() != playback::LongPause::None) {
      longPause(s);
      key = 0;
      return;
    }
  } else if (key != kKeySpace) {
    stoppedKey(s, key, shift);
    return;
  }
  spaceKey(s, key);
}

void Form_KeyPress(app::Session& s, int& character) {
  const int state = s.screen.screenState;
  auto& h = s.keyHooks;
  if (state == app::screen::kTempoEditor && !s.screen.isPlaying) {
    const bool typing = (character >= '0' && character <= '9') || character == kKeyEnter ||
                        (character >= 'A' && character <= 'Z') || (character >= 'a' && character <= 'z') ||
                        character == '<' || character == kKeyEscape;
    if (typing && h.tempoTyping) {
      h.tempoTyping(character);
      // The editor took the character (a digit goes into the entry box
      // through it): it must not reach the focused control a second time.
      character = 0;
    }
    return;
  }
  if (state == app::screen::kSongLists) {
    if ((character == '+' || character == '-') && h.scrollSongList) {
      h.scrollSongList(character == '+' ? 5 : -5);
      // Scrolled once: the focused list must not scroll again.
      character = 0;
    }
    return;
  }
  if (state == app::screen::kLearning && character == kKeyEscape) {
    s.screen.screenState = app::screen::kPerformance;
    PositionnerLigneSurPtFR(s);
    s.song.shownSection = s.song.currentSection;
    if (s.loadHooks.PointAJour) s.loadHooks.PointAJour(s);
    s.scheduler().paintFromTop();
    return;
  }
  if (state == app::screen::kPerformance && character == '$') {
    auto& view = s.view();
    if (view.isVisible("cmdJpeg")) {
      s.events.raise("cmdJpeg", app::ControlEvent::Click);
    } else if (view.isVisible("cmdJpegCachee")) {
      s.events.raise("cmdJpegCachee", app::ControlEvent::Click);
    }
  }
}

}  // namespace lyravo::control::keys
