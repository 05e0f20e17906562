/*
 * Closes the small dialogues of the performance screen when cmdOK1 is pressed. DialogCloser claims
 * every state in kStates that has no handler yet, and passes cmdOK1 on to FermerDialogue with the
 * session's current screen state. FermerDialogue restores the performance screen, then runs the
 * action of the state being closed. The trill-accent state takes its own path without that
 * restore.
 */
#include "control/song/CloseDialog.h"

#include <algorithm>

#include "app/Captions.h"
#include "app/Panels.h"
#include "app/Session.h"
#include "control/song/LoadPipeline.h"

namespace lyravo::song {

namespace screen = app::screen;

namespace {

// Every state here is claimed by DialogCloser, but only some have a case in FermerDialogue's
// switch; the others get only the common restore.
constexpr int kStates[] = {
    screen::kTempoChoice, screen::kModePanel,  screen::kTransposition, screen::kInterpretationChoice,
    screen::kVelocity,    screen::kVolume,     screen::kPerformance,   screen::kPhraseList,
    screen::kTempoList,   screen::kSaveInterpretation, screen::kRepeatTest, screen::kPedalDelay,
    screen::kPedalDescent, screen::kTrillAccent};

// The pedal latency slider: 0 means "not measured" and becomes 200.
void takePedalLatency(app::Session& s) {
  long v = s.view().value("Slider2");
  if (v == 0) {
    v = 200;
    // Writing 200 back keeps the slider showing the latency that is stored.
    s.view().setValue("Slider2", 200);
  }
  s.app.pedalLatencyMs = v;
}

// After an interpretation is chosen the opening goes on where it waited.
void interpretationChosen(app::Session& s) {
  Song& song = s.song;
  auto& hooks = s.loadHooks;
  // A pending load chain runs before the pedal steps, so those steps act on the finished song.
  if (song.postLoadPending) SuiteCmdOK1OuvrirSongQen(s);
  // pedalPrepared makes the three duration hooks run once per non-imported song; later closes skip
  // them.
  if (!song.imported() && !song.pedalPrepared) {
    call(hooks.DureePedPourCentDepuisPPP, s);
    call(hooks.RemettreDansDureePedFix, s);
    call(hooks.AjusterDureePed, s);
    song.pedalPrepared = true;
    call(hooks.autoPedalAllSongs, s);
  }
  call(hooks.interpretationChosen, s);
  app::Traduire(s);
}

// Back to the start of the phrase reached (or of the song).
void backToPhrase(app::Session& s) {
  Song& song = s.song;
  int k = std::min(song.currentSection, song.sectionCount);
  while (k > 2 && song.sectionOrdinal[static_cast<std::size_t>(k)] <= 0) --k;
  // Nothing moves when sectionCount or currentSection is below 1.
  if (k < 1) return;
  song.currentSection = k;
  song.shownSection = k;
  song.currentLine = std::max(song.sectionStartOr0(k), 1L);
}

}  // namespace

void FermerDialogue(app::Session& s, int state) {
  if (state == screen::kTrillAccent) {
    call(s.loadHooks.trillAccentConfirmed, s);
    s.screen.screenState = screen::kPerformance;
    // The hidden JPEG button is clicked through the event queue only while it is visible.
    if (s.view().isVisible("cmdJpegCachee")) s.events.raise("cmdJpegCachee", app::ControlEvent::Click);
    app::Frame2Visible(s);
    return;
  }
  app::restorePerformanceScreen(s);
  switch (state) {
    case screen::kTransposition:
      call(s.loadHooks.stopReferenceTone, s);
      break;
    case screen::kInterpretationChoice:
    case screen::kPerformance:
      interpretationChosen(s);
      break;
    case screen::kPhraseList:
      backToPhrase(s);
      break;
    case screen::kPedalDelay:
      takePedalLatency(s);
      call(s.loadHooks.AjusterDureePed, s);
      break;
    case screen::kPedalDescent:
      takePedalLatency(s);
      call(s.loadHooks.AppliquerPedAuto, s);
      break;
    default:
      break;
  }
}

DialogCloser::DialogCloser(app::Session& session) : session_(session) {
  for (int state : kStates) {
    // A state that already has a handler keeps it.
    if (session_.screens.find(state) == nullptr) session_.screens.add(state, this);
  }
}

DialogCloser::~DialogCloser() { session_.screens.remove(this); }

// Closes whichever dialogue the session's screenState names.
void DialogCloser::cmdOK1() { FermerDialogue(session_, session_.screen.screenState); }

}  // namespace lyravo::song
