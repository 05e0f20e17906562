#include "playback/Scheduler.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "state/AppSettings.h"
#include "state/ScreenState.h"
#include "base/Text.h"
#include "platform/midi/MidiStatus.h"
#include "platform/timer/HiTimer.h"
#include "playback/MidiOutput.h"
#include "playback/Position.h"
#include "song/Song.h"
#include "song/SongSettings.h"
#include "song/SongTable.h"
#include "synth/Routing.h"

namespace lyravo::playback {

namespace {

using base::leadingNumber;

using song::EventKind;
using song::PlayMode;

bool isNoteOnKind(EventKind k) { return song::isAccompOn(k) || song::isMelodyOn(k); }
bool isNoteOffKind(EventKind k) { return song::isAccompOff(k) || song::isMelodyOff(k); }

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

constexpr long kPedalControllers[3] = {midi::kSustainPedal, midi::kSostenutoPedal, midi::kSoftPedal};

// The pedal of a pedal item letter: "a" sustain, "b" sostenuto, "c" soft.
long controllerOfLetter(char letter) {
  return letter == 'a' ? midi::kSustainPedal
         : letter == 'b' ? midi::kSostenutoPedal
         : letter == 'c' ? midi::kSoftPedal
                         : 0;
}
// The pedal of a pedal line of an imported song (its note 1, 2 or 3).
long controllerOfPedalNumber(long number) {
  return number == 1 ? midi::kSustainPedal : number == 2 ? midi::kSostenutoPedal : number == 3 ? midi::kSoftPedal : 0;
}

// A line's pedal actions: a release and a press per pedal at most, with
// room to spare.
constexpr int kMaxPedalActionsPerLine = 16;
// The wait after pressing the pedals that must be down at the start.
constexpr long kStartPedalWaitMs = 400;
// Note-by-note listening and the reference tone: one second per phase.
constexpr long kListeningPhaseMs = 1000;
// The closing scale of the sample preloading: its notes, and the waits
// after the first, the second and every later note.
constexpr int kPreloadScale[19] = {69, 71, 72, 74, 76, 77, 79, 81, 83, 84, 86, 88, 89, 91, 93, 95, 96, 98, 100};
constexpr int kPreloadScaleLength = 19;
// The latency test: one note on each synthesizer, alternating between two
// pairs; the notes are held this long.
constexpr int kLatencyTestHoldMs = 60;
// The repeated-note and pedal tests: the period sums of the two phases.
constexpr int kRepeatTestCycleMs = 220;
constexpr int kRepeatTestFirstMs = 180;  // the first strike is shorter than the others
constexpr long kRepeatTestNote = 69;     // A4
constexpr long kRepeatTestVelocity = 64;
}  // namespace

Scheduler::Scheduler(SchedulerParts parts)
    : song_(parts.song),
      settings_(parts.settings),
      app_(parts.app),
      routing_(parts.routing),
      screen_(parts.screen),
      midi_(parts.midi),
      timer_(parts.timer),
      display_(parts.display) {
  subListLines_.fill(-1);
  subListDelays_.fill(-1);
  timer_.setTickHandler([this](int extra) { tick(extra); });
  timer_.setWakeHandler([this] { wake(); });
}

Scheduler::~Scheduler() {
  timer_.setTickHandler(nullptr);
  timer_.setWakeHandler(nullptr);
}

// --- Small helpers ---------------------------------------------------------

bool Scheduler::ownSong() const { return !song_.imported(); }
bool Scheduler::inTempoEditor() const { return screen_.screenState == state::screen::kTempoEditor; }
bool Scheduler::accompanimentOnly() const { return song::accompanimentOnly(settings_.playMode.code()); }

void Scheduler::setStep(Step step) {
  step_ = step;
  midi_.setReferenceTone(step == Step::ReferenceTone);
}
bool Scheduler::perStaff() const { return !app_.twoSynthRouting; }

bool Scheduler::latencyCompensation() const {
  return settings_.synthLatencyMs != 0 && ownSong() &&
         routing_.deviceFAName != routing_.staffDeviceName(0);
}

void Scheduler::startOneShot(WindowTimer timer, int ms) {
  if (hooks.startOneShot) hooks.startOneShot(timer, ms);
}

void Scheduler::advanceTempoCursor() {
  if (inTempoEditor() && hooks.avancerCurseurRit) hooks.avancerCurseurRit();
}

void Scheduler::sendPedalController(long controller, long value) {
  midi_.EnvoyerPedale(controller, value);
}

void Scheduler::clearCounters(long lateMs) {
  stepTicks_ = subTicks_ = pedalTicks_ = 0;
  // Cleared in a wake-up between ticks, a counter has already run that far
  // when the next tick adds its whole period.
  stepCarryMs_ = subCarryMs_ = pedalCarryMs_ = lateMs - wakeOffsetMs_;
}

void Scheduler::clearTimings() {
  stepTicks_ = 0;
  stepCarryMs_ = 0;
  pendingPedalDelayMs_ = 0;
  pressState_ = releaseState_ = Timed::Idle;
  latencyDisplayMs_ = 0;
  latencyDisplayState_ = Timed::Idle;
  pedalScanPos_ = 1;
}

void Scheduler::forgetPendingPedal() {
  pendingPedalLetter_.clear();
  pendingPedalSign_ = 0;
  pendingPedalDelayMs_ = 0;
  pressState_ = releaseState_ = Timed::Idle;
  pedalScanPos_ = -1;  // nothing left of the line just played
}

void Scheduler::startSubList(long line) {
  if (lineOf(song_, line).extras().subEventLines.empty()) return;
  subLine_ = line;
  subIndex_ = 1;
  subTicks_ = 0;
  subCarryMs_ = 0;
  subListParsed_ = false;
  subEntryArmed_ = false;
}

// The Long label flashes: its phase swaps at every call.
void Scheduler::showLongBlink() {
  longBlinkOn_ = !longBlinkOn_;
  midi_.showAfterNotes([this, on = longBlinkOn_] { display_.longSkipShown(on); });
}

void Scheduler::showLongWait() {
  longFlashOn_ = !longFlashOn_;
  midi_.showAfterNotes([this, on = longFlashOn_] { display_.longWaitShown(on); });
}

void Scheduler::clearLong() {
  midi_.showAfterNotes([this] { display_.longCleared(); });
}

void Scheduler::blinkPosition() {
  if (song_.measuresAbsent) return;
  pointBlinkOn_ = !pointBlinkOn_;
  display_.positionBlink(pointBlinkOn_);
}

void Scheduler::startTimer(int periodMs) {
  timer_.setPeriodMs(periodMs);
  timer_.setEnabled(true);
}

// --- Verdicts ----------------------------------------------------------------

Verdict Scheduler::lineVerdict(long line, long& status) {
  const song::Event& e = lineOf(song_, line);
  const EventKind k = e.kind.code();
  status = 0;
  if (song::isChannelMessage(k)) {
    // An imported file's controllers, programs and bends leave at their
    // times in every play mode, to the device of their part.
    if (e.channel < 1) return Verdict::Mauvaise;
    if (perStaff()) {
      const int side = routing_.staffSide(staffOf(e));
      if (side != synth::kSideLeft && side != synth::kSideRight) return Verdict::Mauvaise;
    }
    return Verdict::Bonne;
  }
  if (perStaff()) {
    const bool on = isNoteOnKind(k);
    if (!on && !isNoteOffKind(k)) return Verdict::Mauvaise;
    const long staff = staffOf(e);
    const int side = routing_.staffSide(staff);
    if (side != synth::kSideLeft && side != synth::kSideRight) return Verdict::Mauvaise;
    // In per-staff routing the latency of the staff is the latency in force.
    settings_.synthLatencyMs = routing_.staffLatencyMs(staff);
    if (settings_.synthLatencyMs != 0) return Verdict::None;  // played by the latency sub-events
    const long channel = routing_.staffChannel(staff) - 1;
    status = on ? midi::noteOn(channel) : midi::noteOff(channel);
    return Verdict::Bonne;
  }
  const PlayMode mode = settings_.playMode.code();
  const song::ChannelLayout layout = settings_.channelLayout;
  bool on = false;
  bool off = false;
  if (song::accompanimentOnly(mode)) {
    on = song::isAccompOn(k);
    off = song::isAccompOff(k);
  } else if (mode == PlayMode::Duo) {
    if (song::oneChannel(layout)) {
      // One channel: the melody, the accompaniment and the accompaniment
      // that goes with the melody; not the second voices.
      on = k == EventKind::MelodyOn || k == EventKind::AccompWithMelodyOn || k == EventKind::AccompAsMelodyOn ||
           k == EventKind::AccompOn;
      off = k == EventKind::MelodyOff || k == EventKind::AccompOff || k == EventKind::AccompWithMelodyOff ||
            k == EventKind::AccompAsMelodyOff;
    } else {
      if (!latencyCompensation()) {
        on = song::isMelodyOn(k);
        off = song::isMelodyOff(k);
      }
      if (!preRollActive_) {
        on = on || song::isAccompOn(k);
        off = off || song::isAccompOff(k);
      }
    }
  } else {
    on = song::isMelodyOn(k);
    off = song::isMelodyOff(k);
  }
  if (!on && !off) return Verdict::Mauvaise;
  status = on ? midi::kNoteOn : midi::kNoteOff;
  return Verdict::Bonne;
}

Verdict Scheduler::subEventVerdict(long line, long& status) const {
  const song::Event& e = lineOf(song_, line);
  const EventKind k = e.kind.code();
  status = 0;
  if (perStaff()) {
    const long staff = staffOf(e);
    const int side = routing_.staffSide(staff);
    if (side != synth::kSideLeft && side != synth::kSideRight) return Verdict::Mauvaise;
    const long channel = routing_.staffChannel(staff) - 1;
    if (isNoteOnKind(k)) status = midi::noteOn(channel);
    else if (isNoteOffKind(k)) status = midi::noteOff(channel);
    else return Verdict::Mauvaise;
    return Verdict::Bonne;
  }
  const PlayMode mode = settings_.playMode.code();
  const song::ChannelLayout layout = settings_.channelLayout;
  const bool melodyOn = song::isMelodyOn(k);
  const bool melodyOff = song::isMelodyOff(k);
  if (song::accompanimentOnly(mode)) return Verdict::Mauvaise;
  if (mode == PlayMode::Duo) {
    if (song::oneChannel(layout)) {
      if (k == EventKind::MelodyOn || k == EventKind::AccompAsMelodyOn) status = midi::kNoteOn;
      else if (k == EventKind::MelodyOff || k == EventKind::AccompAsMelodyOff) status = midi::kNoteOff;
      else return Verdict::Mauvaise;
    } else {
      const long channel = layout == song::ChannelLayout::Accpt1 ? 1 : 0;
      if (melodyOn) status = midi::noteOn(channel);
      else if (melodyOff) status = midi::noteOff(channel);
      else return Verdict::Mauvaise;
    }
    return Verdict::Bonne;
  }
  // The melody-only modes: channel 2 in layouts 23 and 1166, else channel 1.
  const long channel = (layout == song::ChannelLayout::Accpt1 || layout == song::ChannelLayout::AllOn2) ? 1 : 0;
  if (melodyOn) status = midi::noteOn(channel);
  else if (melodyOff) status = midi::noteOff(channel);
  else return Verdict::Mauvaise;
  return Verdict::Bonne;
}

// --- The tick --------------------------------------------------------------

void Scheduler::tick(int extraPeriods) {
  if (hooks.followTick && hooks.followTick()) return;
  // A key handler may run inside processEvents and a nested tick may come
  // with it; its periods are counted by the tick that is running.
  if (inTick_) {
    nestedPeriods_ += extraPeriods + 1;
    return;
  }
  inTick_ = true;
  display_.processEvents();
  if (!timer_.enabled()) {  // stopped by a key handler meanwhile
    inTick_ = false;
    return;
  }
  const long periods = static_cast<long>(std::max(extraPeriods, 0)) + 1 + nestedPeriods_;
  nestedPeriods_ = 0;
  stepTicks_ += periods;
  subTicks_ += periods;
  pedalTicks_ += periods;
  wakeOffsetMs_ = 0;
  tickBody();
  wakeForNextDeadline();
  inTick_ = false;
}

void Scheduler::wake() {
  if (hooks.followTick && hooks.followTick()) return;
  // Inside a tick (a key handler's nested events) the tick that runs meets
  // the deadline itself; a timer stopped meanwhile has nothing due.
  if (inTick_ || !timer_.enabled()) return;
  inTick_ = true;
  // No events are processed here: the notes due now go out first, the
  // window catches up at the next tick.
  wakeOffsetMs_ = wakeAskedMs_;
  tickBody();
  wakeForNextDeadline();
  wakeOffsetMs_ = 0;
  inTick_ = false;
}

void Scheduler::wakeForNextDeadline() {
  // The test patterns of other dialogs run on periods of their own and step
  // at every tick.
  if (!timer_.enabled() || timer_.periodMs() != kPeriodMs) return;
  // Offsets past the last tick at which each waiting deadline falls; the
  // counters hold the time up to the last tick, plus their carries.
  long due = kPeriodMs;
  auto consider = [&](long waitMs, long ticks, long carry) {
    const long offset = waitMs - (ticks * kPeriodMs + carry);
    if (offset > wakeOffsetMs_ && offset < due) due = offset;
  };
  if (subIndex_ < 1) consider(nextDelayMs_, stepTicks_, stepCarryMs_);
  if (subIndex_ >= 1 && subEntryArmed_) consider(subEntryTimeMs_, subTicks_, subCarryMs_);
  if (pressState_ == Timed::Waiting || releaseState_ == Timed::Waiting) {
    consider(pendingPedalDelayMs_, pedalTicks_, pedalCarryMs_);
  }
  if (due >= kPeriodMs) return;
  wakeAskedMs_ = due;
  timer_.wakeAfterLastTick(static_cast<int>(due));
}

void Scheduler::tickBody() {
  const int screen = screen_.screenState;
  // Latency measure of the synthesizer set-up.
  if ((screen == state::screen::kLatencyPhase1 || screen == state::screen::kLatencyPhase2) &&
      (latencyMeasurePhase_ == 1 || latencyMeasurePhase_ == 3) &&
      elapsedMs(subTicks_, subCarryMs_) >= nextDelayMs_) {
    subTicks_ = 0;
    subCarryMs_ = 0;
    ++latencyMeasurePhase_;
    if (hooks.latencyMeasureStep) hooks.latencyMeasureStep();
    return;
  }
  // Latency display of a line played late by the latency compensation.
  if (settings_.synthLatencyMs != 0 && latencyDisplayState_ == Timed::Idle) {
    const song::Event& just = lineOf(song_, song_.currentLine - 1);
    if (just.extras().latencyLink >= 1) {
      latencyDisplayMs_ = just.extras().latencyShiftMs;
      latencyDisplayState_ = Timed::Waiting;
    }
  }
  runPedalActionsDue();
  if (latencyDisplayState_ == Timed::Waiting && elapsedMs(pedalTicks_, pedalCarryMs_) >= latencyDisplayMs_) {
    latencyDisplayState_ = Timed::Done;
    display_.positionRefreshedAt(song_.currentLine - 1);
    blinkPosition();
  }
  sendSubEntriesDue();

  if (elapsedMs(stepTicks_, stepCarryMs_) < nextDelayMs_ || subIndex_ >= 1) return;

  // A new step begins. It was due nextDelayMs_ after the previous one; the
  // tick that runs it may be later than that, and the difference is carried
  // into the next wait.
  stepLateMs_ = std::max(0L, elapsedMs(stepTicks_, stepCarryMs_) - nextDelayMs_);
  stepTicks_ = 0;
  stepCarryMs_ = stepLateMs_ - wakeOffsetMs_;
  pressState_ = releaseState_ = Timed::Idle;
  latencyDisplayState_ = Timed::Idle;
  pedalScanPos_ = 1;
  runScreenPattern();
}

void Scheduler::pedalActionsOfLineJustPlayed() {
  // The descent test works the pedal on its own: the song's actions wait.
  if (screen_.screenState == state::screen::kPedalDescent) return;
  if (pressState_ == Timed::Waiting || releaseState_ == Timed::Waiting) return;
  auto& song = song_;
  const song::Event& just = lineOf(song, song.currentLine - 1);
  const std::string& action = just.extras().pedalAction;
  if (!ownSong()) {
    // Imported songs: the pedal of the line's action, with the line's value,
    // at once. Only a line that has an action times one: a letter left from
    // an earlier line would press the pedal again with the velocity of
    // whatever line follows a release.
    if (action.empty() || controllerOfLetter(action[0]) == 0) return;
    pendingPedalLetter_ = action.substr(0, 1);
    if (pressState_ == Timed::Idle) {
      pendingPedalDelayMs_ = 0;
      pressState_ = Timed::Waiting;
    }
    return;
  }
  if (!action.empty() && pedalScanPos_ >= 1) {
    // The sustain pedal first, then sostenuto, then soft.
    std::size_t found = std::string::npos;
    const std::size_t from = static_cast<std::size_t>(pedalScanPos_ - 1);
    for (const char letter : {'a', 'b', 'c'}) {
      found = from < action.size() ? action.find(letter, from) : std::string::npos;
      if (found != std::string::npos) break;
    }
    if (found != std::string::npos) {
      pendingPedalLetter_ = action.substr(found, 1);
      pendingPedalSign_ = found + 1 < action.size() ? action[found + 1] : 0;
      pendingPedalDelayMs_ = found + 2 < action.size() ? leadingNumber(std::string_view(action).substr(found + 2)) : 0;
      pedalScanPos_ = static_cast<long>(found) + 2;  // just after the letter (positions count from 1)
      pressState_ = releaseState_ = Timed::Idle;
    } else {
      pedalScanPos_ = -1;
    }
  }
  if (pedalScanPos_ <= 0) return;
  if (pendingPedalSign_ == ';' && pressState_ == Timed::Idle) {
    pressState_ = Timed::Waiting;
    song.songHasPedalMarks = true;
  } else if (pendingPedalSign_ == '/' && releaseState_ == Timed::Idle) {
    releaseState_ = Timed::Waiting;
    song.songHasPedalMarks = false;
  }
}

void Scheduler::runPedalActionsDue() {
  // Each turn takes the next action of the line; a line holds a few.
  for (int turn = 0; turn < kMaxPedalActionsPerLine; ++turn) {
    pedalActionsOfLineJustPlayed();
    if (!firePedalsDue()) return;
  }
}

bool Scheduler::firePedalsDue() {
  bool fired = false;
  auto& out = midi_;
  const long elapsed = elapsedMs(pedalTicks_, pedalCarryMs_);
  const char letter = pendingPedalLetter_.empty() ? 0 : pendingPedalLetter_[0];
  const long controller = controllerOfLetter(letter);
  auto pedalDown = [&] { return out.pedalDown(controller); };
  const bool handHeld = hooks.handPedalHeld && hooks.handPedalHeld();
  // An imported song's pedal line carries the controller value in its
  // velocity: the value is that of the line whose action is played (the
  // line after it is any event, and its velocity would press a pedal that
  // the line has just released).
  const long lineVelocity = lineOf(song_, song_.currentLine - 1).velocity;
  if (pressState_ == Timed::Waiting && elapsed >= pendingPedalDelayMs_) {
    pressState_ = Timed::Done;
    fired = true;
    if (controller != 0 && !pedalDown() && (!ownSong() || !handHeld)) {
      sendPedalController(controller, ownSong() ? midi::kPedalDown : lineVelocity);
    }
    pendingPedalLetter_.clear();
    pedalTestDown_ = true;
  }
  if (releaseState_ == Timed::Waiting && elapsed >= pendingPedalDelayMs_) {
    releaseState_ = Timed::Done;
    fired = true;
    if (controller != 0 && pedalDown() && (!ownSong() || !handHeld)) {
      sendPedalController(controller, ownSong() ? midi::kPedalUp : lineVelocity);
    }
    display_.sustainIndicatorOff();
    pedalTestDown_ = false;
  }
  return fired;
}

void Scheduler::parseSubList() {
  const song::Event& e = lineOf(song_, subLine_);
  subListLines_.fill(-1);
  subListDelays_.fill(-1);
  long lines[kMaxSubEntries + 1];
  const int nLines = parseList(e.extras().subEventLines, lines, kMaxSubEntries);
  const int nDelays = parseList(e.extras().subEventDelays, subListDelays_.data(), kMaxSubEntries);
  for (int i = 1; i <= nDelays; ++i) subListLines_[static_cast<std::size_t>(i)] = i <= nLines ? lines[i] : -1;
  // An entry due at the same moment as the one before it is sent at once
  // after it.
  for (int i = nDelays; i >= 2; --i) {
    if (subListDelays_[static_cast<std::size_t>(i)] == subListDelays_[static_cast<std::size_t>(i - 1)]) {
      subListDelays_[static_cast<std::size_t>(i)] = 0;
    }
  }
  if (nDelays >= 1 && subLine_ == song_.sectionStartOr0(2)) subListDelays_[static_cast<std::size_t>(nDelays)] = 0;
  subListParsed_ = true;
  subEntryArmed_ = false;
}

void Scheduler::decideSubEntry() {
  // Entries that are not sent are passed over at once, up to the next one
  // that is: it is armed with its time.
  while (subIndex_ >= 1 && subIndex_ <= kMaxSubEntries) {
    const long x = subListLines_[static_cast<std::size_t>(subIndex_)];
    if (x < 0) {
      subIndex_ = -1;
      return;
    }
    long status = 0;
    if (subEventVerdict(x, status) == Verdict::Bonne) {
      subEntryArmed_ = true;
      subEntryStatus_ = status;
      subEntryTimeMs_ = subListDelays_[static_cast<std::size_t>(subIndex_)];
      return;
    }
    ++subIndex_;
    if (subIndex_ > kMaxSubEntries || subListDelays_[static_cast<std::size_t>(subIndex_)] == -1) {
      subIndex_ = -1;
      return;
    }
  }
  subIndex_ = -1;
}

void Scheduler::sendSubEntriesDue() {
  if (subIndex_ == 1 && !subListParsed_) parseSubList();
  // Every entry due by now leaves now, in the order of the list: entries
  // due together (a chord shifted by the latency) leave together, and the
  // next one is armed at once so that a wake-up can be asked for it.
  while (subIndex_ >= 1) {
    if (!subEntryArmed_) decideSubEntry();
    if (subIndex_ < 1 || !subEntryArmed_) return;
    if (elapsedMs(subTicks_, subCarryMs_) < subEntryTimeMs_) return;
    sendSubEntry();
  }
}

void Scheduler::sendSubEntry() {
  auto& song = song_;
  auto& out = midi_;
  const long x = subListLines_[static_cast<std::size_t>(subIndex_)];
  const song::Event& e = lineOf(song, x);
  long note = e.note + settings_.transposition;
  long velocity = 0;
  if (e.velocity >= 1) {
    const long index = std::clamp<long>(e.velocity + settings_.velocityOffset, 0, 127);
    const auto& map = ownSong() ? song.velocityMapFM : song.velocityMapFA;
    velocity = std::min<long>(map[static_cast<std::size_t>(index)], 127);
  }
  out.sendToStaff(song::slotOfStaff(song_, staffOf(e)), subEntryStatus_, note, velocity);
  subEntryArmed_ = false;
  ++subIndex_;
  if (subIndex_ > kMaxSubEntries || subListLines_[static_cast<std::size_t>(subIndex_)] < 0) subIndex_ = -1;
}

// --- Test patterns of other dialogs ------------------------------------------

void Scheduler::runScreenPattern() {
  if (hooks.preloadRunning && hooks.preloadRunning()) {
    if (!hooks.preloadStep) {
      preloadScaleStep();
      return;
    }
    nextDelayMs_ = hooks.preloadStep();
    clearCounters(stepLateMs_);
    stepLateMs_ = 0;
    return;
  }
  switch (screen_.screenState) {
    // The latency measure is timed by its own phases, not by steps.
    case state::screen::kLatencyPhase1:
    case state::screen::kLatencyPhase2:
      if (latencyMeasurePhase_ != 0) break;
      JouerEtape();
      break;
    case state::screen::kPreloadScale: preloadScaleStep(); break;
    case state::screen::kLatencyNote: latencyTestNote(); break;
    case state::screen::kLatencyNoteOff: latencyTestEnd(); break;
    case state::screen::kRepeatTest: repeatedNoteStep(); break;
    case state::screen::kPedalDescent: pedalTestStep(); break;
    default: JouerEtape(); break;
  }
}

void Scheduler::preloadScaleStep() {
  auto& out = midi_;
  if (preloadScaleIndex_ >= 1) out.releaseNote(0, kPreloadScale[preloadScaleIndex_ - 1], 64);
  if (preloadScaleIndex_ >= kPreloadScaleLength) {
    // The scale is over: back to the performance screen.
    preloadScaleIndex_ = 0;
    screen_.screenState = state::screen::kPerformance;
    timer_.setEnabled(false);
    song_.currentSection = firstPhraseSection(song_);
    display_.positionRefreshed();
    if (hooks.preloadScaleEnded) hooks.preloadScaleEnded();
    display_.focusOnPlay();
    return;
  }
  out.playNote(0, kPreloadScale[preloadScaleIndex_], 59 - preloadScaleIndex_);
  ++preloadScaleIndex_;
  nextDelayMs_ = preloadScaleIndex_ == 1 ? 53 : preloadScaleIndex_ == 2 ? 17 : 36;
  clearCounters(stepLateMs_);
  stepLateMs_ = 0;
}

void Scheduler::latencyTestNote() {
  const bool melodyFirst = settings_.synthLatencyMs < 0;
  const long note = latencyTestAlternate_ ? (melodyFirst ? 62 : 66) : (melodyFirst ? 60 : 64);
  midi_.playNote(melodyFirst ? 0 : 1, note, 60);
  screen_.screenState = state::screen::kLatencyNoteOff;
  timer_.setPeriodMs(kLatencyTestHoldMs);
}

void Scheduler::latencyTestEnd() {
  auto& out = midi_;
  out.releaseNote(0, latencyTestAlternate_ ? 62 : 60, 63);
  out.releaseNote(1, latencyTestAlternate_ ? 66 : 64, 63);
  latencyTestAlternate_ = !latencyTestAlternate_;
  timer_.setEnabled(false);
  screen_.screenState = screen_.savedScreenState;
}

void Scheduler::repeatedNoteStep() {
  const int slider = display_.testSlider();
  repeatTestOn_ = !repeatTestOn_;
  if (repeatTestOn_) {
    midi_.playNote(0, kRepeatTestNote, kRepeatTestVelocity);
  } else {
    midi_.releaseNote(0, kRepeatTestNote, kRepeatTestVelocity);
  }
  timer_.setPeriodMs(repeatTestOn_ ? std::max(1, kRepeatTestCycleMs - slider) : std::max(1, slider));
}

void Scheduler::startRepeatTest(int silenceMs) {
  midi_.playNote(0, kRepeatTestNote, kRepeatTestVelocity);
  // Every tick is the next phase: no wait of a song line is counted, and no
  // pedal action of the line before the cursor is fired.
  nextDelayMs_ = 0;
  stepTicks_ = 0;
  stepCarryMs_ = 0;
  subIndex_ = -1;
  pedalScanPos_ = -1;
  repeatTestOn_ = true;
  startTimer(std::max(1, kRepeatTestFirstMs - silenceMs));
}

void Scheduler::stopRepeatTest() {
  timer_.setPeriodMs(kPeriodMs);
  timer_.setEnabled(false);
  repeatTestOn_ = false;
  midi_.releaseNote(0, kRepeatTestNote, kRepeatTestVelocity);
}

void Scheduler::pedalTestStep() {
  // The phase follows the pedal as last sent: a pedal that is down comes up
  // for the slider's time, one that is up goes down for the rest of the
  // cycle (at least one period each).
  const int slider = display_.testSlider();
  const bool press = !midi_.pedalDown(midi::kSustainPedal);
  sendPedalController(midi::kSustainPedal, press ? midi::kPedalDown : midi::kPedalUp);
  if (!press) display_.sustainIndicatorOff();
  timer_.setPeriodMs(press ? std::max(1, kPedalTestCycleMs - slider) : std::max(1, slider));
}

void Scheduler::startTestCycle() {
  nextDelayMs_ = 0;
  clearTimings();
  clearCounters(0);
}

// --- The step ----------------------------------------------------------------

void Scheduler::startRequestedAudio() {
  if (!audioStartRequested_) return;
  if (hooks.playAudio) hooks.playAudio();
  audioStarted_ = true;
  audioStartRequested_ = false;
}

void Scheduler::JouerEtape() {
  if (stepRunning_) {  // a step asked for from inside a step
    playStep();
    return;
  }
  stepRunning_ = true;
  midi_.holdDisplays();
  playStep();
  // Entries of a list the step started that are due with it (the notes of
  // a chord shifted by no latency at all) leave with the step's own notes,
  // and so do the pedal actions of the line due with it.
  sendSubEntriesDue();
  runPedalActionsDue();
  // A step run by the start or a resume may leave a wait shorter than one
  // period; inside a tick or a wake-up this is asked again at their end.
  if (!inTick_) wakeForNextDeadline();
  showHeldDisplays();
  stepRunning_ = false;
}

void Scheduler::showHeldDisplays() {
  // The notes are out: the displays of the step follow, in their order.
  midi_.showHeldDisplays();
}

void Scheduler::playStep() {
  const long late = stepLateMs_;
  stepLateMs_ = 0;
  startRequestedAudio();
  // Pedals that must be down at the start position go first, and the song
  // waits a little for them.
  bool pressed = false;
  for (int i = 0; i < 3; ++i) {
    if (startPedalRequest_[static_cast<std::size_t>(i)] == 0) continue;
    startPedalRequest_[static_cast<std::size_t>(i)] = 0;
    sendPedalController(kPedalControllers[i], midi::kPedalDown);
    pressed = true;
  }
  if (pressed) {
    setStep(Step::Silent);
    nextDelayMs_ = kStartPedalWaitMs;
    clearCounters(late);
    return;
  }
  nextDelayMs_ = 0;
  // Each turn handles one line; a turn that leaves no wait goes on with the
  // next line. The bound only guards against a table that never ends a turn.
  const long bound = 4 * song_.eventCount + 64;
  for (long turn = 0; turn < bound; ++turn) {
    // The recording starts with the line that asked for it, also when that
    // line follows others of the same moment (a chord before the melody).
    startRequestedAudio();
    Flow flow = runAction();
    if (flow == Flow::Return) return;
    if (flow == Flow::Common) flow = commonPart();
    if (flow == Flow::Return) return;
    if (flow == Flow::LoopNow) continue;
    if (nextDelayMs_ > 0) {
      if (settings_.playMode.code() == PlayMode::Melody) subIndex_ = -1;
      clearCounters(late);
      return;
    }
    if (subListAtSectionStart_) {
      subListAtSectionStart_ = false;
      const song::Event& e = lineOf(song_, subLine_);
      long first[2] = {0, 0};
      parseList(e.extras().subEventDelays, first, 1);
      nextDelayMs_ = first[1];
      clearCounters(late);
      return;
    }
  }
}

Scheduler::Flow Scheduler::runAction() {
  auto& song = song_;
  auto& out = midi_;
  const long cur = song.currentLine;
  const song::Event& line = lineOf(song, cur);
  const bool tempoEditor = inTempoEditor();
  switch (step_) {
    case Step::ReferenceTone:
      out.AllNoteOff();
      if (noteStatus_ == midi::kNoteOn) out.EmettreMidi(noteStatus_);
      noteStatus_ = noteStatus_ == midi::kNoteOn ? midi::kNoteOff : midi::kNoteOn;
      nextDelayMs_ = kListeningPhaseMs;
      return Flow::EndStep;
    case Step::Listening: {
      out.AllNoteOff();
      if (noteStatus_ == midi::kNoteOn) out.EmettreMidi(noteStatus_);
      ++npnPhase_;
      if (npnPhase_ > 2 * npnRepeats_) {
        npnPhase_ = 1;
        long next = cur + 1;
        while (next <= song.eventCount && !song::isMelodyOn(lineOf(song, next).kind.code())) ++next;
        song.currentLine = next;
        noteStatus_ = midi::kNoteOn;
        if (next > song.eventCount) {
          PourLeModule();
          screen_.screenState = state::screen::kNoteList;
          display_.languageMenuDisabled();
          return Flow::Return;
        }
        if (hooks.fmSuivantNpn) hooks.fmSuivantNpn();
      } else {
        noteStatus_ = noteStatus_ == midi::kNoteOn ? midi::kNoteOff : midi::kNoteOn;
      }
      nextDelayMs_ = kListeningPhaseMs;
      return Flow::EndStep;
    }
    case Step::MeasureStart:
      showMeasure(cur);
      setStep(Step::MeasureShown);
      // The measure line keeps its own wait, if it has one.
      nextDelayMs_ += line.delayMs;
      return Flow::Common;
    case Step::Send:
      if (perStaff()) {
        const long staff = staffOf(line);
        const int side = routing_.staffSide(staff);
        if ((side == synth::kSideLeft || side == synth::kSideRight) && routing_.staffLatencyMs(staff) == 0) {
          out.EmettreMidi(noteStatus_);
        }
      } else {
        out.EmettreMidi(noteStatus_);
      }
      nextDelayMs_ = line.delayMs;
      startSubList(cur);
      if (tempoEditor && line.delayMs >= 1) advanceTempoCursor();
      // The words follow the notes: a syllable reached with them is marked.
      if (hooks.lyricsShown) hooks.lyricsShown();
      return Flow::Common;
    case Step::LongSkip: {
      showLongBlink();
      nextDelayMs_ = line.delayMs;
      long l = cur;
      while (l < song.eventCount) {
        ++l;
        const song::Event& e = lineOf(song, l);
        if (song::longmark::isBipedalEnd(e.longEndMark) || l == song.eventCount) break;
        nextDelayMs_ += e.delayMs;
        if (tempoEditor) advanceTempoCursor();
      }
      song.currentLine = l;
      userBipedalPending_ = userAutoskipPending_ = false;
      longJustHandled_ = true;
      longPause_ = LongPause::Timed;
      setStep(Step::LongSkipEnd);
      return Flow::EndStep;
    }
    case Step::LongSkipEnd:
      clearLong();
      longPause_ = LongPause::None;
      nextDelayMs_ = 0;
      return Flow::Common;
    case Step::LongWait: {
      timer_.setEnabled(false);
      showLongWait();
      longPause_ = LongPause::Waiting;
      long l = cur;
      while (l < song.eventCount) {
        ++l;
        const long mark = lineOf(song, l).longEndMark;
        if (tempoEditor) advanceTempoCursor();
        if (song::longmark::isAutoskipEnd(mark)) break;
      }
      song.currentLine = l;
      userBipedalPending_ = userAutoskipPending_ = false;
      longJustHandled_ = true;
      return Flow::Return;
    }
    case Step::LongInDuo: {
      showLongBlink();
      // A song fermata sits on a line of its own that has not been sent yet
      // (a user fermata starts after its line was sent): send it now, so that
      // no note or note-off of the song is lost.
      if (longMarkOnLine_) {
        long status = 0;
        if (lineVerdict(cur, status) == Verdict::Bonne) {
          noteStatus_ = status;
          out.EmettreMidi(noteStatus_);
        }
      }
      longMarkOnLine_ = false;
      setStep(Step::Silent);
      nextDelayMs_ = line.delayMs;
      userBipedalPending_ = userAutoskipPending_ = false;
      longJustHandled_ = false;
      return Flow::Common;
    }
    case Step::LongEndInDuo:
      clearLong();
      setStep(Step::Silent);
      nextDelayMs_ = 0;
      longJustHandled_ = true;
      return Flow::Common;
    case Step::ImportedPedalPress:
    case Step::ImportedPedalRelease: {
      const long controller = controllerOfPedalNumber(line.note);
      // A release goes to the device of its staff, a press to that of the
      // staff last played.
      if (step_ == Step::ImportedPedalRelease && perStaff()) {
        out.filePedalToStaff(song::slotOfStaff(song_, staffOf(line)), controller, line.velocity);
      } else {
        out.filePedal(controller, line.velocity);
      }
      nextDelayMs_ = line.delayMs;
      setStep(Step::Silent);
      return Flow::Common;
    }
    case Step::Silent:
    case Step::MeasureShown:
      break;
  }
  // A syllable of the words is marked at its own time: here, once the wait
  // before its line has run, not when the line before it chose its step.
  if (line.kind.code() == EventKind::Lyric && hooks.lyricsShown) hooks.lyricsShown();
  // The line sends nothing, its delay is waited.
  nextDelayMs_ += line.delayMs;
  startSubList(cur);
  if (tempoEditor && line.delayMs >= 1 && longPause_ == LongPause::None) advanceTempoCursor();
  return Flow::Common;
}

Scheduler::Flow Scheduler::commonPart() {
  auto& song = song_;
  auto& out = midi_;
  const int screen = screen_.screenState;
  const bool accpt = accompanimentOnly();

  if (cueLinePending_) {  // the conductor cue's line has been reached
    clearLong();
    cueLinePending_ = false;
    const long delay = lineOf(song, song.currentLine).delayMs;
    nextDelayMs_ = delay;
    if (delay >= 1) advanceTempoCursor();
  }
  if (!(userBipedalPending_ || userAutoskipPending_ || longJustHandled_)) {
    ++song.currentLine;
    const song::Event& e = lineOf(song, song.currentLine);
    if (song::isMeasureStart(e.kind.code())) out.Journal(e.extras().measureLabel);
    if (settings_.playMode.code() == PlayMode::Audio && !audioStarted_ && song.currentLine == audioStartLine_) {
      audioStartRequested_ = true;
    }
    if (e.flashMark >= 1) {
      cueTimed_ = true;
      startOneShot(WindowTimer::VB6, static_cast<int>(e.flashMark));
    }
    if (preRollActive_ && song.currentLine >= preRollEndLine_) {
      preRollActive_ = false;
      preRollEndLine_ = 0;
    }
  }
  const long cur = song.currentLine;
  if (cur > song.eventCount) {  // the end of the song
    songEnded_ = true;
    if (screen == state::screen::kTempoEditor && hooks.redrawTempoCursor) hooks.redrawTempoCursor();
    PourLeModule();
    paintFromTop();
    display_.menusEnabled();
    display_.focusOnPlay();
    return Flow::Return;
  }
  const song::Event& e = lineOf(song, cur);
  const EventKind kind = e.kind.code();
  if (!ownSong()) {
    const std::string& a = e.extras().pedalAction;
    if (a == "a;0" || a == "b;0" || a == "c;0") {
      setStep(Step::ImportedPedalPress);
      return Flow::EndStep;
    }
    if (a == "a/0" || a == "b/0" || a == "c/0") {
      setStep(Step::ImportedPedalRelease);
      return Flow::EndStep;
    }
  }
  Verdict verdict = Verdict::None;
  if (song::isMeasureStart(kind)) {
    if (screen == state::screen::kTempoEditor) {
      if (hooks.curseurTempo) hooks.curseurTempo(leadingNumber(e.extras().measureLabel));
    } else if (screen == state::screen::kPerformance && step_ != Step::MeasureShown) {
      if (latencyCompensation()) {
        verdict = Verdict::Mauvaise;
        setStep(Step::Silent);
      } else {
        setStep(Step::MeasureStart);
        return Flow::EndStep;
      }
    }
  }
  using namespace song::longmark;
  if (!longJustHandled_) {
    if (e.longStartMark == kSongBipedalStart || userBipedalPending_) {
      longMarkOnLine_ = e.longStartMark == kSongBipedalStart && !userBipedalPending_;
      setStep(accpt ? Step::LongSkip : Step::LongInDuo);
      return e.longStartMark == kSongBipedalStart ? Flow::EndStep : Flow::LoopNow;
    }
    if (e.longStartMark == kSongAutoskipStart || userAutoskipPending_) {
      longMarkOnLine_ = e.longStartMark == kSongAutoskipStart && !userAutoskipPending_;
      setStep(accpt ? Step::LongWait : Step::LongInDuo);
      return e.longStartMark == kSongAutoskipStart ? Flow::EndStep : Flow::LoopNow;
    }
    if (!accpt && isEnd(e.longEndMark)) {
      setStep(Step::LongEndInDuo);
      return Flow::EndStep;
    }
  } else {
    longJustHandled_ = false;
    nextDelayMs_ = 0;
  }
  long status = 0;
  verdict = lineVerdict(cur, status);
  if (verdict == Verdict::Bonne) noteStatus_ = status;
  if (song::isSectionMarker(kind) && cur > 1) {
    verdict = Verdict::Bonne;  // sending it moves the section counter on
    if (cur == song.sectionStartOr0(2) && !e.extras().subEventLines.empty()) {
      startSubList(cur);
      long delays[kMaxSubEntries + 1];
      const int n = parseList(e.extras().subEventDelays, delays, kMaxSubEntries);
      nextDelayMs_ = n >= 1 ? delays[n] : 0;
      song.at(cur).editExtras().subEventDelays = "1;";
      subListAtSectionStart_ = true;
    }
  }
  if (song::isPedal(kind)) return Flow::EndStep;
  if (e.flashMark == -1) {
    // The conductor cue's line: its label is cleared after it is sent. The
    // wait of the line before it still runs, so the cued note keeps its time.
    cueLinePending_ = true;
    setStep(verdict == Verdict::Bonne ? Step::Send : Step::Silent);
    return Flow::EndStep;
  }
  if (verdict == Verdict::Bonne) {
    setStep(Step::Send);
  } else if (verdict == Verdict::Mauvaise || !(step_ == Step::LongSkip || step_ == Step::LongWait ||
                                               step_ == Step::LongInDuo || step_ == Step::LongEndInDuo)) {
    setStep(Step::Silent);
  }
  if (e.longStartMark == kUserBipedalStart) userBipedalPending_ = true;
  if (e.longStartMark == kUserAutoskipStart) userAutoskipPending_ = true;
  return Flow::EndStep;
}

void Scheduler::showMeasure(long line) {
  midi_.Journal(lineOf(song_, line).extras().measureLabel);
  midi_.showAfterNotes([this, line] { showMeasureDisplay(line); });
}

void Scheduler::showMeasureDisplay(long line) {
  const song::Event& e = lineOf(song_, line);
  const song::Event& shown = lineOf(song_, shownMeasureLine(song_, line));
  display_.measureShown(shown.extras().phraseOfLine, shown.extras().measureLabel);
  if (hooks.bandSwitch) {
    const bool plain = hooks.scoreUsesRunningCount && hooks.scoreUsesRunningCount();
    hooks.bandSwitch(line, plain ? e.extras().measureLabel : scoreMeasureKey(e.extras().measureLabel));
  }
  if (hooks.afficherChronometre) hooks.afficherChronometre();
  blinkPosition();
}

// --- End of the song, one-shot timers ------------------------------------------

void Scheduler::PourLeModule() {
  // What the last step shows comes before the end of the song and its stop.
  showHeldDisplays();
  // The play timer stops here, so that the end is reached only once even
  // when nobody answers the pedal press below.
  timer_.setEnabled(false);
  if (pedalTestDown_) {
    if (midi_.pedalDown(midi::kSustainPedal)) sendPedalController(midi::kSustainPedal, midi::kPedalUp);
    display_.sustainIndicatorOff();
    pedalTestDown_ = false;
  }
  songEndPedal_ = true;
  // The end of the song is a press of the pedal: the key handler stops play.
  display_.endPress();
  suiteSongEnded_ = true;
  display_.songEndShown();
  if (app_.suiteMode) startOneShot(WindowTimer::VB6, kSuitePauseMs);
}

void Scheduler::TimerVB6() {
  if (app_.suiteMode && hooks.suiteNextSong) {
    screen_.screenState = state::screen::kSongLists;
    hooks.suiteNextSong();
    return;
  }
  if (hooks.openPendingScore && hooks.openPendingScore()) {
    display_.focusOnPlay();
    return;
  }
  if (hooks.runPendingHiddenScore && hooks.runPendingHiddenScore()) {
    display_.focusOnPlay();
    return;
  }
  if (cueTimed_) {
    display_.cueLit();
    startOneShot(WindowTimer::VB7, static_cast<int>(settings_.reactionTimeMs));
  }
}

void Scheduler::TimerVB7() {
  cueTimed_ = false;
  display_.cueOut();
}

// --- Start, stop, Long pause, listening ----------------------------------------

void Scheduler::startPlay() {
  nextDelayMs_ = 0;
  setStep(Step::Silent);
  cueLinePending_ = false;
  longPause_ = LongPause::None;
  userBipedalPending_ = userAutoskipPending_ = longJustHandled_ = false;
  longMarkOnLine_ = false;
  songEnded_ = false;
  songEndPedal_ = false;
  suiteSongEnded_ = false;
  subIndex_ = -1;
  subListParsed_ = false;
  subEntryArmed_ = false;
  subListAtSectionStart_ = false;
  clearTimings();
  clearCounters(0);
  stepLateMs_ = 0;
  startTimer(kPeriodMs);
  JouerEtape();
}

void Scheduler::startPattern() {
  nextDelayMs_ = 0;
  subIndex_ = -1;
  clearCounters(0);
  stepLateMs_ = 0;
  startTimer(kPeriodMs);
}

void Scheduler::startLatencyMeasure(long waitMs) {
  latencyMeasurePhase_ = 1;
  subIndex_ = -1;
  clearCounters(0);
  nextDelayMs_ = waitMs;
  startTimer(kPeriodMs);
}

void Scheduler::latencyMeasureWait(long waitMs) {
  latencyMeasurePhase_ = 3;
  clearCounters(0);
  nextDelayMs_ = waitMs;
}

void Scheduler::endLatencyMeasure() {
  latencyMeasurePhase_ = 0;
  nextDelayMs_ = 0;
  timer_.setEnabled(false);
}

void Scheduler::setPreRoll(long endLine) {
  preRollActive_ = endLine != 0;
  preRollEndLine_ = endLine;
}

void Scheduler::requestStartPedals(const std::array<long, 3>& lines) { startPedalRequest_ = lines; }

void Scheduler::stopPlay() {
  subIndex_ = -1;
  subListParsed_ = false;
  cueLinePending_ = false;
  longPause_ = LongPause::None;
}

void Scheduler::halt(bool audioStopped) {
  timer_.setEnabled(false);
  clearTimings();
  if (audioStopped) audioStarted_ = false;
}

void Scheduler::startListening(bool melodyAhead) {
  // Listening starts with the line silent: its first step sends no note.
  noteStatus_ = midi::kNoteOff;
  npnPhase_ = melodyAhead ? 0 : 2 * npnRepeats_;
  setStep(Step::Listening);
  nextDelayMs_ = 0;
  clearCounters(0);
  startTimer(kPeriodMs);
}

void Scheduler::soundReferenceTone() {
  noteStatus_ = midi::kNoteOn;
  setStep(Step::ReferenceTone);
  nextDelayMs_ = 0;
  clearCounters(0);
  startTimer(kPeriodMs);
}

bool Scheduler::pressLong() {
  if (longPause_ == LongPause::Timed) {
    pauseAtLong();
    return true;
  }
  if (longPause_ == LongPause::Waiting) {
    resumeFromPause();
    return true;
  }
  return false;
}

void Scheduler::pauseAtLong() {
  timer_.setEnabled(false);
  showLongWait();
  display_.longPausedByPress();
  longPause_ = LongPause::Waiting;
  nextDelayMs_ = 0;
}

void Scheduler::resumeFromPause() {
  // The label returns to rest after the notes of the step that resumes.
  midi_.holdDisplays();
  clearLong();
  midi_.clearSounding();
  longPause_ = LongPause::None;
  nextDelayMs_ = 0;
  setStep(Step::Silent);
  clearCounters(0);
  stepLateMs_ = 0;
  startTimer(kPeriodMs);
  if (hooks.softPedalOnResume) hooks.softPedalOnResume();
  JouerEtape();
}

}  // namespace lyravo::playback
