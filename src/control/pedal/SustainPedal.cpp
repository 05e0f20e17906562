/*
 * Ties the sustain pedal to the session: it registers as the handler of the pedal-delay and
 * pedal-descent screens, fills the session's load, key and scheduler hooks, and listens to five
 * menu items and to the panel's Help-default button and slider. Song loading reaches it through
 * the hooks: storeMarks takes a snapshot that putMarksBack can restore, and rebuildActions turns
 * the marks into the song's pedal timing. Bar-line placement remembers the marks it wrote, so a
 * later placement or pedal-time change can tell them from marks the musician edited. The choice
 * fields and sustainRestoredHere_ carry the suppression and placement settings across menus and
 * songs, and the destructor clears every hook and menu click the constructor set.
 */
#include "control/pedal/SustainPedal.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "adapt/pedal/PedalItems.h"
#include "adapt/pedal/PedalPlacement.h"
#include "adapt/pedal/PedalStore.h"
#include "adapt/pedal/PseudoPedal.h"
#include "app/Panels.h"
#include "app/Session.h"
#include "base/Colours.h"
#include "base/Text.h"
#include "control/pedal/PedalMessages.h"
#include "playback/MidiOutput.h"
#include "playback/Scheduler.h"

namespace lyravo::control::pedal {

namespace screen = app::screen;
namespace adapt = lyravo::adapt::pedal;
using app::Answer;
using app::Buttons;
using app::ControlEvent;
using app::EventArgs;

namespace {


// Which staves the bar-line pedal listens to, from the routing in force.
adapt::PedalVoices voicesOf(app::Session& s) {
  adapt::PedalVoices voices;
  voices.twoSynthRouting = s.app.twoSynthRouting;
  // Under two-synth routing no sharesPedal predicate is built, so only the flag is passed on.
  if (!voices.twoSynthRouting) {
    const long slot = s.app.pedalStaff;
    const auto& list = s.song.staffList;
    // Slots start at 1. Slot 0 or a slot past the list's end gives pedal staff 0, meaning no
    // staff. Slot 2 with a four-entry list takes list[2].
    const long pedalStaff = slot >= 1 && slot < static_cast<long>(list.size()) ? list[static_cast<std::size_t>(slot)] : 0;
    const auto& routing = s.routing;
    const int group = pedalStaff > 0 ? routing.pedalGroup(static_cast<int>(pedalStaff)) : 0;
    // The routing is captured by reference, so each call reads the session's routing as it is
    // then. The group is fixed now. With group 0, only the pedal staff itself shares the pedal.
    voices.sharesPedal = [&routing, group, pedalStaff](int staff) {
      return staff == pedalStaff || (group != 0 && routing.pedalGroup(staff) == group);
    };
  }
  return voices;
}

}  // namespace

// Accepts "song", "held" or "bars:N", where N is digits only and lies from 1 to 64. For example,
// "bars:4" gives Bars with 4, while "bars:0", "bars:65" and "bars:+3" are rejected. On any
// rejection, out is left as it was.
bool parsePedalRequest(const std::string& text, PedalRequest& out) {
  if (text == "song") {
    out = {PedalRequest::Kind::Song, 0};
    return true;
  }
  if (text == "held") {
    out = {PedalRequest::Kind::Held, 0};
    return true;
  }
  constexpr std::string_view kBars = "bars:";
  if (!text.starts_with(kBars)) return false;
  const std::string_view number = std::string_view(text).substr(kBars.size());
  // The digit check runs before leadingNumber, so signs, spaces and trailing text never reach it.
  if (number.empty() || number.find_first_not_of("0123456789") != std::string_view::npos) return false;
  const long n = base::leadingNumber(number);
  if (n < 1 || n > kMostStrokesPerMeasure) return false;
  out = {PedalRequest::Kind::Bars, n};
  return true;
}

// Takes one to five digits, at most kLongestPedalTimeMs. "0" is accepted, and "99999" passes the
// length test but fails the bound.
bool parsePedalTime(const std::string& text, long& out) {
  if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  const long ms = base::leadingNumber(text);
  if (ms > kLongestPedalTimeMs) return false;
  out = ms;
  return true;
}

// Registers this object for both panel screens before any hook can show one of them.
SustainPedal::SustainPedal(app::Session& session) : s_(session) {
  s_.screens.add(screen::kPedalDelay, this);
  s_.screens.add(screen::kPedalDescent, this);
  connectHooks();
  connectControls();
}

// Clears each hook that connectHooks set and unsubscribes the five menu clicks, so the session
// never calls into a destroyed object.
SustainPedal::~SustainPedal() {
  s_.screens.remove(this);
  auto& h = s_.loadHooks;
  h.StockerDureePedFix = h.DureePedPourCentDepuisPPP = h.RemettreDansDureePedFix = h.AjusterDureePed = nullptr;
  h.AppliquerPedAuto = h.PedSustainMid = h.pedalAfterLoad = h.autoPedalAllSongs = h.DecalerNoffPseudoPed = nullptr;
  auto& k = s_.keyHooks;
  k.pedalMarkSearch = nullptr;
  k.pedalMarkMove = nullptr;
  k.liveCaptureKeyDown = k.liveCaptureKeyUp = nullptr;
  k.liveCaptureHappened = nullptr;
  auto& sh = s_.scheduler().hooks;
  sh.handPedalHeld = nullptr;
  sh.clearLiveCapture = nullptr;
  for (const char* item : {"mnuPedAuto", "mnuPedMainAide", "mnuRetablirPed", "mnuPedDelete", "mnuLatencePed"}) {
    s_.events.off(item, ControlEvent::Click);
  }
}

void SustainPedal::connectHooks() {
  auto& h = s_.loadHooks;
  h.StockerDureePedFix = [this](app::Session&) { storeMarks(); };
  h.DureePedPourCentDepuisPPP = [](app::Session& s) { adapt::DureePedPourCentDepuisPPP(s.song); };
  h.RemettreDansDureePedFix = [this](app::Session&) { putMarksBack(); };
  h.AjusterDureePed = [this](app::Session&) { rebuildActions(); };
  h.AppliquerPedAuto = [this](app::Session&) { applyBarStrokes(); };
  h.PedSustainMid = [this](app::Session& s) {
    adapt::PedSustainMid(s.song);
    suppressSustainIfAsked();
  };
  // A new song: what was asked for the previous one only is over.
  h.pedalAfterLoad = [this](app::Session& s) {
    // A reload of the same song keeps this song's settings, snapshot and mark ordinal.
    if (s.song.reloading) return;
    // Suppression 1 holds only for the current song, so a new song hears its pedal again.
    // Suppression 2 survives loads.
    if (choice.sustainSuppressed == 1) choice.sustainSuppressed = 0;
    sustainRestoredHere_ = false;
    lastAutomaticMarks_.clear();
    stored_ = {};
    pedalMarkOrdinal_ = 0;
  };
  h.autoPedalAllSongs = [this](app::Session& s) {
    // Bar strokes are placed on a new song only when the musician chose them for all songs, and
    // never on an imported song.
    if (choice.allSongs && !s.song.imported()) applyBarStrokes();
    suppressSustainIfAsked();
    s.song.songHasPedalMarks = adapt::anyPedalMark(s.song);
  };
  h.DecalerNoffPseudoPed = [](app::Session& s) { adapt::DecalerNoffPseudoPed(s.song); };

  auto& k = s_.keyHooks;
  k.pedalMarkSearch = [this](bool previous) { findMark(previous); };
  k.pedalMarkMove = [this](bool earlier) { moveMark(earlier); };
  k.liveCaptureKeyDown = [this](int key, int shift) { captureKeyDown(key, shift); };
  k.liveCaptureKeyUp = [this](int key, int shift) { captureKeyUp(key, shift); };
  // Reports a hand-pedal capture until rebuildActions uses it and clears it.
  k.liveCaptureHappened = [this] { return handPedalUsed_; };
  auto& sh = s_.scheduler().hooks;
  sh.handPedalHeld = [this] { return handKeyHeld(); };
  sh.clearLiveCapture = [this] { captureStopped(); };
}

void SustainPedal::connectControls() {
  auto& ev = s_.events;
  ev.on("mnuPedAuto", ControlEvent::Click, [this](EventArgs&) { mnuPedAuto_Click(); });
  ev.on("mnuPedMainAide", ControlEvent::Click, [this](EventArgs&) { mnuPedMainAide_Click(); });
  ev.on("mnuRetablirPed", ControlEvent::Click, [this](EventArgs&) { mnuRetablirPed_Click(); });
  ev.on("mnuPedDelete", ControlEvent::Click, [this](EventArgs&) { mnuPedDelete_Click(); });
  ev.on("mnuLatencePed", ControlEvent::Click, [this](EventArgs&) { MesurerLatencePedaleForte(); });
  auto onPanel = [this] {
    const int st = s_.screen.screenState;
    return st == screen::kPedalDelay || st == screen::kPedalDescent;
  };
  // When neither pedal panel is on screen, this returns false and does not take the click. On a
  // panel, the button deletes every pedal.
  ev.chain("cmdHelpDefault", ControlEvent::Click, [this, onPanel](EventArgs&) {
    if (!onPanel()) return false;
    deleteEveryPedal();
    return true;
  });
  // Both dragging and a settled change update the millisecond read-out.
  for (ControlEvent e : {ControlEvent::Scroll, ControlEvent::Change}) {
    ev.chain("Slider2", e, [this, onPanel](EventArgs&) {
      if (!onPanel()) return false;
      sliderMoved();
      return true;
    });
  }
}

// ---------------------------------------------------------------------------
// The measure-relative store

namespace {

// Index 0 is left at 0 so the vector lines up with the song's lines, which start at 1.
std::vector<long> nominalDelays(const song::Song& song) {
  std::vector<long> out(static_cast<std::size_t>(song.eventCount + 1), 0);
  for (long i = 1; i <= song.eventCount; ++i) out[static_cast<std::size_t>(i)] = song.at(i).delay;
  return out;
}

// Together with nominalDelays, this gives the fingerprint that putMarksBack compares against the
// snapshot.
std::vector<std::pair<float, std::string>> storeOf(const song::Song& song) {
  std::vector<std::pair<float, std::string>> out(static_cast<std::size_t>(song.eventCount + 1));
  for (long i = 1; i <= song.eventCount; ++i) {
    out[static_cast<std::size_t>(i)] = {song.at(i).extras().pedalPercent, song.at(i).extras().pedalPercentKind};
  }
  return out;
}

}  // namespace

// The snapshot is taken after StockerDureePedFix has run, so the fingerprint matches the song as
// that call leaves it.
void SustainPedal::storeMarks() {
  auto& song = s_.song;
  adapt::StockerDureePedFix(song);
  stored_.delays = nominalDelays(song);
  stored_.store = storeOf(song);
  stored_.marks.assign(static_cast<std::size_t>(song.eventCount + 1), std::string());
  for (long i = 1; i <= song.eventCount; ++i) stored_.marks[static_cast<std::size_t>(i)] = song.at(i).extras().pedalMarks;
}

void SustainPedal::putMarksBack() {
  auto& song = s_.song;
  // The saved mark strings are written back only if a snapshot exists and neither the delays nor
  // the stored percentages changed since. Otherwise RemettreDansDureePedFix rebuilds the marks
  // with the current pedal time.
  if (!stored_.marks.empty() && stored_.delays == nominalDelays(song) && stored_.store == storeOf(song)) {
    for (long i = 1; i <= song.eventCount; ++i) {
      const std::string& marks = stored_.marks[static_cast<std::size_t>(i)];
      // An empty string is not written to a line without extras, so restoring adds no extras that
      // were not needed.
      if (!marks.empty() || song.at(i).hasExtras()) song.at(i).editExtras().pedalMarks = marks;
    }
    return;
  }
  adapt::RemettreDansDureePedFix(song, s_.app.pedalLatencyMs);
}

// ---------------------------------------------------------------------------
// Placement

bool SustainPedal::applyBarStrokes() {
  auto& song = s_.song;
  // Imported songs, and a strokes count of 0 (no bar-line pedal chosen), get no placement.
  if (s_.song.imported() || choice.strokesPerMeasure == 0) return false;
  // Marks that are exactly what the last placement left are its own, not
  // the musician's: they are replaced, not kept.
  if (marksAreLastAutomatic()) {
    // Only lines from bodyStart on are cleared, matching where placement writes.
    for (long i = adapt::bodyStart(song); i <= song.eventCount; ++i) song.at(i).ifExtras([](auto& extras) { extras.pedalMarks.clear(); });
  }
  adapt::BarStrokes asked;
  asked.strokesPerMeasure = choice.strokesPerMeasure;
  asked.pedalTimeMs = s_.app.pedalLatencyMs;
  asked.voices = voicesOf(s_);
  // On failure the actions are still rebuilt, but the marks are not remembered as automatic, so a
  // later placement keeps them.
  if (!adapt::AppliquerPedAuto(song, asked)) {
    rebuildActions();
    return false;
  }
  // The rebuild may put a start line in front of the song: the marks are
  // remembered where they are after it, where the next placement finds them.
  rebuildActions();
  rememberAutomaticMarks();
  // A pedal change already queued by the scheduler would follow the old marks.
  s_.scheduler().forgetPendingPedal();
  s_.settings.songSettingsDirty = true;
  return true;
}

// Clearing the record means the held marks are never taken for bar-line marks, so a later bar
// placement keeps them.
bool SustainPedal::holdThroughout() {
  if (s_.song.imported()) return false;
  const bool placed = adapt::ToutPedale(s_.song);
  lastAutomaticMarks_.clear();
  rebuildActions();
  s_.scheduler().forgetPendingPedal();
  return placed;
}

void SustainPedal::rebuildActions() {
  auto& song = s_.song;
  if (s_.song.imported()) {
    suppressSustainIfAsked();
    return;
  }
  suppressSustainIfAsked();
  // The pedal time is used as an absolute value. After a hand-pedal capture the extra time is
  // added once, so a time of -150 with 40 extra gives 190, and the next rebuild gives 150.
  long advance = std::labs(s_.app.pedalLatencyMs);
  if (handPedalUsed_) {
    if (s_.app.handPedalExtraMs >= 1) advance += s_.app.handPedalExtraMs;
    handPedalUsed_ = false;
  }
  adapt::AjusterDureePed(song, advance);
  song.songHasPedalMarks = adapt::anyPedalMark(song);
}

void SustainPedal::apply(const PedalRequest& request) {
  switch (request.kind) {
    case PedalRequest::Kind::Song:
      rebuildActions();
      break;
    case PedalRequest::Kind::Bars:
      choice.strokesPerMeasure = request.strokesPerMeasure;
      applyBarStrokes();
      break;
    case PedalRequest::Kind::Held:
      holdThroughout();
      break;
  }
}

// The new time is stored even for an imported or empty song, though nothing is rebuilt then.
void SustainPedal::changePedalTime(long ms) {
  const long before = s_.app.pedalLatencyMs;
  s_.app.pedalLatencyMs = ms;
  if (s_.song.imported() || s_.song.eventCount < 1) return;
  // Untouched automatic marks are placed again with the new time. Otherwise moveLifts shifts the
  // existing lifts from the old time to the new one.
  if (choice.strokesPerMeasure != 0 && marksAreLastAutomatic()) {
    applyBarStrokes();
    return;
  }
  adapt::moveLifts(s_.song, before, ms);
  rebuildActions();
  s_.scheduler().forgetPendingPedal();
}

void SustainPedal::suppressSustainIfAsked() {
  // sustainRestoredHere_ overrides suppression for the current song only, and pedalAfterLoad
  // resets it.
  if (choice.sustainSuppressed == 0 || sustainRestoredHere_) return;
  adapt::removeSustain(s_.song);
}

void SustainPedal::rememberAutomaticMarks() {
  const auto& song = s_.song;
  lastAutomaticMarks_.clear();
  lastAutomaticMarks_.kept = true;
  // The line count is kept so that inserting or removing a line, such as a start line, voids the
  // match.
  lastAutomaticMarks_.lines = song.eventCount;
  for (long i = 1; i <= song.eventCount; ++i) {
    if (!song.at(i).extras().pedalMarks.empty()) lastAutomaticMarks_.marks.emplace_back(i, song.at(i).extras().pedalMarks);
  }
}

bool SustainPedal::marksAreLastAutomatic() const {
  const auto& song = s_.song;
  const auto& last = lastAutomaticMarks_;
  if (!last.kept || last.lines != song.eventCount) return false;
  std::size_t next = 0;
  for (long i = 1; i <= song.eventCount; ++i) {
    const std::string& marks = song.at(i).extras().pedalMarks;
    if (marks.empty()) continue;
    if (next == last.marks.size() || last.marks[next].first != i || last.marks[next].second != marks) return false;
    ++next;
  }
  return next == last.marks.size();
}

void SustainPedal::openDevicesIfClosed() {
  auto& midi = s_.midi();
  if (midi.DevicesOpen()) return;
  midi.Ouverture();
  // The flag makes closeDevicesOpenedHere close only what this class opened.
  devicesOpenedHere_ = true;
}

void SustainPedal::closeDevicesOpenedHere() {
  if (!devicesOpenedHere_) return;
  devicesOpenedHere_ = false;
  // The synthesizer stays open while playback runs.
  if (!s_.screen.isPlaying) s_.midi().FermerSynthe();
}

void SustainPedal::liftIfDown() {
  s_.midi().releasePedal(midi::kSustainPedal);
  // The background is reset, whether or not the pedal was down.
  s_.view().setBackColor("lblArriere", app::kColorWindowBackground);
}

void SustainPedal::pressIfUp() {
  s_.midi().pressPedal(midi::kSustainPedal);
}

// ---------------------------------------------------------------------------
// Menu items

void SustainPedal::mnuPedAuto_Click() {
  auto& s = s_;
  auto& v = s.view();
  const auto& m = s.messages;
  // Does nothing while playing, on an empty song, or on an imported song.
  if (s.song.imported() || s.song.eventCount < 1 || s.screen.isPlaying) return;
  v.messageBox(m(kMsgTwoMethods), m(kMsgAutoPedalTitle), Buttons::Ok);
  // Yes leads to bar-line strokes and No to holding the pedal throughout.
  const Answer method = v.messageBox(m(kMsgBarsOrHeld), m(kMsgAutoPedalTitle), Buttons::YesNoCancel);
  if (method == Answer::Cancel) return;
  if (method == Answer::No) {
    choice.sustainSuppressed = 0;
    holdThroughout();
    s.settings.songSettingsDirty = true;
    s.song.songHasPedalMarks = adapt::anyPedalMark(s.song);
    return;
  }
  const long latency = s.app.pedalLatencyMs;
  std::string text = m(kMsgInsertNow);
  if (latency == 0) {
    text += m(kMsgPedalTimeZero);
  } else {
    text += m(kMsgPedalTimeIs) + std::to_string(latency) + m(kMsgForRealPianos);
  }
  const Answer now = v.messageBox(text, m(kMsgAutoPedalTitle), Buttons::YesNoCancel);
  if (now == Answer::Cancel) return;
  // No opens the descent panel, so the time can be measured before anything is placed.
  if (now == Answer::No) {
    MesurerDescentePedaleForte();
    return;
  }
  if (v.messageBox(m(kMsgMoveWithF3F4), m(kMsgMoveTitle), Buttons::OkCancel) == Answer::Cancel) return;
  const std::string where = m(kMsgRealPiano) + " / " + m(kMsgAutoPedal) + " / " + m(kMsgSustainMenu);
  const std::string lineBreaks = std::string(base::kLineBreak) + std::string(base::kLineBreak);
  const Answer scope = v.messageBox(m(kMsgThisSongOnly) + where + lineBreaks + m(kMsgCancelKeeps), m(kMsgSustainMenu),
                                    Buttons::YesNoCancel);
  // Yes limits placement to this song. No applies it to all songs and clears suppression. Cancel
  // leaves allSongs as it was but still goes on.
  if (scope == Answer::No) {
    choice.allSongs = true;
    choice.sustainSuppressed = 0;
  } else if (scope == Answer::Yes) {
    choice.allSongs = false;
  }
  const std::string answer = v.inputBox(m(kMsgStrokesPerMeasure), m(kMsgSustainMenu), "1");
  // The sign is dropped, and an empty, zero or unreadable answer counts as 1. Large values are
  // capped, so "-3" gives 3 and "100" gives 64.
  long strokes = std::labs(base::leadingNumber(answer));
  if (strokes == 0) strokes = 1;
  choice.strokesPerMeasure = std::min(strokes, kMostStrokesPerMeasure);
  // Placing the pedal by hand means hearing it in this song.
  if (choice.sustainSuppressed == 1) choice.sustainSuppressed = 0;
  sustainRestoredHere_ = true;
  applyBarStrokes();
  s.song.songHasPedalMarks = adapt::anyPedalMark(s.song);
}

void SustainPedal::mnuPedMainAide_Click() {
  auto& v = s_.view();
  const auto& m = s_.messages;
  v.messageBox(m(kMsgMethodsHelp), m(kMsgMethodsTitle), Buttons::Ok);
  v.messageBox(m(kMsgHandMethodHelp), m(kMsgHandMethodTitle), Buttons::OkCancel);
}

void SustainPedal::mnuRetablirPed_Click() {
  auto& v = s_.view();
  const auto& m = s_.messages;
  // Values 1 and 2 are the two suppression states that mnuPedDelete_Click sets.
  if (choice.sustainSuppressed != 1 && choice.sustainSuppressed != 2) {
    v.messageBox(m(kMsgPedalsPlayNormally), m(kMsgSustainMenu), Buttons::Ok);
    return;
  }
  const Answer a = v.messageBox(m(kMsgRestoreQuestion), m(kMsgSustainMenu), Buttons::YesNoCancel);
  if (a == Answer::Cancel) {
    // Cancel turns a this-song suppression into one for every song and restores nothing.
    choice.sustainSuppressed = 2;
    return;
  }
  // Yes keeps the suppression for later songs but restores this one. No ends suppression entirely.
  choice.sustainSuppressed = a == Answer::Yes ? 2 : 0;
  sustainRestoredHere_ = true;
  auto& song = s_.song;
  // Imported songs take their pedal back from PedSustainMid. Other songs are rebuilt through their
  // stored marks.
  if (s_.song.imported()) {
    adapt::PedSustainMid(song);
  } else {
    // The song's own pedal lines come back, and the automatic pedal if it
    // is on for every song.
    adapt::DureePedPourCentDepuisPPP(song);
    adapt::RemettreDansDureePedFix(song, s_.app.pedalLatencyMs);
    if (choice.allSongs) applyBarStrokes();
    rebuildActions();
  }
  song.songHasPedalMarks = adapt::anyPedalMark(song);
}

void SustainPedal::mnuPedDelete_Click() {
  auto& v = s_.view();
  const auto& m = s_.messages;
  auto& song = s_.song;
  // Yes removes the sustain pedal. No removes only soft-pedal items and turns the soft pedal off.
  const Answer which = v.messageBox(m(kMsgDeleteWhich), m(kMsgDeleteTitle), Buttons::YesNoCancel);
  if (which == Answer::Cancel) return;
  if (which == Answer::Yes) {
    const Answer scope = v.messageBox(m(kMsgDeleteScope), m(kMsgDeleteTitle), Buttons::YesNoCancel);
    if (scope == Answer::Cancel) return;
    // Yes suppresses sustain for every song (2) and No for this song only (1), the value
    // pedalAfterLoad resets.
    choice.sustainSuppressed = scope == Answer::Yes ? 2 : 1;
    sustainRestoredHere_ = false;
    adapt::removeSustain(song);
    if (!s_.song.imported()) rebuildActions();
    v.setVisible("lblDeletePedale", false);
  } else {
    s_.app.softPedalOn = false;
    v.setChecked("mnuPedSoft", false);
    for (long i = adapt::bodyStart(song); i <= song.eventCount; ++i) {
      if (song.at(i).extras().pedalMarks.empty()) continue;
      std::string& marks = song.at(i).editExtras().pedalMarks;
      std::vector<adapt::PedalItem> kept;
      // Each line's marks are parsed, soft items are dropped, and the remaining items are written
      // back as text.
      for (const auto& item : adapt::parseItems(marks)) {
        if (item.letter != adapt::kSoft) kept.push_back(item);
      }
      marks = adapt::itemsText(kept);
    }
    rebuildActions();
  }
  s_.settings.songSettingsDirty = true;
  song.songHasPedalMarks = adapt::anyPedalMark(song);
}

// ---------------------------------------------------------------------------
// The pedal-delay and pedal-descent panels

void SustainPedal::openPanel(int state) {
  auto& s = s_;
  auto& v = s.view();
  const auto& m = s.messages;
  const bool delay = state == screen::kPedalDelay;
  // A visible hidden-image button is clicked first, so its own close-down runs before the panel
  // takes over the window.
  if (v.isVisible("cmdJpegCachee")) s.events.raise("cmdJpegCachee", ControlEvent::Click);
  app::Cacher(s);
  app::DisableMenu(s);
  app::DisableFrame4(s);
  v.setForeColor("Frame1", base::colours::kRed);
  v.setText("Frame1", m(delay ? kMsgDelayPanelTitle : kMsgDescentPanelTitle));
  v.setText("Frame2", m(delay ? kMsgDelayPanelHelp : kMsgDescentPanelHelp));
  app::Frame2Invisible(s);
  v.setEnabled("lblLong", false);
  // The delay panel shows the methods help before it appears.
  if (delay) mnuPedMainAide_Click();
  s.screen.screenState = state;

  // On the descent panel the lower row moves down by 200. The Try button at 4000 is 500 tall, so
  // it ends where a row at 4500 would start.
  const int top = delay ? 0 : kDescentRowShift;
  v.setRange("Slider2", 0, kLongestPedalTimeMs);
  v.setGeometry("Slider2", 500, 2400, 5000, 1000);
  v.setVisible("Slider2", true);
  v.setEnabled("Slider2", true);
  v.setGeometry("cmdOK", 800, 4000, kButtonWidth, kButtonHeight);
  v.setText("cmdOK", m(kMsgTry));
  v.setDefaultButton("cmdOK");
  // Try runs the descent test, so it appears only on the descent panel.
  v.setVisible("cmdOK", !delay);
  v.setEnabled("cmdOK", true);
  v.setGeometry("cmdOK1", 800, 4500 + top, kButtonWidth, kButtonHeight);
  v.setText("cmdOK1", m(kMsgApply));
  v.setVisible("cmdOK1", true);
  v.setEnabled("cmdOK1", true);
  v.setGeometry("cmdTriTitre", 4200, 4500 + top, kButtonWidth, kButtonHeight);
  v.setText("cmdTriTitre", m(kMsgClose));
  v.setVisible("cmdTriTitre", true);
  v.setEnabled("cmdTriTitre", true);
  v.setCancelButton("cmdTriTitre");
  v.setGeometry("cmdHelpDefault", 2500, 4500 + top, kButtonWidth, kButtonHeight);
  v.setText("cmdHelpDefault", m(kMsgDeleteEveryPedal));
  v.setFontBold("cmdHelpDefault", true);
  v.setFontSize("cmdHelpDefault", kLabelFont);
  v.setVisible("cmdHelpDefault", true);
  v.setEnabled("cmdHelpDefault", true);
  // Hidden until deleteEveryPedal or a sustain deletion shows it.
  v.setGeometry("lblDeletePedale", 4200, 3500 + top, kButtonWidth, 300);
  v.setText("lblDeletePedale", m(kMsgPedalsDeleted));
  v.setFontBold("lblDeletePedale", true);
  v.setForeColor("lblDeletePedale", base::colours::kRed);
  v.setVisible("lblDeletePedale", false);
  v.setGeometry("lblSlider", 200, 400, 5500, 1600);
  v.setFontSize("lblSlider", kLabelFont);
  v.setText("lblSlider", delay ? m(kMsgDelayExplained) + std::string(base::kLineBreak) + m(kMsgElectronicPiano)
                               : m(kMsgDescentExplained));
  v.setVisible("lblSlider", true);
  v.setGeometry("lblTessiture", 800, 3100, 1900, 300);
  v.setFontSize("lblTessiture", kLabelFont);
  v.setVisible("lblTessiture", true);
  v.setGeometry("lblTempo", 50, 200, 5800, 1700);
  v.setAlignment("lblTempo", app::Align::Left);
  v.setFontSize("lblTempo", kLabelFont);
  v.setText("lblTempo", m(delay ? kMsgDelayLongHelp : kMsgDescentLongHelp));
  // The long explanation fills the help frame that Frame2 becomes; hiding
  // the performance controls hid this label with them.
  v.setVisible("lblTempo", true);
  v.setEnabled("lblTempo", true);

  // The delay panel raises a time of 0 to 5 and stores it. The descent panel only shows 200 for a
  // time of 0 and stores nothing. Either panel shows 1600 for a time of 2000 without changing it.
  long value = s.app.pedalLatencyMs;
  if (delay && value < 1) {
    // The delay panel never leaves the pedal time at 0: a piano that is
    // driven over MIDI always needs some.
    value = kSmallestDelayPanelMs;
    s.app.pedalLatencyMs = value;
  } else if (!delay && value < 1) {
    value = kDefaultPedalTimeMs;
  }
  value = std::min(value, kLongestPedalTimeMs);
  v.setValue("Slider2", static_cast<int>(value));
  v.setText("lblTessiture", std::to_string(value));
  v.setFocus("Slider2");
  if (!delay) v.messageBox(m(kMsgElectronicPiano), m(kMsgPedalDelayTitle), Buttons::Ok);
}

void SustainPedal::MesurerLatencePedaleForte() {
  // Neither panel opens during playback or on an empty song.
  if (s_.screen.isPlaying || s_.song.eventCount < 1) return;
  openPanel(screen::kPedalDelay);
}

void SustainPedal::MesurerDescentePedaleForte() {
  if (s_.screen.isPlaying || s_.song.eventCount < 1) return;
  openPanel(screen::kPedalDescent);
}

void SustainPedal::sliderMoved() {
  s_.view().setText("lblTessiture", std::to_string(s_.view().value("Slider2")));
}

void SustainPedal::cmdOK() {
  // Try only works on the descent panel. A second press stops the running test.
  if (s_.screen.screenState != screen::kPedalDescent) return;
  auto& v = s_.view();
  if (testRunning_) {
    stopTestCycle();
    return;
  }
  // The pedal goes down now and the play timer runs the cycle: down for
  // the cycle less the slider's time, up for the slider's time.
  openDevicesIfClosed();
  pressIfUp();
  testRunning_ = true;
  auto& timer = s_.platform.timer;
  s_.scheduler().startTestCycle();
  // The pedal is held down for the cycle less the slider's time. A slider at or above the cycle
  // length gives the 1 ms floor.
  timer.setPeriodMs(std::max(1, playback::Scheduler::kPedalTestCycleMs - v.value("Slider2")));
  timer.setEnabled(true);
  v.setText("cmdOK", s_.messages(kMsgStopTrial));
}

void SustainPedal::stopTestCycle() {
  auto& timer = s_.platform.timer;
  // Puts back the normal play period. Each panel button goes through here, whether or not a test
  // ran, so the pedal is always released.
  timer.setPeriodMs(playback::Scheduler::kPeriodMs);
  timer.setEnabled(false);
  testRunning_ = false;
  s_.view().setText("cmdOK", s_.messages(kMsgTry));
  liftIfDown();
  closeDevicesOpenedHere();
}

void SustainPedal::closePanel() {
  stopTestCycle();
  auto& s = s_;
  app::restorePerformanceScreen(s);
  s.view().setEnabled("lblLong", true);
  s.screen.screenState = screen::kPerformance;
  s.view().setFocus("cmdPlay");
}

void SustainPedal::cmdOK1() {
  const int state = s_.screen.screenState;
  auto& v = s_.view();
  // The slider is read before the test stops, since stopping resets only the timer and the button.
  long value = v.value("Slider2");
  stopTestCycle();
  if (state == screen::kPedalDelay) {
    // A delay of 0 from the slider becomes 200, and the slider is moved to show it.
    if (value == 0) {
      value = kDefaultPedalTimeMs;
      v.setValue("Slider2", static_cast<int>(value));
    }
    changePedalTime(value);
  } else {
    changePedalTime(value);
    // The musician asked for the bar-line pedal: hear it in this song.
    if (choice.strokesPerMeasure != 0 && choice.sustainSuppressed == 1) choice.sustainSuppressed = 0;
    applyBarStrokes();
  }
  closePanel();
}

void SustainPedal::cmdTriTitre() { closePanel(); }

void SustainPedal::deleteEveryPedal() {
  adapt::clearAllPedals(s_.song);
  // Takes out the empty start line an earlier advance needed.
  adapt::AjusterDureePed(s_.song, s_.app.pedalLatencyMs);
  // The cleared marks can no longer be matched as automatic ones.
  lastAutomaticMarks_.clear();
  s_.song.songHasPedalMarks = false;
  s_.settings.songSettingsDirty = true;
  s_.view().setVisible("lblDeletePedale", true);
}

}  // namespace lyravo::control::pedal
