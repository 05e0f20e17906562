#include "control/keyboard/Keyboards.h"

#include <cstdlib>

#include "app/Session.h"
#include "platform/midi/MidiStatus.h"
#include "playback/MidiOutput.h"
#include "app/PositionDisplay.h"
#include "playback/Scheduler.h"

namespace lyravo::control::keyboard {

namespace {

using app::ControlEvent;
using app::EventArgs;

constexpr int kMsgPerStaffRouting = 1257;  // the keyboards need melody and accompaniment routing
constexpr int kMsgHowToSound = 1247;       // Shift or Ctrl and a click sound a key

constexpr const char* kMenuItems[] = {"mnuAfficherClaviers", "mnuAfficherClaviersPiano"};

// Where the position frame goes while the keyboards take the lower part:
// in the place of the picture panel (Frame1), as high as the navigation
// frame (Frame4); and where it is at rest.
constexpr Rect kFrame5Raised = {5900, 2000, 5700, 2000};
constexpr Rect kFrame5AtRest = {100, 4000, 5700, 3400};

constexpr int kLeftButton = 1;

}  // namespace

Rect keyRect(int keyboard, long key) {
  const int row = keyboard == 2 ? 1 : 0;
  const int index = static_cast<int>(std::labs(key));
  if (key < 0) return {index * kKeyPitch + kBlackLeft, kBlackTop[row], kKeyWidth, kKeyHeight};
  return {index * kKeyPitch + kWhiteLeft, kWhiteTop[row], kKeyWidth, kKeyHeight};
}

KeyHit keyAt(int x, int y) {
  for (int keyboard = 1; keyboard <= 2; ++keyboard) {
    const int row = keyboard - 1;
    const bool black = y >= kBlackTop[row] && y < kBlackTop[row] + kKeyHeight;
    const bool white = y >= kWhiteTop[row] && y < kWhiteTop[row] + kKeyHeight;
    if (!black && !white) continue;
    const int left = black ? kBlackLeft : kWhiteLeft;
    if (x < left + kKeyPitch) return {};
    const int index = (x - left) / kKeyPitch;
    // Between two keys, or past the last one: no key.
    if ((x - left) % kKeyPitch >= kKeyWidth) return {};
    if (white && index > song::kWhiteKeys) return {};
    if (black && !song::blackKeyExists(index)) return {};
    return {keyboard, black ? -index : index};
  }
  return {};
}

KeyboardDisplay::KeyboardDisplay(app::Session& session) : s_(session) {
  auto& k = s_.shell.keyboards;
  k.AfficherClaviers = [this] { AfficherClaviers(); };
  k.CacherClaviers = [this] { CacherClaviers(); };
  k.SupprimerClaviers = [this] { remove(); };
  // Called by the MIDI output inside the play tick: a store, nothing drawn.
  k.paintKey = [this](int keyboard, int key, unsigned rgb) { lights_.paint(keyboard, key, rgb); };
  s_.loadHooks.AfficherClaviers = [this](app::Session&) { AfficherClaviers(); };
  // A start of play forgets the strike times (quick repeats show in blue).
  s_.keyHooks.resetKeyboardStates = [this] { s_.midi().clearKeyStrikes(); };
  // The stop puts every key out.
  s_.scheduler().hooks.resetKeyboards = [this] { lights_.reset(); };

  auto& ev = s_.events;
  for (const char* item : kMenuItems) {
    ev.on(item, ControlEvent::Click, [this](EventArgs&) { menuCommand(); });
  }
  ev.on(kPicture, ControlEvent::Click, [this](EventArgs& a) {
    if (a.button != kLeftButton) return;
    const KeyHit hit = keyAt(a.x, a.y);
    if (hit.keyboard != 0) clickKey(hit.keyboard, hit.key);
  });
}

KeyboardDisplay::~KeyboardDisplay() {
  auto& k = s_.shell.keyboards;
  k.AfficherClaviers = nullptr;
  k.CacherClaviers = nullptr;
  k.SupprimerClaviers = nullptr;
  k.paintKey = nullptr;
  s_.loadHooks.AfficherClaviers = nullptr;
  s_.keyHooks.resetKeyboardStates = nullptr;
  s_.scheduler().hooks.resetKeyboards = nullptr;
  for (const char* item : kMenuItems) s_.events.off(item, ControlEvent::Click);
  s_.events.off(kPicture, ControlEvent::Click);
}

void KeyboardDisplay::AfficherClaviers() {
  auto& v = s_.view();
  auto& k = s_.shell.keyboards;
  // The keyboards take the score's place: a score on screen is hidden first.
  const auto& scoreShown = s_.scheduler().hooks.scoreShown;
  if (scoreShown && scoreShown() && v.isVisible("cmdJpeg")) s_.events.raise("cmdJpeg", ControlEvent::Click);
  v.setVisible("Frame1", false);
  v.setGeometry("Frame5", kFrame5Raised.left, kFrame5Raised.top, kFrame5Raised.width, kFrame5Raised.height);
  v.setVisible("lblLong", false);
  if (!k.keyboardsBuilt) lights_.reset();
  v.setGeometry(kPicture, kPictureLeft, kPictureTop, kPictureWidth, kPictureHeight);
  v.setVisible(kPicture, true);
  k.keyboardsShown = true;
  k.keyboardsBuilt = true;
}

void KeyboardDisplay::CacherClaviers() {
  auto& k = s_.shell.keyboards;
  if (!k.keyboardsBuilt) return;
  auto& v = s_.view();
  v.setVisible("Frame1", true);
  v.setVisible("lblLong", true);
  v.setGeometry("Frame5", kFrame5AtRest.left, kFrame5AtRest.top, kFrame5AtRest.width, kFrame5AtRest.height);
  v.setVisible("Frame5", true);
  v.setVisible(kPicture, false);
  k.keyboardsShown = false;
}

void KeyboardDisplay::setChecks(bool on) {
  for (const char* item : kMenuItems) s_.view().setChecked(item, on);
}

void KeyboardDisplay::menuCommand() {
  auto& s = s_;
  auto& k = s.shell.keyboards;
  if (!s.app.twoSynthRouting) {
    s.view().messageBox(s.messages(kMsgPerStaffRouting), "", app::Buttons::Ok);
    // The menu item ticked itself when clicked: it shows the display's state again.
    setChecks(k.keyboardsBuilt);
    return;
  }
  s.screen.shiftReleasedOnce = false;
  s.screen.ctrlDown = false;
  if (!k.keyboardsBuilt) {
    s.view().messageBox(s.messages(kMsgHowToSound), "", app::Buttons::Ok);
    setChecks(true);
    AfficherClaviers();
    return;
  }
  remove();
}

void KeyboardDisplay::remove() {
  auto& s = s_;
  auto& k = s.shell.keyboards;
  if (!k.keyboardsBuilt) return;
  CacherClaviers();
  setChecks(false);
  k.keyboardsBuilt = false;
  k.keyboardsShown = false;
  song::call(s.loadHooks.OuvrirSco, s);
  app::PointAJour(s);
}

void KeyboardDisplay::clickKey(int keyboard, long key) {
  auto& s = s_;
  if (!(s.screen.shiftReleasedOnce || s.screen.ctrlDown) || s.screen.isPlaying) return;
  const long note = song::noteOfKey(key);
  if (note == 0 || (keyboard != 1 && keyboard != 2)) return;
  auto& midi = s.midi();
  if (!midi.DevicesOpen()) midi.Ouverture();
  // The organ plays channels 1 and 2 on its channels 3 and 4. No note-off
  // follows: the note sounds until Ctrl is released or Shift pressed again,
  // which silence everything.
  const int channel = (keyboard - 1) + (s.settings.organMode ? 2 : 0);
  midi.playNote(channel, note, kClickVelocity);
}

}  // namespace lyravo::control::keyboard
