// The live capture of the sustain pedal on the Play button's keys, and the
// F3/F4 keys that find a sustain mark and move it by one duration.
//
// While the song plays, a letter of the right-hand side of the keyboard
// (I to P, U) presses the pedal for as long as it is held; a letter of the
// left-hand side (A to H, Q to T, V to Z) lifts a pedal that the marks hold
// down, for as long as it is held. The movement is written into the marks
// of the line sounding at that moment, provisionally ("a?" a press still
// held, "a!" a lift still held) until the key comes up.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "adapt/pedal/PedalItems.h"
#include "adapt/pedal/PedalPlacement.h"
#include "app/Session.h"
#include "base/Text.h"
#include "control/pedal/PedalMessages.h"
#include "control/pedal/SustainPedal.h"
#include "playback/MidiOutput.h"
#include "app/PositionDisplay.h"
#include "playback/Scheduler.h"

namespace lyravo::control::pedal {

namespace screen = app::screen;
namespace adapt = lyravo::adapt::pedal;
using adapt::PedalItem;

namespace {

constexpr int kAltMask = 4;
constexpr int kShiftMask = 1;
// The classes of capture keys (virtual-key codes of the letters).
constexpr int kPressKeys = 17;
constexpr int kLiftKeys = 18;

int keyClass(int key) {
  if ((key >= 'I' && key <= 'P') || key == 'U') return kPressKeys;
  if ((key >= 'A' && key <= 'H') || (key >= 'Q' && key <= 'T') || (key >= 'V' && key <= 'Z')) return kLiftKeys;
  return 0;
}

// Actual milliseconds on a line as the nominal milliseconds of its marks.
long nominalOffset(const song::Event& e, long actualMs) {
  if (e.delayMs <= 0 || e.delay <= 0 || e.delay == e.delayMs) return actualMs;
  return static_cast<long>(std::llround(static_cast<double>(actualMs) * static_cast<double>(e.delay) /
                                        static_cast<double>(e.delayMs)));
}

std::vector<PedalItem> sustainItems(const std::string& marks) {
  std::vector<PedalItem> out;
  for (const PedalItem& item : adapt::parseItems(marks)) {
    if (item.letter == adapt::kSustain) out.push_back(item);
  }
  return out;
}

// Inserts an item so that the sustain items stay in ascending offsets.
void insertInOrder(std::string& marks, char direction, long offset) {
  std::vector<PedalItem> items = adapt::parseItems(marks);
  PedalItem item;
  item.letter = adapt::kSustain;
  item.direction = direction;
  item.offset = offset;
  auto at = std::find_if(items.begin(), items.end(), [&](const PedalItem& it) {
    return it.letter == adapt::kSustain && it.offset > offset;
  });
  items.insert(at, item);
  marks = adapt::itemsText(items);
}

}  // namespace

void SustainPedal::captureKeyDown(int key, int shift) {
  auto& s = s_;
  if ((shift & kAltMask) != 0) return;
  const int cls = keyClass(key);
  const int state = s.screen.screenState;
  const bool editor = state == screen::kTempoEditor;
  if (!s.screen.isPlaying || editor) {
    // Stopped: a press key held now keeps the pedal down into the start.
    if (cls != kPressKeys || handPedalPressed_ || (state != screen::kPerformance && !editor)) return;
    handPedalKeyDown_ = handPedalPressed_ = true;
    handPedalUsed_ = true;
    handPedalKey_ = kPressKeys;
    handPedalStartEvent_ = s.song.currentLine;
    if (!s.screen.isPlaying) openDevicesIfClosed();
    pressIfUp();
    return;
  }
  if (state != screen::kPerformance || handPedalPressed_ || cls == 0) return;
  handPedalKey_ = cls;
  handPedalUsed_ = true;
  if (handPedalKeyDown_) return;  // the key repeats while held
  handPedalKeyDown_ = true;
  auto& midi = s.midi();
  if (cls == kPressKeys) {
    pressIfUp();
  } else if (midi.pedalDown(midi::kSustainPedal)) {
    liftIfDown();
  }
  handPedalPressed_ = true;
  auto& song = s.song;
  const long f = std::max(song.currentLine - 1, adapt::bodyStart(song));
  if (f < 1 || f > song.eventCount) return;
  const long offset = nominalOffset(song.at(f), s.scheduler().stepTicks() * playback::Scheduler::kPeriodMs);
  insertInOrder(song.at(f).editExtras().pedalMarks, cls == kPressKeys ? adapt::kHeldPress : adapt::kHeldLift, offset);
  handPedalLastEvent_ = f;
  song.songHasPedalMarks = true;
}

void SustainPedal::captureKeyUp(int key, int shift) {
  (void)shift;
  auto& s = s_;
  const int cls = keyClass(key);
  if (cls == 0 || cls != handPedalKey_) return;
  auto& song = s.song;
  if (s.screen.screenState == screen::kTempoEditor) {
    handPedalKey_ = 0;
    handPedalKeyDown_ = handPedalPressed_ = false;
    handPedalStartEvent_ = 0;
    liftIfDown();
    closeDevicesOpenedHere();
    return;
  }
  if (!s.screen.isPlaying) {
    handPedalStartEvent_ = 0;
    handPedalPressed_ = handPedalKeyDown_ = false;
    handPedalKey_ = 0;
    // A press held from the start is taken back with the hand.
    const long last = handPedalLastEvent_;
    if (last >= 1 && last <= song.eventCount && song.at(last).extras().pedalMarks == "a?1") song.at(last).ifExtras([](auto& extras) { extras.pedalMarks.clear(); });
    liftIfDown();
    closeDevicesOpenedHere();
    return;
  }
  const long from = adapt::bodyStart(song);
  devicesOpenedHere_ = false;  // the start of play opened them again; its stop closes them
  if (handPedalStartEvent_ > 0) {
    // A press held since before the start: its mark goes where play started.
    long start = std::min(handPedalStartEvent_, song.eventCount);
    long step = start - 1;
    while (step > from && song.at(step).delayMs <= 0) --step;
    if (step <= from) {
      const long first = std::min(from + 1, song.eventCount);
      song.at(first).editExtras().pedalMarks = "a?1";
      handPedalLastEvent_ = first;
    } else {
      insertInOrder(song.at(step).editExtras().pedalMarks, adapt::kHeldPress, adapt::nominalDelay(song.at(step)));
      handPedalLastEvent_ = step;
    }
    pressIfUp();
    handPedalStartEvent_ = 0;
  }
  const long r = std::max(song.currentLine - 1, from);
  const long offset = r >= 1 && r <= song.eventCount
                          ? nominalOffset(song.at(r), s.scheduler().stepTicks() * playback::Scheduler::kPeriodMs)
                          : 0;
  const bool pressKey = cls == kPressKeys;
  handPedalKey_ = 0;
  handPedalPressed_ = handPedalKeyDown_ = false;
  endSpan(r, offset, pressKey);
  if (pressKey) {
    liftIfDown();
  } else {
    pressIfUp();
  }
  s.settings.songSettingsDirty = true;
}

void SustainPedal::endSpan(long r, long releaseOffset, bool pressKey) {
  auto& song = s_.song;
  const long p = handPedalLastEvent_;
  if (p < 1 || p > song.eventCount || r < p || r > song.eventCount) return;
  const char held = pressKey ? adapt::kHeldPress : adapt::kHeldLift;
  const char movement = pressKey ? adapt::kPress : adapt::kRelease;
  const char ending = pressKey ? adapt::kRelease : adapt::kPress;

  // Is the pedal down (by the marks) just before the provisional item?
  const bool down = [&] {
    bool isDown = false;
    for (long i = adapt::bodyStart(song); i <= p; ++i) {
      for (const PedalItem& item : adapt::parseItems(song.at(i).extras().pedalMarks)) {
        if (item.letter != adapt::kSustain) continue;
        if (i == p && item.direction == held) return isDown;
        if (item.direction == adapt::kPress) isDown = true;
        if (item.direction == adapt::kRelease) isDown = false;
      }
    }
    return isDown;
  }();
  // Whatever the marks said inside the held span gives way to the hand.
  for (long i = p + 1; i < r; ++i) {
    if (song.at(i).extras().pedalMarks == "a?1") break;
    song.at(i).ifExtras([](auto& extras) { extras.pedalMarks.clear(); });
  }
  // The provisional item becomes the movement (or goes, when the pedal was
  // already where the key put it); on the same line, the items after it up
  // to the release point go.
  std::vector<PedalItem> items = adapt::parseItems(song.at(p).extras().pedalMarks);
  std::vector<PedalItem> kept;
  bool afterHeld = false;
  long heldOffset = 0;
  for (PedalItem item : items) {
    if (item.letter == adapt::kSustain && item.direction == held && !afterHeld) {
      afterHeld = true;
      heldOffset = item.offset;
      const bool alreadyThere = pressKey ? down : !down;
      if (alreadyThere) continue;
      item.direction = movement;
      kept.push_back(item);
      continue;
    }
    if (afterHeld && item.letter == adapt::kSustain && (p != r || item.offset < releaseOffset)) continue;
    kept.push_back(item);
  }
  song.at(p).editExtras().pedalMarks = adapt::itemsText(kept);
  // The line where the key came up: what came before the key in it goes,
  // and the ending movement comes first.
  std::vector<PedalItem> atRelease = adapt::parseItems(song.at(r).extras().pedalMarks);
  std::vector<PedalItem> rest;
  std::vector<PedalItem> before;
  for (const PedalItem& item : atRelease) {
    const bool dropped = item.letter == adapt::kSustain && item.offset < releaseOffset &&
                         (p != r || item.offset >= heldOffset);
    if (dropped) continue;
    if (p == r && item.offset < releaseOffset) {
      before.push_back(item);
    } else {
      rest.push_back(item);
    }
  }
  PedalItem end;
  end.letter = adapt::kSustain;
  end.direction = ending;
  end.offset = std::max(releaseOffset, p == r ? heldOffset : 0L);
  before.push_back(end);
  before.insert(before.end(), rest.begin(), rest.end());
  song.at(r).editExtras().pedalMarks = adapt::itemsText(before);
  song.songHasPedalMarks = true;
}

void SustainPedal::captureStopped() {
  auto& song = s_.song;
  if (handPedalKey_ != 0 && handPedalStartEvent_ == 0 && handPedalPressed_) {
    // A key still held when play stops ends its span there.
    const long r = std::clamp(song.currentLine - 1, adapt::bodyStart(song), song.eventCount);
    const long offset = nominalOffset(song.at(r), s_.scheduler().stepTicks() * playback::Scheduler::kPeriodMs);
    endSpan(r, offset, handPedalKey_ == kPressKeys);
  }
  handPedalKey_ = 0;
  handPedalKeyDown_ = handPedalPressed_ = false;
  handPedalStartEvent_ = 0;
}

// ---------------------------------------------------------------------------
// F3 and F4

long SustainPedal::durationNumber(long line) const {
  const auto& song = s_.song;
  const long from = adapt::bodyStart(song);
  long m = line;
  while (m > from && !song::isMeasureStart(song.at(m).kind.code())) --m;
  if (m <= from) return 1;
  long n = 0;
  for (long i = m; i <= line; ++i) n += song.at(i).delayMs > 0 ? 1 : 0;
  return std::max(n, 1L);
}

void SustainPedal::showMark(long line) {
  auto& s = s_;
  auto& v = s.view();
  auto& song = s.song;
  song.currentLine = line;
  app::PointAJour(s);
  const std::vector<PedalItem> items = sustainItems(song.at(line).extras().pedalMarks);
  const std::size_t k = static_cast<std::size_t>(std::max(pedalMarkOrdinal_, 1) - 1);
  const bool press = k < items.size() && items[k].direction != adapt::kRelease && items[k].direction != adapt::kHeldLift;
  const std::string breaks = std::string(base::kLineBreak) + std::string(base::kLineBreak);
  v.setFontSize("lblLong", 14);
  v.setForeColor("lblLong", base::colours::kBlack);
  v.setText("lblLong", s.messages(kMsgDurationNumber) + std::to_string(durationNumber(line)) + breaks +
                           s.messages(press ? kMsgPressMark : kMsgReleaseMark));
  v.setVisible("lblLong", true);
}

void SustainPedal::findMark(bool previous) {
  auto& s = s_;
  auto& v = s.view();
  auto& song = s.song;
  const long from = adapt::bodyStart(song);
  const long here = std::clamp(song.currentLine, 1L, std::max(song.eventCount, 1L));
  if (song.eventCount < 1) return;
  const int count = adapt::sustainCount(song.at(here).extras().pedalMarks);
  if (previous) {
    if (pedalMarkOrdinal_ >= 2 && pedalMarkOrdinal_ <= count) {
      --pedalMarkOrdinal_;
      showMark(here);
      return;
    }
    for (long i = here - 1; i >= from; --i) {
      const int n = adapt::sustainCount(song.at(i).extras().pedalMarks);
      if (n == 0) continue;
      pedalMarkOrdinal_ = n;
      showMark(i);
      return;
    }
    v.beep();
    return;
  }
  if (pedalMarkOrdinal_ >= 1 && pedalMarkOrdinal_ < count) {
    ++pedalMarkOrdinal_;
    showMark(here);
    return;
  }
  // The first press of F3 looks at the line it stands on too.
  const long start = pedalMarkOrdinal_ == 0 && count > 0 ? here : here + 1;
  for (long i = std::max(start, from); i <= song.eventCount; ++i) {
    if (adapt::sustainCount(song.at(i).extras().pedalMarks) == 0) continue;
    pedalMarkOrdinal_ = 1;
    showMark(i);
    return;
  }
  v.setText("lblLong", "");
  v.messageBox(s.messages(kMsgNoMarkAfter), s.messages(kMsgSustainMenu), app::Buttons::Ok);
}

void SustainPedal::moveMark(bool earlier) {
  auto& s = s_;
  auto& v = s.view();
  auto& song = s.song;
  const long from = adapt::bodyStart(song);
  const long line = song.currentLine;
  if (line < from || line > song.eventCount || pedalMarkOrdinal_ < 1) {
    v.beep();
    return;
  }
  std::vector<PedalItem> items = adapt::parseItems(song.at(line).extras().pedalMarks);
  int seen = 0;
  std::size_t index = items.size();
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i].letter == adapt::kSustain && ++seen == pedalMarkOrdinal_) index = i;
  }
  if (index == items.size()) {
    v.beep();
    return;
  }
  const PedalItem moving = items[index];
  // The target: the next (previous) delay step.
  long target = line;
  do {
    target += earlier ? -1 : 1;
  } while (target >= from && target <= song.eventCount && song.at(target).delayMs <= 0);
  if (target < from || target > song.eventCount) {
    v.beep();
    return;
  }
  const std::vector<PedalItem> there = sustainItems(song.at(target).extras().pedalMarks);
  const long offset = there.empty() ? 1 : there.back().offset + kMarkClearanceMs;

  // Nominal time of every line, to judge the distance to the neighbours.
  std::vector<long long> t(static_cast<std::size_t>(song.eventCount + 2), 0);
  long long now = 0;
  for (long i = from; i <= song.eventCount; ++i) {
    t[static_cast<std::size_t>(i)] = now;
    now += adapt::nominalDelay(song.at(i));
  }
  const long long oldAt = t[static_cast<std::size_t>(line)] + moving.offset;
  const long long newAt = t[static_cast<std::size_t>(target)] + offset;
  long long before = -1, after = -1;
  bool haveBefore = false, haveAfter = false;
  for (long i = from; i <= song.eventCount; ++i) {
    const std::vector<PedalItem> list = adapt::parseItems(song.at(i).extras().pedalMarks);
    for (std::size_t j = 0; j < list.size(); ++j) {
      if (list[j].letter != adapt::kSustain || (i == line && j == index)) continue;
      const long long at = t[static_cast<std::size_t>(i)] + list[j].offset;
      if (at <= oldAt && (!haveBefore || at > before)) before = at, haveBefore = true;
      if (at >= oldAt && (!haveAfter || at < after)) after = at, haveAfter = true;
    }
  }
  // A mark never crosses its neighbours nor comes closer than the clearance
  // to them: the pedal must have time to move.
  if ((haveBefore && newAt - before < kMarkClearanceMs) || (haveAfter && after - newAt < kMarkClearanceMs)) {
    v.beep();
    return;
  }
  items.erase(items.begin() + static_cast<std::ptrdiff_t>(index));
  song.at(line).editExtras().pedalMarks = adapt::itemsText(items);
  std::string& dest = song.at(target).editExtras().pedalMarks;
  std::vector<PedalItem> targetItems = adapt::parseItems(dest);
  PedalItem moved = moving;
  moved.offset = offset;
  auto at = std::find_if(targetItems.begin(), targetItems.end(),
                         [&](const PedalItem& it) { return it.offset > offset; });
  targetItems.insert(at, moved);
  dest = adapt::itemsText(targetItems);
  int ordinal = 0;
  for (const PedalItem& it : adapt::parseItems(dest)) {
    if (it.letter != adapt::kSustain) continue;
    ++ordinal;
    if (it.offset == offset && it.direction == moving.direction) break;
  }
  pedalMarkOrdinal_ = ordinal;
  // The moved mark sounds where it is shown from the next play on.
  lastAutomaticMarks_.clear();
  auto leadInsBefore = [&song](long limit) {
    long n = 0;
    for (long i = 1; i < limit && i <= song.eventCount; ++i) n += song.at(i).pedalLeadIn ? 1 : 0;
    return n;
  };
  const long leadBefore = leadInsBefore(target);
  rebuildActions();
  // The rebuild may take out or put in the empty start line before it.
  target += leadInsBefore(target + 1) - leadBefore;
  s.settings.songSettingsDirty = true;
  showMark(target);
}

}  // namespace lyravo::control::pedal
