#include "playback/Scheduler.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "app/Session.h"
#include "base/Colours.h"
#include "base/Text.h"
#include "playback/MidiOutput.h"
#include "playback/Position.h"
#include "playback/Stop.h"
#include "song/SongTable.h"

namespace lyravo::playback {

namespace {

using namespace base::colours;

// A line outside the table reads as an empty line: no sound, delay 0.
const song::Event& lineOf(const song::Song& song, long line) {
  static const song::Event empty;
  if (line < 1 || line >= static_cast<long>(song.events.size())) return empty;
  return song.at(line);
}

bool isOneOf(std::string_view kind, std::initializer_list<std::string_view> kinds) {
  return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

using base::leadingNumber;

bool isNoteOnKind(std::string_view k) { return isOneOf(k, {"FA", "FM", "FA+", "FM+"}); }
bool isNoteOffKind(std::string_view k) { return isOneOf(k, {"nFA", "nFM", "nFA+", "nFM+"}); }
bool isSectionMarker(std::string_view k) { return isOneOf(k, {"FR", "FS", "fs"}); }

// The staff of a line; the tempo editor marks ritardando points by negating
// it (or by -12134 where it was 0, which the loader never leaves).
long staffOf(const song::Event& e) {
  const long s = std::labs(e.staff);
  return s == 12134 ? 1 : s;
}

// Parses a ";"-terminated list of numbers into out[1..]; returns the count.
int parseList(std::string_view text, long* out, int max) {
  int n = 0;
  std::size_t start = 0;
  while (n < max) {
    const std::size_t semi = text.find(';', start);
    if (semi == std::string_view::npos) break;
    out[++n] = leadingNumber(text.substr(start, semi - start));
    start = semi + 1;
  }
  return n;
}

constexpr int kPedalControllers[3] = {64, 66, 67};

int controllerOfLetter(char letter) {
  return letter == 'a' ? 64 : letter == 'b' ? 66 : letter == 'c' ? 67 : 0;
}

}  // namespace

Scheduler::Scheduler(app::Session& session) : session_(session) {
  subListLines.fill(-1);
  subListDelays.fill(-1);
  session_.platform.timer.setTickHandler([this](int extra) { tick(extra); });
  // The position display is this module's; the MIDI output (phrase markers)
  // and the loader reach it through their slots.
  session_.midi().PointAJour = [this] { PointAJour(session_); };
  session_.loadHooks.PointAJour = [](app::Session& s) { PointAJour(s); };
  session_.events.on("cmdPlay", app::ControlEvent::Click,
                     [this](app::EventArgs&) { cmdPlay_Click(session_); });
}

Scheduler::~Scheduler() { session_.platform.timer.setTickHandler(nullptr); }

// --- Small helpers ---------------------------------------------------------

bool Scheduler::ownSong() const { return session_.song.songSource != "Mid"; }
bool Scheduler::perStaff() const { return !session_.app.twoSynthRouting; }

bool Scheduler::latencyCompensation() const {
  return session_.settings.synthLatencyMs != 0 && ownSong() &&
         session_.routing.deviceFAName != session_.routing.staffDeviceName(0);
}

double Scheduler::longFont(double withScore, double without) const {
  return hooks.scoreShown && hooks.scoreShown() ? withScore : without;
}

void Scheduler::startOneShot(const std::string& timer, int ms) {
  if (hooks.startOneShot) hooks.startOneShot(timer, ms);
}

void Scheduler::advanceTempoCursor() {
  if (session_.screen.screenState == 17 && hooks.avancerCurseurRit) hooks.avancerCurseurRit();
}

void Scheduler::sendControl(long status, long data1, long data2) {
  session_.midi().EnvoyerMidi(status, data1, data2);
}

void Scheduler::sendPedalController(int controller, int value) {
  session_.midi().EnvoyerPedale(controller, value);
}

void Scheduler::clearCounters(long lateMs) {
  stepTicks = subTicks = pedalTicks = 0;
  stepCarryMs_ = subCarryMs_ = pedalCarryMs_ = lateMs;
}

void Scheduler::clearTimings() {
  stepTicks = 0;
  stepCarryMs_ = 0;
  pendingPedalDelayMs = 0;
  pressState = releaseState = 0;
  latencyDisplayMs = 0;
  latencyDisplayState = 0;
  pedalScanPos = 1;
}

void Scheduler::startSubList(long line) {
  if (lineOf(session_.song, line).subEventLines.empty()) return;
  subLine = line;
  subIndex = 1;
  subTicks = 0;
  subCarryMs_ = 0;
  subListParsed = false;
  subEntryArmed = 0;
}

// The Long label of the performance screen (lblTempo in the tempo editor)
// flashes by swapping its two colours at every call.
void Scheduler::flashLongLabel(bool& phase, unsigned first, unsigned second, double fontWithScore,
                               double fontWithout, int message) {
  auto& view = session_.view();
  phase = !phase;
  const unsigned back = phase ? first : second;
  const unsigned fore = phase ? second : first;
  if (session_.screen.screenState == 17) {
    view.setBackColor("lblTempo", back);
  } else {
    view.setBackColor("lblLong", back);
    view.setForeColor("lblLong", fore);
  }
  view.setFontSize("lblLong", longFont(fontWithScore, fontWithout));
  view.setText("lblLong", session_.messages(message));
}

void Scheduler::showLongBlink() { flashLongLabel(longBlinkOn, kBlue, kYellow, 24, 40, 222); }

void Scheduler::clearLongLabel() {
  auto& view = session_.view();
  if (session_.screen.screenState == 17) {
    view.setBackColor("lblTempo", app::kColorButtonFace);
  } else {
    view.setBackColor("lblLong", app::kColorButtonFace);
    view.setForeColor("lblLong", app::kColorButtonText);
  }
  view.setFontSize("lblLong", longFont(24, 40));
  view.setText("lblLong", "");
}

// --- Verdicts ----------------------------------------------------------------

Verdict Scheduler::lineVerdict(long line, long& status) {
  const song::Event& e = lineOf(session_.song, line);
  const std::string_view k = e.kind;
  status = 0;
  if (perStaff()) {
    const bool on = isNoteOnKind(k);
    if (!on && !isNoteOffKind(k)) return Verdict::Mauvaise;
    const long staff = staffOf(e);
    const int side = session_.routing.staffSide(staff);
    if (side != synth::kSideLeft && side != synth::kSideRight) return Verdict::Mauvaise;
    // In per-staff routing the latency of the staff is the latency in force.
    session_.settings.synthLatencyMs = session_.routing.staffLatencyMs(staff);
    if (session_.settings.synthLatencyMs != 0) return Verdict::None;  // played by the latency sub-events
    status = (on ? 143 : 127) + session_.routing.staffChannel(staff);
    return Verdict::Bonne;
  }
  const auto& mode = session_.settings.playMode;
  const int layout = session_.settings.channelLayout;
  bool on = false;
  bool off = false;
  if (mode == "Accpt" || mode == "Audio") {
    on = isOneOf(k, {"FA", "FA+"});
    off = isOneOf(k, {"nFA", "nFA+"});
  } else if (mode == "Duo") {
    if (layout == 22 || layout == 1166) {
      on = isOneOf(k, {"FM", "FA-", "FA-m", "FA"});
      off = isOneOf(k, {"nFM", "nFA", "nFA-", "nFA-m"});
    } else {
      if (!latencyCompensation()) {
        on = isOneOf(k, {"FM", "FM+"});
        off = isOneOf(k, {"nFM", "nFM+"});
      }
      if (!preRollActive) {
        on = on || isOneOf(k, {"FA", "FA+"});
        off = off || isOneOf(k, {"nFA", "nFA+"});
      }
    }
  } else {
    on = isOneOf(k, {"FM", "FM+"});
    off = isOneOf(k, {"nFM", "nFM+"});
  }
  if (!on && !off) return Verdict::Mauvaise;
  status = on ? 144 : 128;
  return Verdict::Bonne;
}

Verdict Scheduler::subEventVerdict(long line, long& status) const {
  const song::Event& e = lineOf(session_.song, line);
  const std::string_view k = e.kind;
  status = 0;
  if (perStaff()) {
    const long staff = staffOf(e);
    const int side = session_.routing.staffSide(staff);
    if (side != synth::kSideLeft && side != synth::kSideRight) return Verdict::Mauvaise;
    if (isNoteOnKind(k)) status = 143 + session_.routing.staffChannel(staff);
    else if (isNoteOffKind(k)) status = 127 + session_.routing.staffChannel(staff);
    else return Verdict::Mauvaise;
    return Verdict::Bonne;
  }
  const auto& mode = session_.settings.playMode;
  const int layout = session_.settings.channelLayout;
  const bool melodyOn = isOneOf(k, {"FM", "FM+"});
  const bool melodyOff = isOneOf(k, {"nFM", "nFM+"});
  if (mode == "Accpt" || mode == "Audio") return Verdict::Mauvaise;
  if (mode == "Duo") {
    if (layout == 22 || layout == 1166) {
      if (isOneOf(k, {"FM", "FA-m"})) status = 144;
      else if (isOneOf(k, {"nFM", "nFA-m"})) status = 128;
      else return Verdict::Mauvaise;
    } else {
      if (melodyOn) status = layout == 23 ? 145 : 144;
      else if (melodyOff) status = layout == 23 ? 129 : 128;
      else return Verdict::Mauvaise;
    }
    return Verdict::Bonne;
  }
  // The melody-only modes: channel 2 in layouts 23 and 1166, else channel 1.
  const int channel = (layout == 23 || layout == 1166) ? 1 : 0;
  if (melodyOn) status = 144 + channel;
  else if (melodyOff) status = 128 + channel;
  else return Verdict::Mauvaise;
  return Verdict::Bonne;
}

// --- The tick --------------------------------------------------------------

void Scheduler::tick(int extraPeriods) {
  // A key handler may run inside processEvents and a nested tick may come
  // with it; its periods are counted by the tick that is running.
  if (inTick_) {
    nestedPeriods_ += extraPeriods + 1;
    return;
  }
  inTick_ = true;
  session_.view().processEvents();
  if (!session_.platform.timer.enabled()) {  // stopped by a key handler meanwhile
    inTick_ = false;
    return;
  }
  const long periods = static_cast<long>(std::max(extraPeriods, 0)) + 1 + nestedPeriods_;
  nestedPeriods_ = 0;
  stepTicks += periods;
  subTicks += periods;
  pedalTicks += periods;
  tickBody();
  inTick_ = false;
}

void Scheduler::tickBody() {
  const int screen = session_.screen.screenState;
  // Latency measure of the synthesizer set-up.
  if ((screen == 222 || screen == 224) && (latencyMeasurePhase == 1 || latencyMeasurePhase == 3) &&
      elapsedMs(subTicks, subCarryMs_) >= nextDelayMs) {
    subTicks = 0;
    subCarryMs_ = 0;
    ++latencyMeasurePhase;
    if (hooks.latencyMeasureStep) hooks.latencyMeasureStep();
    return;
  }
  pedalActionsOfLineJustPlayed();
  // Latency display of a line played late by the latency compensation.
  if (session_.settings.synthLatencyMs != 0 && latencyDisplayState == 0) {
    const song::Event& just = lineOf(session_.song, session_.song.currentLine - 1);
    if (just.latencyLink >= 1) {
      latencyDisplayMs = just.latencyShiftMs;
      latencyDisplayState = 1;
    }
  }
  firePedalsDue();
  if (latencyDisplayState == 1 && elapsedMs(pedalTicks, pedalCarryMs_) >= latencyDisplayMs) {
    latencyDisplayState = 2;
    PointAJourLine(session_, session_.song.currentLine - 1);
    if (!session_.song.measuresAbsent) {
      pointBlinkOn = !pointBlinkOn;
      session_.view().setForeColor("lblPoint", pointBlinkOn ? kWhite : kBlack);
      session_.view().setBackColor("lblPoint", pointBlinkOn ? kBlue : app::kColorWindowBackground);
    }
  }
  if (subIndex == 1 && !subListParsed) parseSubList();
  if (subIndex >= 1 && subEntryArmed == 0) decideSubEntry();
  if (subIndex >= 1 && subEntryArmed == 1) sendSubEntryDue();

  if (elapsedMs(stepTicks, stepCarryMs_) < nextDelayMs || subIndex >= 1) return;

  // A new step begins. It was due nextDelayMs after the previous one; the
  // tick that runs it may be later than that, and the difference is carried
  // into the next wait.
  stepLateMs_ = std::max(0L, elapsedMs(stepTicks, stepCarryMs_) - nextDelayMs);
  stepTicks = 0;
  stepCarryMs_ = stepLateMs_;
  pressState = releaseState = 0;
  latencyDisplayState = 0;
  pedalScanPos = 1;
  runScreenPattern();
}

void Scheduler::pedalActionsOfLineJustPlayed() {
  if (pressState == 1 || releaseState == 1) return;
  auto& song = session_.song;
  const song::Event& just = lineOf(song, song.currentLine - 1);
  const std::string& action = just.pedalAction;
  if (!ownSong()) {
    // Imported songs: the pedal of the line's action, with the line's value,
    // at once. Only a line that has an action times one: a letter left from
    // an earlier line would press the pedal again with the velocity of
    // whatever line follows a release.
    if (action.empty() || controllerOfLetter(action[0]) == 0) return;
    pendingPedalLetter = action.substr(0, 1);
    if (pressState == 0) {
      pendingPedalDelayMs = 0;
      pressState = 1;
    }
    return;
  }
  if (!action.empty() && pedalScanPos >= 1) {
    // The sustain pedal first, then sostenuto, then soft.
    std::size_t found = std::string::npos;
    const std::size_t from = static_cast<std::size_t>(pedalScanPos - 1);
    for (const char letter : {'a', 'b', 'c'}) {
      found = from < action.size() ? action.find(letter, from) : std::string::npos;
      if (found != std::string::npos) break;
    }
    if (found != std::string::npos) {
      pendingPedalLetter = action.substr(found, 1);
      pendingPedalSign = found + 1 < action.size() ? action[found + 1] : 0;
      pendingPedalDelayMs = found + 2 < action.size() ? leadingNumber(std::string_view(action).substr(found + 2)) : 0;
      pedalScanPos = static_cast<long>(found) + 2;  // just after the letter (positions count from 1)
      pressState = releaseState = 0;
    } else {
      pedalScanPos = -1;
    }
  }
  if (pedalScanPos <= 0) return;
  if (pendingPedalSign == ';' && pressState == 0) {
    pressState = 1;
    song.songHasPedalMarks = true;
  } else if (pendingPedalSign == '/' && releaseState == 0) {
    releaseState = 1;
    song.songHasPedalMarks = false;
  }
}

void Scheduler::firePedalsDue() {
  auto& midi = session_.midi();
  const long elapsed = elapsedMs(pedalTicks, pedalCarryMs_);
  const char letter = pendingPedalLetter.empty() ? 0 : pendingPedalLetter[0];
  const int controller = controllerOfLetter(letter);
  auto pedalDown = [&] {
    return controller == 64 ? midi.sustainDown : controller == 66 ? midi.sostenutoDown : midi.softDown;
  };
  const bool handHeld = hooks.handPedalHeld && hooks.handPedalHeld();
  // An imported song's pedal line carries the controller value in its
  // velocity: the value is that of the line whose action is played (the
  // line after it is any event, and its velocity would press a pedal that
  // the line has just released).
  const long lineVelocity = lineOf(session_.song, session_.song.currentLine - 1).velocity;
  if (pressState == 1 && elapsed >= pendingPedalDelayMs) {
    pressState = 2;
    if (controller != 0 && !pedalDown() && (!ownSong() || !handHeld)) {
      sendPedalController(controller, ownSong() ? 127 : static_cast<int>(lineVelocity));
    }
    pendingPedalLetter.clear();
    pedalTestDown = true;
  }
  if (releaseState == 1 && elapsed >= pendingPedalDelayMs) {
    releaseState = 2;
    if (controller != 0 && pedalDown() && (!ownSong() || !handHeld)) {
      sendPedalController(controller, ownSong() ? 0 : static_cast<int>(lineVelocity));
    }
    session_.view().setBackColor("lblArriere", app::kColorWindowBackground);
    pedalTestDown = false;
  }
}

void Scheduler::parseSubList() {
  const song::Event& e = lineOf(session_.song, subLine);
  subListLines.fill(-1);
  subListDelays.fill(-1);
  long lines[kMaxSubEntries + 1];
  const int nLines = parseList(e.subEventLines, lines, kMaxSubEntries);
  const int nDelays = parseList(e.subEventDelays, subListDelays.data(), kMaxSubEntries);
  for (int i = 1; i <= nDelays; ++i) subListLines[static_cast<std::size_t>(i)] = i <= nLines ? lines[i] : -1;
  // An entry due at the same moment as the one before it is sent at once
  // after it.
  for (int i = nDelays; i >= 2; --i) {
    if (subListDelays[static_cast<std::size_t>(i)] == subListDelays[static_cast<std::size_t>(i - 1)]) {
      subListDelays[static_cast<std::size_t>(i)] = 0;
    }
  }
  if (nDelays >= 1 && subLine == session_.song.sectionStartOr0(2)) subListDelays[static_cast<std::size_t>(nDelays)] = 0;
  subListParsed = true;
  subEntryArmed = 0;
}

void Scheduler::decideSubEntry() {
  // Entries that are not sent are passed over in the same tick; only the
  // sending is limited to one entry per tick.
  while (subIndex >= 1 && subIndex <= kMaxSubEntries) {
    const long x = subListLines[static_cast<std::size_t>(subIndex)];
    if (x < 0) {
      subIndex = -1;
      return;
    }
    long status = 0;
    if (subEventVerdict(x, status) == Verdict::Bonne) {
      subEntryArmed = 1;
      subEntryStatus = status;
      subEntryTimeMs = subListDelays[static_cast<std::size_t>(subIndex)];
      return;
    }
    ++subIndex;
    if (subIndex > kMaxSubEntries || subListDelays[static_cast<std::size_t>(subIndex)] == -1) {
      subIndex = -1;
      return;
    }
  }
  subIndex = -1;
}

void Scheduler::sendSubEntryDue() {
  if (elapsedMs(subTicks, subCarryMs_) < subEntryTimeMs) return;
  auto& song = session_.song;
  auto& midi = session_.midi();
  const long x = subListLines[static_cast<std::size_t>(subIndex)];
  const song::Event& e = lineOf(song, x);
  long note = e.note + session_.settings.transposition;
  long velocity = 0;
  if (e.velocity >= 1) {
    const long index = std::clamp<long>(e.velocity + session_.settings.velocityOffset, 0, 127);
    const auto& map = ownSong() ? song.velocityMapFM : song.velocityMapFA;
    velocity = std::min<long>(map[static_cast<std::size_t>(index)], 127);
  }
  long status = subEntryStatus;
  midi.currentStaff = song::slotOfStaff(session_.song, staffOf(e));
  midi.EnvoyerMidi(status, note, velocity);
  subEntryArmed = 0;
  ++subIndex;
  if (subIndex > kMaxSubEntries || subListLines[static_cast<std::size_t>(subIndex)] < 0) subIndex = -1;
}

// --- Test patterns of other dialogs ------------------------------------------

void Scheduler::runScreenPattern() {
  if (hooks.preloadRunning && hooks.preloadRunning()) {
    preloadScaleStep();
    return;
  }
  switch (session_.screen.screenState) {
    case 212: preloadScaleStep(); break;
    case 21: latencyTestNote(); break;
    case 22: latencyTestEnd(); break;
    case 37: repeatedNoteStep(); break;
    case 39: pedalTestStep(); break;
    default: JouerEtape(); break;
  }
}

void Scheduler::preloadScaleStep() {
  static constexpr int kNotes[19] = {69, 71, 72, 74, 76, 77, 79, 81, 83, 84, 86, 88, 89, 91, 93, 95, 96, 98, 100};
  auto& midi = session_.midi();
  if (preloadScaleIndex >= 1) {
    long st = 128, n = kNotes[preloadScaleIndex - 1], v = 64;
    midi.EnvoyerMidi(st, n, v);
  }
  if (preloadScaleIndex >= 19) {
    // The scale is over: back to the performance screen.
    preloadScaleIndex = 0;
    session_.screen.screenState = 14;
    session_.platform.timer.setEnabled(false);
    auto& song = session_.song;
    for (int k = 1; k <= song.sectionCount; ++k) {
      if (song.sectionOrdinal[static_cast<std::size_t>(k)] > 0) {
        song.currentSection = k;
        break;
      }
    }
    PointAJour(session_);
    if (hooks.preloadScaleEnded) hooks.preloadScaleEnded();
    session_.view().setFocus("cmdPlay");
    return;
  }
  long st = 144, n = kNotes[preloadScaleIndex], v = 59 - preloadScaleIndex;
  midi.EnvoyerMidi(st, n, v);
  ++preloadScaleIndex;
  nextDelayMs = preloadScaleIndex == 1 ? 53 : preloadScaleIndex == 2 ? 17 : 36;
  clearCounters(stepLateMs_);
  stepLateMs_ = 0;
}

void Scheduler::latencyTestNote() {
  const bool melodyFirst = session_.settings.synthLatencyMs < 0;
  const long note = latencyTestAlternate ? (melodyFirst ? 62 : 66) : (melodyFirst ? 60 : 64);
  long status = melodyFirst ? 144 : 145;
  long n = note, v = 60;
  session_.midi().EnvoyerMidi(status, n, v);
  session_.screen.screenState = 22;
  session_.platform.timer.setPeriodMs(60);
}

void Scheduler::latencyTestEnd() {
  auto& midi = session_.midi();
  long s1 = 128, n1 = latencyTestAlternate ? 62 : 60, v1 = 63;
  long s2 = 129, n2 = latencyTestAlternate ? 66 : 64, v2 = 63;
  midi.EnvoyerMidi(s1, n1, v1);
  midi.EnvoyerMidi(s2, n2, v2);
  latencyTestAlternate = !latencyTestAlternate;
  session_.platform.timer.setEnabled(false);
  session_.screen.screenState = session_.screen.savedScreenState;
}

void Scheduler::repeatedNoteStep() {
  const int slider = session_.view().value("Slider2");
  repeatTestOn = !repeatTestOn;
  long status = repeatTestOn ? 144 : 128, note = 69, velocity = 64;
  session_.midi().EnvoyerMidi(status, note, velocity);
  session_.platform.timer.setPeriodMs(repeatTestOn ? std::max(1, 220 - slider) : std::max(1, slider));
}

void Scheduler::pedalTestStep() {
  const int slider = session_.view().value("Slider2");
  pedalTestOn = !pedalTestOn;
  sendPedalController(64, pedalTestOn ? 127 : 0);
  session_.platform.timer.setPeriodMs(pedalTestOn ? std::max(1, 5000 - slider) : std::max(1, slider));
}

// --- The step ----------------------------------------------------------------

void Scheduler::JouerEtape() {
  const long late = stepLateMs_;
  stepLateMs_ = 0;
  if (audioStartRequested) {
    if (hooks.playAudio) hooks.playAudio();
    audioStarted = true;
    audioStartRequested = false;
  }
  // Pedals that must be down at the start position go first, and the song
  // waits a little for them.
  bool pressed = false;
  for (int i = 0; i < 3; ++i) {
    if (startPedalRequest[static_cast<std::size_t>(i)] == 0) continue;
    startPedalRequest[static_cast<std::size_t>(i)] = 0;
    sendPedalController(kPedalControllers[i], 127);
    pressed = true;
  }
  if (pressed) {
    stepState = 0;
    nextDelayMs = 400;
    clearCounters(late);
    return;
  }
  nextDelayMs = 0;
  // Each turn handles one line; a turn that leaves no wait goes on with the
  // next line. The bound only guards against a table that never ends a turn.
  const long bound = 4 * session_.song.eventCount + 64;
  for (long turn = 0; turn < bound; ++turn) {
    Flow flow = runAction();
    if (flow == Flow::Return) return;
    if (flow == Flow::Common) flow = commonPart();
    if (flow == Flow::Return) return;
    if (flow == Flow::LoopNow) continue;
    if (nextDelayMs > 0) {
      if (session_.settings.playMode == "Mélodie") subIndex = -1;
      clearCounters(late);
      return;
    }
    if (subListAtSectionStart_) {
      subListAtSectionStart_ = false;
      const song::Event& e = lineOf(session_.song, subLine);
      long first[2] = {0, 0};
      parseList(e.subEventDelays, first, 1);
      nextDelayMs = first[1];
      clearCounters(late);
      return;
    }
  }
}

Scheduler::Flow Scheduler::runAction() {
  auto& song = session_.song;
  auto& midi = session_.midi();
  const long cur = song.currentLine;
  const song::Event& line = lineOf(song, cur);
  const bool tempoEditor = session_.screen.screenState == 17;
  switch (stepState) {
    case 11:  // reference tone of the transposition panel
      midi.AllNoteOff();
      if (midi.noteStatus == 144) midi.EmettreMidi();
      midi.noteStatus = midi.noteStatus == 144 ? 128 : 144;
      nextDelayMs = 1000;
      return Flow::EndStep;
    case 9: {  // note-by-note listening
      midi.AllNoteOff();
      if (midi.noteStatus == 144) midi.EmettreMidi();
      ++npnPhase;
      if (npnPhase > 2 * npnRepeats) {
        npnPhase = 1;
        long next = cur + 1;
        while (next <= song.eventCount && !isOneOf(lineOf(song, next).kind, {"FM", "FM+"})) ++next;
        song.currentLine = next;
        midi.noteStatus = 144;
        if (next > song.eventCount) {
          PourLeModule();
          session_.screen.screenState = 5;
          session_.view().setEnabled("mnuLangue", false);
          return Flow::Return;
        }
        if (hooks.fmSuivantNpn) hooks.fmSuivantNpn();
      } else {
        midi.noteStatus = midi.noteStatus == 144 ? 128 : 144;
      }
      nextDelayMs = 1000;
      return Flow::EndStep;
    }
    case 12:
      showMeasure(cur);
      stepState = 13;
      // The measure line keeps its own wait, if it has one.
      nextDelayMs += line.delayMs;
      return Flow::Common;
    case 1:
      if (perStaff()) {
        const long staff = staffOf(line);
        const int side = session_.routing.staffSide(staff);
        if ((side == synth::kSideLeft || side == synth::kSideRight) && session_.routing.staffLatencyMs(staff) == 0) {
          midi.EmettreMidi();
        }
      } else {
        midi.EmettreMidi();
      }
      nextDelayMs = line.delayMs;
      startSubList(cur);
      if (tempoEditor && line.delayMs >= 1) advanceTempoCursor();
      return Flow::Common;
    case 3: {  // a fermata skipped in one wait of its written length
      showLongBlink();
      nextDelayMs = line.delayMs;
      long l = cur;
      while (l < song.eventCount) {
        ++l;
        const song::Event& e = lineOf(song, l);
        if (e.longEndMark == 112 || e.longEndMark == 312 || l == song.eventCount) break;
        nextDelayMs += e.delayMs;
        if (tempoEditor) advanceTempoCursor();
      }
      song.currentLine = l;
      userBipedalPending = userAutoskipPending = false;
      longJustHandled = true;
      longPauseState = 1;
      stepState = 4;
      return Flow::EndStep;
    }
    case 4:
      clearLongLabel();
      longPauseState = 0;
      nextDelayMs = 0;
      return Flow::Common;
    case 5: {  // a fermata that waits for the musician
      session_.platform.timer.setEnabled(false);
      showLongWait();
      longPauseState = 2;
      long l = cur;
      while (l < song.eventCount) {
        ++l;
        const long mark = lineOf(song, l).longEndMark;
        if (tempoEditor) advanceTempoCursor();
        if (mark == 222 || mark == 322) break;
      }
      song.currentLine = l;
      userBipedalPending = userAutoskipPending = false;
      longJustHandled = true;
      return Flow::Return;
    }
    case 6: {  // a fermata in Duo play: the label blinks, the song goes on
      showLongBlink();
      // A song fermata sits on a line of its own that has not been sent yet
      // (a user fermata starts after its line was sent): send it now, so that
      // no note or note-off of the song is lost.
      if (longMarkOnLine_) {
        long status = 0;
        if (lineVerdict(cur, status) == Verdict::Bonne) {
          midi.noteStatus = status;
          midi.EmettreMidi();
        }
      }
      longMarkOnLine_ = false;
      stepState = 0;
      nextDelayMs = line.delayMs;
      userBipedalPending = userAutoskipPending = false;
      longJustHandled = false;
      return Flow::Common;
    }
    case 7:
      clearLongLabel();
      stepState = 0;
      nextDelayMs = 0;
      longJustHandled = true;
      return Flow::Common;
    case 77:
    case 78: {  // pedal of an imported song
      const long controller = line.note == 1 ? 64 : line.note == 2 ? 66 : line.note == 3 ? 67 : 0;
      if (stepState == 78 && perStaff()) midi.currentStaff = song::slotOfStaff(session_.song, staffOf(line));
      if (controller != 0 && !(controller == 67 && midi.trillSoftDown)) {
        sendControl(176, controller, line.velocity);
      }
      nextDelayMs = line.delayMs;
      stepState = 0;
      return Flow::Common;
    }
    default: {  // 0 and 13: the line sends nothing, its delay is waited
      nextDelayMs += line.delayMs;
      startSubList(cur);
      if (tempoEditor && line.delayMs >= 1 && longPauseState == 0) advanceTempoCursor();
      return Flow::Common;
    }
  }
}

Scheduler::Flow Scheduler::commonPart() {
  auto& song = session_.song;
  auto& midi = session_.midi();
  const int screen = session_.screen.screenState;
  const bool accpt = session_.settings.playMode == "Accpt" || session_.settings.playMode == "Audio";

  if (longState == 4) {  // the conductor cue's line has been reached
    clearLongLabel();
    longState = 0;
    const long delay = lineOf(song, song.currentLine).delayMs;
    nextDelayMs = delay;
    if (delay >= 1) advanceTempoCursor();
  }
  if (!(userBipedalPending || userAutoskipPending || longJustHandled)) {
    ++song.currentLine;
    const song::Event& e = lineOf(song, song.currentLine);
    if (song::isMeasureStart(e.kind)) midi.Journal(e.measureLabel);
    if (session_.settings.playMode == "Audio" && !audioStarted && song.currentLine == audioStartLine) {
      audioStartRequested = true;
    }
    if (e.flashMark >= 1) {
      timerVB6Role = "CompterDuree";
      startOneShot("TimerVB6", static_cast<int>(e.flashMark));
    }
    if (preRollActive && song.currentLine >= preRollEndLine) {
      preRollActive = false;
      preRollEndLine = 0;
    }
  }
  const long cur = song.currentLine;
  if (cur > song.eventCount) {  // the end of the song
    songEnded = true;
    if (screen == 17 && hooks.redrawTempoCursor) hooks.redrawTempoCursor();
    PourLeModule();
    paintHalf = "haut";
    song::call(session_.loadHooks.EnableMenu, session_);
    session_.view().setFocus("cmdPlay");
    return Flow::Return;
  }
  const song::Event& e = lineOf(song, cur);
  if (!ownSong()) {
    const std::string& a = e.pedalAction;
    if (a == "a;0" || a == "b;0" || a == "c;0") {
      stepState = 77;
      return Flow::EndStep;
    }
    if (a == "a/0" || a == "b/0" || a == "c/0") {
      stepState = 78;
      return Flow::EndStep;
    }
  }
  Verdict verdict = Verdict::None;
  if (song::isMeasureStart(e.kind)) {
    if (screen == 17) {
      if (hooks.curseurTempo) hooks.curseurTempo(leadingNumber(e.measureLabel));
    } else if (screen == 14 && stepState != 13) {
      if (latencyCompensation()) {
        verdict = Verdict::Mauvaise;
        stepState = 0;
      } else {
        stepState = 12;
        return Flow::EndStep;
      }
    }
  }
  if (!longJustHandled) {
    if (e.longStartMark == 111 || userBipedalPending) {
      longMarkOnLine_ = e.longStartMark == 111 && !userBipedalPending;
      stepState = accpt ? 3 : 6;
      return e.longStartMark == 111 ? Flow::EndStep : Flow::LoopNow;
    }
    if (e.longStartMark == 221 || userAutoskipPending) {
      longMarkOnLine_ = e.longStartMark == 221 && !userAutoskipPending;
      stepState = accpt ? 5 : 6;
      return e.longStartMark == 221 ? Flow::EndStep : Flow::LoopNow;
    }
    if (!accpt && (e.longEndMark == 112 || e.longEndMark == 312 || e.longEndMark == 222 || e.longEndMark == 322)) {
      stepState = 7;
      return Flow::EndStep;
    }
  } else {
    longJustHandled = false;
    nextDelayMs = 0;
  }
  long status = 0;
  verdict = lineVerdict(cur, status);
  if (verdict == Verdict::Bonne) midi.noteStatus = status;
  if (isSectionMarker(e.kind) && cur > 1) {
    verdict = Verdict::Bonne;  // sending it moves the section counter on
    if (cur == song.sectionStartOr0(2) && !e.subEventLines.empty()) {
      startSubList(cur);
      long delays[kMaxSubEntries + 1];
      const int n = parseList(e.subEventDelays, delays, kMaxSubEntries);
      nextDelayMs = n >= 1 ? delays[n] : 0;
      song.at(cur).subEventDelays = "1;";
      subListAtSectionStart_ = true;
    }
  }
  if (e.kind == "Ped" || e.kind == "Ped*") return Flow::EndStep;
  if (e.flashMark == -1) {
    // The conductor cue's line: its label is cleared after it is sent. The
    // wait of the line before it still runs, so the cued note keeps its time.
    longState = 4;
    stepState = verdict == Verdict::Bonne ? 1 : 0;
    return Flow::EndStep;
  }
  if (verdict == Verdict::Bonne) {
    stepState = 1;
  } else if (verdict == Verdict::Mauvaise || !(stepState == 3 || stepState == 5 || stepState == 6 || stepState == 7)) {
    stepState = 0;
  }
  if (e.longStartMark == 311) userBipedalPending = true;
  if (e.longStartMark == 321) userAutoskipPending = true;
  return Flow::EndStep;
}

void Scheduler::showMeasure(long line) {
  const song::Event& e = lineOf(session_.song, line);
  const song::Event& shown = lineOf(session_.song, shownMeasureLine(session_.song, line));
  auto& view = session_.view();
  view.setFontSize("lblPoint", 25);
  view.setText("lblPoint", positionText(session_, shown.phraseOfLine, shown.measureLabel));
  session_.midi().Journal(e.measureLabel);
  if (hooks.bandSwitch) {
    const bool plain = hooks.scoreUsesRunningCount && hooks.scoreUsesRunningCount();
    hooks.bandSwitch(line, plain ? e.measureLabel : scoreMeasureKey(e.measureLabel));
  }
  if (hooks.afficherChronometre) hooks.afficherChronometre();
  if (!session_.song.measuresAbsent) {
    pointBlinkOn = !pointBlinkOn;
    view.setForeColor("lblPoint", pointBlinkOn ? kWhite : kBlack);
    view.setBackColor("lblPoint", pointBlinkOn ? kBlue : app::kColorWindowBackground);
  }
}

void Scheduler::showLongWait() { flashLongLabel(longFlashOn, kWhite, kRed, 10, 14, 223); }

// --- End of the song, one-shot timers ------------------------------------------

void Scheduler::PourLeModule() {
  auto& midi = session_.midi();
  // The play timer stops here, so that the end is reached only once even
  // when nobody answers the pedal press below.
  session_.platform.timer.setEnabled(false);
  if (pedalTestDown) {
    if (midi.sustainDown) sendPedalController(64, 0);
    session_.view().setBackColor("lblArriere", app::kColorWindowBackground);
    pedalTestDown = false;
  }
  songEndPedal = true;
  // The end of the song is a press of the pedal: the key handler stops play.
  app::EventArgs key;
  key.keyCode = 750;
  if (!session_.events.raise("frmMain", app::ControlEvent::KeyUp, key)) {
    // No key handler: stop here, as the pedal press would.
    if (session_.screen.isPlaying) {
      Interrompre(session_);
      session_.screen.isPlaying = false;
    }
  }
  suiteSongEnded = true;
  auto& view = session_.view();
  view.setFontSize("lblLong", 25);
  view.setForeColor("lblLong", kBlack);
  view.setText("lblLong", session_.messages(244));
  if (session_.app.suiteMode) startOneShot("TimerVB6", 5000);
}

void Scheduler::TimerVB6() {
  if (session_.app.suiteMode && hooks.suiteNextSong) {
    session_.screen.screenState = 4;
    hooks.suiteNextSong();
    return;
  }
  if (hooks.openPendingScore && hooks.openPendingScore()) {
    session_.view().setFocus("cmdPlay");
    return;
  }
  if (hooks.runPendingHiddenScore && hooks.runPendingHiddenScore()) {
    session_.view().setFocus("cmdPlay");
    return;
  }
  if (timerVB6Role == "CompterDuree") {
    auto& view = session_.view();
    if (session_.screen.screenState == 17) {
      view.setBackColor("lblTempo", kGreen);
    } else {
      view.setBackColor("lblLong", kGreen);
      view.setForeColor("lblLong", kBlack);
      view.setFontSize("lblLong", longFont(10, 20));
      view.setText("lblLong", session_.messages(221) + "\r\n");
    }
    startOneShot("TimerVB7", static_cast<int>(session_.settings.reactionTimeMs));
  }
}

void Scheduler::TimerVB7() {
  timerVB6Role.clear();
  auto& view = session_.view();
  if (session_.screen.screenState == 17) {
    view.setBackColor("lblTempo", app::kColorButtonFace);
  } else {
    view.setBackColor("lblLong", app::kColorWindowBackground);
    view.setForeColor("lblLong", app::kColorButtonText);
    view.setFontSize("lblLong", longFont(24, 40));
  }
}

// --- Start, Long pause -------------------------------------------------------

void Scheduler::startReferenceTone() {
  nextDelayMs = 0;
  stepState = kReferenceToneStep;
  clearCounters(0);
  stepLateMs_ = 0;
  auto& timer = session_.platform.timer;
  timer.setPeriodMs(kPeriodMs);
  timer.setEnabled(true);
  JouerEtape();
}

void Scheduler::startPlay() {
  nextDelayMs = 0;
  stepState = 0;
  longState = 0;
  longPauseState = 0;
  userBipedalPending = userAutoskipPending = longJustHandled = false;
  longMarkOnLine_ = false;
  songEnded = false;
  songEndPedal = false;
  subIndex = -1;
  subListParsed = false;
  subEntryArmed = 0;
  subListAtSectionStart_ = false;
  clearTimings();
  clearCounters(0);
  stepLateMs_ = 0;
  auto& timer = session_.platform.timer;
  timer.setPeriodMs(kPeriodMs);
  timer.setEnabled(true);
  JouerEtape();
}

bool Scheduler::pressLong() {
  if (longPauseState == 1) {
    pauseAtLong();
    return true;
  }
  if (longPauseState == 2) {
    resumeFromPause();
    return true;
  }
  return false;
}

void Scheduler::pauseAtLong() {
  session_.platform.timer.setEnabled(false);
  showLongWait();
  if (session_.screen.screenState != 17) session_.view().setFontSize("lblLong", longFont(14, 40));
  longPauseState = 2;
  nextDelayMs = 0;
}

void Scheduler::resumeFromPause() {
  clearLongLabel();
  auto& midi = session_.midi();
  midi.soundingChannel1.fill(0);
  midi.soundingChannel2.fill(0);
  midi.soundingAccomp.fill(0);
  longPauseState = 0;
  nextDelayMs = 0;
  stepState = 0;
  clearCounters(0);
  stepLateMs_ = 0;
  auto& timer = session_.platform.timer;
  timer.setPeriodMs(kPeriodMs);
  timer.setEnabled(true);
  if (hooks.softPedalOnResume) hooks.softPedalOnResume();
  JouerEtape();
}

}  // namespace lyravo::playback
