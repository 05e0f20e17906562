/*
 * Implements the MIDI output's and the scheduler's display interfaces by writing colours, fonts
 * and texts to named controls of the session's View. Key painting and position refreshes are
 * handed on to other app code. In the tempo editor, background changes go to lblTempo instead of
 * lblLong, while lblLong still receives the text and the font. The Long label's size depends on
 * whether the scheduler's scoreShown hook reports a score.
 */
#include "app/PlaybackView.h"

#include "app/Session.h"
#include "base/Colours.h"
#include "platform/midi/MidiStatus.h"
#include "app/PositionDisplay.h"
#include "playback/Scheduler.h"
#include "app/Stop.h"

namespace lyravo::app {

namespace {

using namespace base::colours;

// The transposition panel's list starts 53 semitones below its value 0 at
// index 0: middle C is index 7.
constexpr long kReferenceToneListBase = 53;

// Messages of the Long label.
constexpr int kMessageLongSkip = 222;    // "Long"
constexpr int kMessageLongWait = 223;    // a pause that waits for the musician
constexpr int kMessageCue = 221;         // the conductor cue
constexpr int kMessageSongEnd = 244;
// No MIDI output device: the text and the title of the box.
constexpr int kMessageNoDevice = 381;
constexpr int kMessageNoDeviceTitle = 382;

}  // namespace

bool PlaybackView::inTempoEditor() const { return s_.screen.screenState == screen::kTempoEditor; }

// A missing scoreShown hook counts as no score, so the larger size is used.
double PlaybackView::longFont(double withScore, double without) const {
  const auto& hooks = s_.scheduler().hooks;
  return hooks.scoreShown && hooks.scoreShown() ? withScore : without;
}

// --- MIDI output ---------------------------------------------------------------

void PlaybackView::pedalShown(long controller, bool down) {
  // The sustain pedal lights lblArriere yellow. Every other controller lights lblAvant cyan.
  if (controller == midi::kSustainPedal) {
    s_.view().setBackColor("lblArriere", down ? kYellow : kColorWindowBackground);
  } else {
    s_.view().setBackColor("lblAvant", down ? kCyan : kColorWindowBackground);
  }
}

void PlaybackView::noDevice() {
  const auto& m = s_.messages;
  s_.view().messageBox(m(kMessageNoDevice), m(kMessageNoDeviceTitle), Buttons::Ok);
}

void PlaybackView::deviceGone(const std::string& entry) {
  constexpr int kMessageDeviceGone = 981, kMessageBuiltInPlays = 982, kMessageProductName = 310;
  const auto& m = s_.messages;
  // The unplugged entry stands on its own line between the two messages.
  s_.view().messageBox(m(kMessageDeviceGone) + "\r\n" + entry + "\r\n\r\n" + m(kMessageBuiltInPlays),
                       m(kMessageProductName), Buttons::Ok);
}

// The list index plus 53 gives the note, so index 7 gives note 60.
long PlaybackView::referenceToneNote() const { return s_.view().listIndex("lstListe") + kReferenceToneListBase; }

// Returns true only when the keyboards are shown and a paint callback is set. paintKey below calls
// that callback directly.
bool PlaybackView::keyboardsShown() const {
  const auto& keyboards = s_.shell.keyboards;
  return keyboards.keyboardsShown && keyboards.paintKey;
}

void PlaybackView::paintKey(int keyboard, int key, unsigned colour) { s_.shell.keyboards.paintKey(keyboard, key, colour); }

// --- Scheduler -------------------------------------------------------------------

void PlaybackView::processEvents() { s_.view().processEvents(); }

// The Long label of the performance screen (lblTempo in the tempo editor)
// flashes by swapping its two colours.
void PlaybackView::flashLong(bool phase, unsigned first, unsigned second, double fontWithScore,
                             double fontWithout, int message) {
  auto& view = s_.view();
  // The phase swaps the two colours. longSkipShown(true) paints yellow text on blue, and
  // longSkipShown(false) paints blue text on yellow.
  const unsigned back = phase ? first : second;
  const unsigned fore = phase ? second : first;
  if (inTempoEditor()) {
    view.setBackColor("lblTempo", back);
  } else {
    view.setBackColor("lblLong", back);
    view.setForeColor("lblLong", fore);
  }
  // The font and the text go to lblLong on every screen; only the colours follow the tempo-editor
  // split.
  view.setFontSize("lblLong", longFont(fontWithScore, fontWithout));
  view.setText("lblLong", s_.messages(message));
}

void PlaybackView::longSkipShown(bool phase) { flashLong(phase, kBlue, kYellow, 24, 40, kMessageLongSkip); }

void PlaybackView::longWaitShown(bool phase) { flashLong(phase, kWhite, kRed, 10, 14, kMessageLongWait); }

void PlaybackView::longPausedByPress() {
  // Only the font changes here; the colours and the text stay as the last flash left them.
  if (!inTempoEditor()) s_.view().setFontSize("lblLong", longFont(14, 40));
}

void PlaybackView::longCleared() {
  auto& view = s_.view();
  if (inTempoEditor()) {
    view.setBackColor("lblTempo", kColorButtonFace);
  } else {
    view.setBackColor("lblLong", kColorButtonFace);
    view.setForeColor("lblLong", kColorButtonText);
  }
  // The text is cleared and the size goes back to 24 or 40, the same sizes that cueOut and
  // longSkipShown use.
  view.setFontSize("lblLong", longFont(24, 40));
  view.setText("lblLong", "");
}

void PlaybackView::cueLit() {
  auto& view = s_.view();
  if (inTempoEditor()) {
    view.setBackColor("lblTempo", kGreen);
  } else {
    view.setBackColor("lblLong", kGreen);
    view.setForeColor("lblLong", kBlack);
    view.setFontSize("lblLong", longFont(10, 20));
    // The cue text is followed by a line break.
    view.setText("lblLong", s_.messages(kMessageCue) + "\r\n");
  }
}

void PlaybackView::cueOut() {
  auto& view = s_.view();
  if (inTempoEditor()) {
    view.setBackColor("lblTempo", kColorButtonFace);
  } else {
    // Unlike longCleared, this returns the background to the window colour rather than the button
    // face, and it leaves the text in place.
    view.setBackColor("lblLong", kColorWindowBackground);
    view.setForeColor("lblLong", kColorButtonText);
    view.setFontSize("lblLong", longFont(24, 40));
  }
}

void PlaybackView::endPress() {
  EventArgs key;
  key.keyCode = kPedalKey;
  // raise reports whether a KeyUp handler ran. Without one, playback is stopped here directly.
  if (!s_.events.raise("frmMain", ControlEvent::KeyUp, key)) {
    // No key handler: stop here, as the pedal press would.
    if (s_.screen.isPlaying) {
      app::Interrompre(s_);
      s_.screen.isPlaying = false;
    }
  }
}

void PlaybackView::songEndShown() {
  auto& view = s_.view();
  // The size is fixed at 25 whatever the score state.
  view.setFontSize("lblLong", 25);
  view.setForeColor("lblLong", kBlack);
  view.setText("lblLong", s_.messages(kMessageSongEnd));
}

void PlaybackView::measureShown(long phrase, const std::string& measureLabel) {
  auto& view = s_.view();
  view.setFontSize("lblPoint", 25);
  view.setText("lblPoint", app::positionText(s_, phrase, measureLabel));
}

void PlaybackView::positionBlink(bool on) {
  // When on, the label shows white on blue; when off, black on the window background.
  s_.view().setForeColor("lblPoint", on ? kWhite : kBlack);
  s_.view().setBackColor("lblPoint", on ? kBlue : kColorWindowBackground);
}

void PlaybackView::positionRefreshed() { app::PointAJour(s_); }

void PlaybackView::positionRefreshedAt(long line) { app::PointAJourLine(s_, line); }

void PlaybackView::sustainIndicatorOff() { s_.view().setBackColor("lblArriere", kColorWindowBackground); }

void PlaybackView::menusEnabled() { song::call(s_.loadHooks.EnableMenu, s_); }

void PlaybackView::focusOnPlay() { s_.view().setFocus("cmdPlay"); }

void PlaybackView::languageMenuDisabled() { s_.view().setEnabled("mnuLangue", false); }

int PlaybackView::testSlider() const { return s_.view().value("Slider2"); }

}  // namespace lyravo::app
