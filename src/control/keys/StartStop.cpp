// Start and stop of play, the Long pause and note-by-note listening: what a
// Space or pedal press does to the song, the devices and the window.
#include <algorithm>
#include <array>
#include <cstddef>

#include "app/Panels.h"
#include "app/PositionDisplay.h"
#include "app/Session.h"
#include "base/Colours.h"
#include "control/audio/AudioPlay.h"
#include "control/keys/Keys.h"
#include "control/tempo/Tempo.h"
#include "playback/MidiOutput.h"
#include "playback/Scheduler.h"
#include "app/Stop.h"
#include "i18n/SharedMessages.h"

namespace lyravo::control::keys {

namespace {

using namespace base::colours;
using i18n::kMsgAccelRit;
using i18n::kMsgHelpSuffix;
using i18n::kMsgRepeatsNow;

constexpr int kMsgListeningStopHint = 137;  // "Arrêt = Barre d'espace UNIQUEMENT"
constexpr int kMsgListeningStopOnly = 138;  // "Arrêt = barre d'espace uniquement"
constexpr int kMsgListeningPedal = 139;     // "Pédale = stationaire  "
constexpr int kMsgPlayHint = 140;           // "Play = Barre d'espace ou Pédale"
constexpr int kMsgPlayButton = 141;         // "&Play"
constexpr int kMsgStopHint = 142;           // "Arrêt = Barre d'espace ou Pédale"
constexpr int kMsgStopButton = 230;         // "&Stop"

bool inEditor(const app::Session& s) { return s.screen.screenState == app::screen::kTempoEditor; }

bool scoreShown(app::Session& s) {
  auto& hooks = s.scheduler().hooks;
  return hooks.scoreShown && hooks.scoreShown();
}

bool validLine(const app::Session& s, long line) {
  return line >= 1 && line <= s.song.eventCount && line < static_cast<long>(s.song.events.size());
}

void call(const std::function<void()>& hook) {
  if (hook) hook();
}

// --- Start ------------------------------------------------------------------

void clearLabelsForStart(app::Session& s) {
  if (s.settings.playMode == "Portée") s.settings.channelLayout = song::ChannelLayout::PerStaff;
  if (s.shell.keyboards.keyboardsShown) call(s.keyHooks.resetKeyboardStates);
  // The labels are cleared once the first notes have left; a Long passage
  // at the start shows its label after that.
  s.midi().showAfterNotes([&s] {
    auto& view = s.view();
    view.setText("txtTempoZone", "");
    view.setText("lblLong", "");
    view.setEnabled("mnuLangue", false);
  });
}

void openOutputs(app::Session& s) {
  s.midi().Ouverture();
  s.platform.devices.performanceStarts();
  if (s.settings.playMode == "Audio") audio::openRecording(s);
}

// While playing only Play, the movement hint and the position stay usable.
void panelsForPlay(app::Session& s) {
  auto& view = s.view();
  view.setText("lblMvt", s.messages(kMsgStopHint));
  if (inEditor(s)) {
    view.setEnabled("lblTempo", false);
    view.setFocus("txtTempoZone");
  } else {
    app::DisableFrame2(s);
  }
  view.setEnabled("cmdLong", false);
  app::DisableFrame4(s);
  app::DisableMenu(s);
  for (const char* c : {"cmdJpeg", "cmdJpegCachee", "cmdBonAffichage"}) view.setEnabled(c, false);
  for (const char* c : {"lblMvt", "lblPoint", "cmdPlay"}) view.setEnabled(c, true);
  view.setText("cmdPlay", s.messages(kMsgStopButton));
  view.setBackColor("cmdPlay", kMagenta);
}

// The nearest measure start at or before the start line, handed to the
// score display as the band to start from.
void scoreBandAtStart(app::Session& s) {
  auto& song = s.song;
  long line = song.currentLine;
  while (line > 1 && validLine(s, line) && song.at(line).kind.rfind("F1E", 0) != 0) --line;
  long reference = 0;
  if (validLine(s, line) && song.at(line).kind.rfind("F1E", 0) == 0) {
    const std::string& label = song.at(line).extras().measureLabel;
    if (!label.empty() && label != "0") reference = line;
  }
  if (s.keyHooks.scoreBandReference) s.keyHooks.scoreBandReference(reference);
}

// The trill accent keeps the soft pedal down when the start lies inside
// an accented trill: the nearest mark before the start opens or continues
// a trill ("D", "A") rather than ending one ("F"). The pedal is the trill
// accent's own, whatever the constant soft pedal says.
void trillSoftPedal(app::Session& s) {
  if (!s.app.accentTrillsOn) return;
  auto& song = s.song;
  for (long line = song.currentLine; line >= 1; --line) {
    if (!validLine(s, line)) continue;
    const std::string& mark = song.at(line).extras().trillMark;
    if (mark.empty()) continue;
    // A trill's last note still sounds with the pedal, which it then lifts.
    if (mark == "D" || mark == "A" || line == song.currentLine) {
      s.midi().holdTrillSoftPedal();
    }
    return;
  }
}

// The sustain pedal is down at the start when an earlier pedal mark holds it.
void sustainAtStart(app::Session& s) {
  auto& song = s.song;
  auto& midi = s.midi();
  for (long line = song.currentLine; line >= 1; --line) {
    if (!validLine(s, line) || song.at(line).extras().pedalMarks.empty()) continue;
    if (song.songHasPedalMarks && !midi.pedalDown(midi::kSustainPedal)) {
      midi.EnvoyerPedale(midi::kSustainPedal, midi::kPedalDown);
      s.scheduler().sustainPressedAtStart();
    }
    return;
  }
}

// A pedal whose next action is a release is held at the start position: the
// scheduler presses it at its first step.
void pendingPedalPresses(app::Session& s) {
  auto& song = s.song;
  std::array<long, 3> request{};
  static constexpr char kLetters[] = {'a', 'b', 'c'};
  for (std::size_t i = 0; i < 3; ++i) {
    request[i] = 0;
    long next = song.currentLine;
    while (validLine(s, next) && song.at(next).extras().pedalAction.empty()) ++next;
    if (!validLine(s, next)) continue;
    const std::string& action = song.at(next).extras().pedalAction;
    const std::string release{kLetters[i], '/'};
    const std::string pressing{kLetters[i], ';'};
    if (action.find(release) == std::string::npos || action.find(pressing) != std::string::npos) continue;
    for (long line = next - 1; line >= 1; --line) {
      const auto& e = song.at(line);
      if (e.kind == "Ped" && e.note == static_cast<long>(i) + 1) {
        request[i] = line;
        break;
      }
    }
  }
  s.scheduler().requestStartPedals(request);
}

void sendPendingTestMessage(app::Session& s) {
  std::string& text = s.screen.pendingTestMessage;
  if (text.empty()) return;
  TestMessage m;
  if (parseTestMessage(text, m)) s.midi().EnvoyerMidi(m.status, m.data1, m.data2);
  text.clear();
}

// --- Stop -------------------------------------------------------------------

void backToDelayStep(app::Session& s) {
  auto& song = s.song;
  while (song.currentLine > 1 &&
         !(validLine(s, song.currentLine) && song.at(song.currentLine).delayMs > 0)) {
    --song.currentLine;
  }
}

void restoreLabelsAfterStop(app::Session& s) {
  auto& view = s.view();
  if (inEditor(s)) {
    view.setBackColor("lblTempo", app::kColorButtonFace);
    return;
  }
  view.setForeColor("lblLong", app::kColorButtonText);
  view.setBackColor("lblLong", app::kColorButtonFace);
  view.setFontSize("lblLong", scoreShown(s) ? 40 : 24);
  view.setForeColor("lblPoint", kBlack);
  view.setBackColor("lblPoint", app::kColorWindowBackground);
  s.scheduler().positionShownPlain();
}

void editorAfterStop(app::Session& s) {
  auto& view = s.view();
  backToDelayStep(s);
  // Enabling the frame gave it its performance caption: the editor's own
  // caption (and its help) come back.
  view.setText("Frame2", s.messages(kMsgAccelRit) + s.messages(kMsgHelpSuffix));
  view.setEnabled("cmdLong", true);
  view.setEnabled("mnuLangue", false);
  view.setEnabled("mnuAide", true);
  view.setVisible("txtTempoZone", true);
  view.setEnabled("txtTempoZone", true);
  view.setFocus("txtTempoZone");
}

void performanceAfterStop(app::Session& s) {
  auto& view = s.view();
  PositionnerLigneSurPtFR(s);
  if (s.loadHooks.PointAJour) s.loadHooks.PointAJour(s);
  // Back at the start of the song (a stop in its first phrase, which may
  // reach over many bands): the score shows its beginning again.
  if (s.song.currentLine <= std::max(s.song.sectionStartOr0(2), 1L)) app::showFirstScoreBands(s);
  s.scheduler().paintFromTop();
  s.song.chrono.chronoShowStopped = true;
  tempo::DureeSongFR(s);
  tempo::AfficherChronometre(s);
  for (const char* c : {"cmdJpeg", "cmdJpegCachee", "cmdBonAffichage"}) view.setEnabled(c, true);
  app::EnableMenu(s);
  view.setFocus("cmdPlay");
  call(s.keyHooks.closePopups);
}

// --- Note by note -------------------------------------------------------------

void placeListeningLabel(app::Session& s) {
  auto& view = s.view();
  view.setGeometry("lblMode", 200, 1500, 5700, 400);
  view.setForeColor("lblMode", kRed);
  view.setFontSize("lblMode", 10);
}

void stopListening(app::Session& s) {
  auto& view = s.view();
  app::Interrompre(s);
  s.screen.isPlaying = false;
  view.setVisible("lblMode", false);
  call(s.keyHooks.noteListHelp);
  view.setAlignment("lblTempo", app::Align::Left);
  view.setText("lblMvt", s.messages(kMsgPlayHint));
  for (const char* c : {"cmdTempo", "cmdNoteParNote", "cmdTessiture"}) view.setEnabled(c, true);
  app::EnableFrame2(s);
  app::EnableFrame4(s);
  app::EnableMenu(s);
  view.setText("cmdPlay", s.messages(kMsgPlayButton));
  s.screen.screenState = app::screen::kNoteList;
  view.setEnabled("mnuLangue", false);
  view.setFocus("lstListe");
}

void startListening(app::Session& s) {
  auto& view = s.view();
  s.screen.isPlaying = true;
  view.setVisible("lblMode", true);
  view.setEnabled("lblMode", true);
  view.setText("lblMode", s.messages(kMsgRepeatsNow) + std::to_string(s.scheduler().listeningRepeats()));
  view.setText("lblMvt", s.messages(kMsgListeningStopHint));
  view.setEnabled("cmdLong", false);
  app::DisableFrame4(s);
  app::DisableMenu(s);
  view.setEnabled("mnuLangue", false);
  s.screen.screenState = app::screen::kListening;
  view.setText("lblTempo", s.messages(kMsgListeningStopOnly) + "\r\n" + s.messages(kMsgListeningPedal));
  view.setAlignment("lblTempo", app::Align::Left);
  for (const char* c : {"cmdTempo", "cmdNoteParNote", "cmdTessiture", "cmdMode"}) view.setEnabled(c, false);
  for (const char* c : {"lblMvt", "lblPoint", "cmdPlay"}) view.setEnabled(c, true);
  view.setText("cmdPlay", s.messages(kMsgStopButton));
  call(s.keyHooks.startListening);
  pressSoftPedal(s);
  s.scheduler().JouerEtape();
}

}  // namespace

void PositionnerLigneSurPtFR(app::Session& s) {
  auto& song = s.song;
  auto isPhrase = [&](int k) {
    return k >= 1 && k < static_cast<int>(song.sectionOrdinal.size()) && song.sectionOrdinal[static_cast<std::size_t>(k)] > 0;
  };
  auto backToPhrase = [&](int k) {
    while (k > 2 && !isPhrase(k)) --k;
    return k < 2 ? 2 : k;
  };
  if (song.sectionCount < 2) {
    // A song without phrases starts at its first line.
    song.currentLine = 1;
    song.shownSection = song.currentSection;
    return;
  }
  int k = backToPhrase(song.currentSection);
  long line = song.sectionStartOr0(k);
  if (line == song.eventCount && k > 2) {
    k = backToPhrase(k - 1);
    line = song.sectionStartOr0(k);
  }
  song.currentSection = k;
  if (line >= 1) song.currentLine = line;
  song.shownSection = k;
}

void pressSoftPedal(app::Session& s) {
  auto& midi = s.midi();
  if (!s.app.softPedalOn || midi.pedalDown(midi::kSoftPedal)) return;
  midi.EnvoyerPedale(midi::kSoftPedal, midi::kPedalDown);
  midi.showAfterNotes([&s] { s.view().setBackColor("lblAvant", kCyan); });
}

void startSequence(app::Session& s) {
  auto& song = s.song;
  auto& scheduler = s.scheduler();
  auto& h = s.keyHooks;
  // Nothing the start shows comes before the first notes: the labels, the
  // pedal indicators and the panels of play follow them.
  s.midi().holdDisplays();
  clearLabelsForStart(s);
  s.screen.isPlaying = true;
  openOutputs(s);
  if (inEditor(s)) call(h.ritardandoOnStart);

  PositionnerLigneSurPtFR(s);
  if (s.settings.audioMode == 2) call(h.alignAudioStart);
  const long startLine = song.currentLine;
  const bool crossedSubList = h.latencyStartShift && h.latencyStartShift();
  song.shownSection = song.currentSection;
  if (inEditor(s)) call(h.FixerFrF1e);
  scoreBandAtStart(s);
  scheduler.setPreRoll(crossedSubList ? startLine : 0);

  pressSoftPedal(s);
  trillSoftPedal(s);
  sustainAtStart(s);

  auto& midi = s.midi();
  midi.clearSounding();
  if (song.songSource == song::SongSource::Own) call(h.rememberLastLayout);

  tempo::DureeSongFR(s);
  song.chrono.chronoShowStopped = false;
  song.chrono.playStartSeconds = s.timeOfDay().secondsSinceMidnight();
  pendingPedalPresses(s);
  midi.ClearNoteCounts();
  sendPendingTestMessage(s);
  // The timer at 4 ms and the first step at once: the first note leaves
  // now, not at the first tick. The panels change after it, so that the
  // repainting of a dozen controls never delays the first note; the first
  // step shows what was held back once its notes are out.
  if (!(h.startFollowing && h.startFollowing())) scheduler.startPlay();
  // A first step that reached the end of the song has already stopped play
  // and set the window for a stopped song: the panels of play would undo it.
  if (!s.screen.isPlaying) return;
  panelsForPlay(s);
  s.view().setFocus("cmdPlay");
}

void stopSequence(app::Session& s, int& key) {
  auto& view = s.view();
  auto& scheduler = s.scheduler();
  auto& h = s.keyHooks;
  s.screen.isPlaying = false;
  call(h.stopFollowing);
  if (inEditor(s)) {
    if (s.song.currentLine > 1) --s.song.currentLine;
    backToDelayStep(s);
    call(h.ritardandoOnStop);
  }
  app::Interrompre(s);
  scheduler.stopPlay();
  key = 0;
  view.setEnabled("mnuLangue", true);
  if (h.liveCaptureHappened && h.liveCaptureHappened()) song::call(s.loadHooks.AjusterDureePed, s);
  restoreLabelsAfterStop(s);

  view.setText("lblMvt", s.messages(kMsgPlayHint));
  app::EnableFrame2(s);
  app::EnableFrame4(s);
  view.setText("cmdPlay", s.messages(kMsgPlayButton));
  s.screen.altState = 0;
  if (inEditor(s)) {
    editorAfterStop(s);
  } else {
    performanceAfterStop(s);
  }
}

void longPause(app::Session& s) {
  auto& scheduler = s.scheduler();
  if (scheduler.longPause() == playback::LongPause::Waiting) {
    // The scheduler presses the soft pedal again through its slot.
    scheduler.resumeFromPause();
    call(s.keyHooks.closePopups);
    return;
  }
  scheduler.pressLong();
}

void noteByNoteKey(app::Session& s, int key) {
  placeListeningLabel(s);
  if (key != kKeySpace) return;
  if (s.screen.isPlaying) {
    stopListening(s);
  } else {
    startListening(s);
  }
}

}  // namespace lyravo::control::keys
