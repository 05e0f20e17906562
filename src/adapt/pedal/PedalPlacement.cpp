#include "adapt/pedal/PedalPlacement.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "adapt/pedal/PedalItems.h"
#include "base/Text.h"
#include "song/SongTable.h"

namespace lyravo::adapt::pedal {

using song::Event;
using song::EventKind;
using song::Song;

namespace {

// Transient marks of the bar-line placement: a lift and a press around a
// silence of the accompaniment, and the prefix that protects the marks
// that were there before.
constexpr const char* kSilenceLift = "t/0";
constexpr const char* kSilencePress = "t;0";
constexpr char kProtected = 'M';

bool isMeasureStart(const Event& e) { return song::isMeasureStart(e.kind.code()); }
bool isProtected(const std::string& marks) { return !marks.empty() && marks[0] == kProtected; }
// A stroke the automatic placement made (unprotected sustain press).
bool isAutoPress(const std::string& marks) { return marks.size() >= 2 && marks[0] == kSustain && marks[1] == kPress; }

// Items sorted by offset, releases before presses at the same offset.
void sortItems(std::vector<PedalItem>& items) {
  std::stable_sort(items.begin(), items.end(), [](const PedalItem& a, const PedalItem& b) {
    if (a.offset != b.offset) return a.offset < b.offset;
    return a.direction == kRelease && b.direction != kRelease;
  });
}

void addMark(std::string& marks, char letter, char direction, long offset) {
  std::vector<PedalItem> items = parseItems(marks);
  for (const PedalItem& it : items) {
    if (it.letter == letter && it.direction == direction && it.offset == offset) return;
  }
  PedalItem item;
  item.letter = letter;
  item.direction = direction;
  item.offset = offset;
  items.push_back(item);
  sortItems(items);
  marks = itemsText(items);
}

// The line of the lift before a stroke pressed at (line z, offset o):
// walking back until the lift time is covered. 0 when that falls before the
// previous press (the piano could not lift in time) or before the body.
long liftLine(const Song& song, long z, long o, long liftMs, long bodyFrom, long prevLine, long prevOffset) {
  long total = o;
  long line = z;
  // A stroke inside its line's wait lifts on that line when there is room;
  // otherwise (and always for a stroke with its line's event) the lift goes
  // on an earlier line, so that it falls within that line's own wait.
  if (o <= liftMs) {
    do {
      --line;
      if (line <= bodyFrom) return 0;
      total += nominalDelay(song.at(line));
    } while (total < liftMs);
  }
  const long offset = total - liftMs;
  if (line < prevLine || (line == prevLine && offset < prevOffset)) return 0;
  return line;
}

// The lift's offset on the line liftLine found.
long lastLiftOffset(const Song& song, long z, long o, long liftMs, long line) {
  long total = o;
  for (long q = z - 1; q >= line; --q) total += nominalDelay(song.at(q));
  return total - liftMs;
}

void removeMark(std::string& marks, char letter, char direction, long offset) {
  std::vector<PedalItem> kept;
  bool removed = false;
  for (const PedalItem& it : parseItems(marks)) {
    if (!removed && it.letter == letter && it.direction == direction && it.offset == offset) {
      removed = true;
      continue;
    }
    kept.push_back(it);
  }
  marks = itemsText(kept);
}

// Note counting of the silence search: +1 a note-on that keeps the piano
// sounding, -1 its note-off, 0 anything else.
int noteEffect(const Event& e, const PedalVoices& voices) {
  const EventKind k = e.kind.code();
  if (voices.twoSynthRouting) {
    if (song::isAccompOn(k)) return 1;
    if (song::isAccompOff(k)) return -1;
    return 0;
  }
  if (voices.sharesPedal && !voices.sharesPedal(e.staff)) return 0;
  if (k == EventKind::MeasureMarker) return 0;
  const std::string& text = e.kind.text();
  if (text.starts_with("FA") || text.starts_with("FM")) return 1;
  if (text.starts_with("nFA") || text.starts_with("nFM")) return -1;
  return 0;
}

bool isAccompEvent(EventKind k) { return song::isAccompOn(k) || song::isAccompOff(k); }

bool storeHasEntries(const Song& song);
void insertLine(Song& song, long p, bool storeKept);

}  // namespace

long bodyStart(const Song& song) { return std::max(song.sectionStartOr0(2), 1L); }

long nominalDelay(const Event& e) { return e.kind.code() == EventKind::MeasureMarker ? 0 : std::max(e.delay, 0L); }
long actualDelay(const Event& e) { return e.kind.code() == EventKind::MeasureMarker ? 0 : std::max(e.delayMs, 0L); }

long strokesInMeasure(long lengthMs, long asked, long pedalTimeMs) {
  const long n = std::max(std::labs(asked), 1L);
  const long shortest = std::labs(pedalTimeMs) + kShortestStrokeMs;
  if (shortest * n <= lengthMs) return n;
  return shortest < lengthMs ? lengthMs / shortest : 1;
}

namespace {

// The working state of one bar-line placement, shared by its steps: the
// lines' nominal times, their kinds, the bar lines, and every line that may
// carry a mark once the strokes and silences are placed (listed as the marks
// are made, so that the later steps walk those lines instead of the whole
// table).
struct BarPlacement {
  BarPlacement(Song& placed, const BarStrokes& asked)
      : song(placed),
        n(placed.eventCount),
        from(bodyStart(placed)),
        strokes(std::labs(asked.strokesPerMeasure)),
        lift(std::labs(asked.pedalTimeMs)) {}

  Song& song;
  long n;        // lines of the table
  long from;     // the body start
  long strokes;  // strokes asked per measure
  long lift;     // how long before a stroke the pedal is lifted
  std::vector<long long> t;      // each line's nominal time from the body start
  std::vector<EventKind> kinds;  // each line's kind
  std::vector<long> bars;        // the bar lines, in order
  std::vector<long> marked;
  // The next accompaniment note-on, and the next accompaniment event, at or
  // after each line (0: none). Line numbers fit in 32 bits (a table never
  // exceeds song::kMaxEvents lines by much); half the memory to fetch on a
  // long song.
  std::vector<std::int32_t> nextAccompOn;
  std::vector<std::int32_t> nextAccompEvent;

  long long time(long i) const { return t[static_cast<std::size_t>(i)]; }
};

// The first bar line of the body, 0 when the song has none.
long firstBarLine(const Song& song, long from) {
  for (long i = from + 1; i <= song.eventCount; ++i) {
    if (isMeasureStart(song.at(i))) return i;
  }
  return 0;
}

// One walk over the table does all that concerns each line on its own: the
// store cleared, the marks already there (the song's own, the musician's)
// protected while the strokes are placed, the actions cleared, a stroke on
// every bar line (the first one presses without lifting), the lines' times;
// the kinds are kept aside for the backward search of the accompaniment.
// The store is refreshed from the new marks at the next re-timing.
void strokeEveryBarLine(BarPlacement& p) {
  const long n = p.n;
  p.t.assign(static_cast<std::size_t>(n + 2), 0);
  p.kinds.assign(static_cast<std::size_t>(n + 2), EventKind{});
  long long now = 0;
  for (long i = 1; i <= n; ++i) {
    Event& e = p.song.at(i);
    e.ifExtras([](auto& extras) { extras.pedalPercent = 0.0F; extras.pedalPercentKind.clear(); });
    p.kinds[static_cast<std::size_t>(i)] = e.kind.code();
    if (i < p.from) continue;
    if (!e.extras().pedalMarks.empty()) e.editExtras().pedalMarks.insert(0, 1, kProtected);
    e.ifExtras([](auto& extras) { extras.pedalAction.clear(); });
    p.t[static_cast<std::size_t>(i)] = now;
    now += nominalDelay(e);
    if (isMeasureStart(e)) {
      e.editExtras().pedalMarks = p.bars.empty() ? itemText(kSustain, kPress, 1) : itemText(kSustain, kPress, 0);
      p.bars.push_back(i);
    }
    if (!e.extras().pedalMarks.empty()) p.marked.push_back(i);
  }
  p.t[static_cast<std::size_t>(n + 1)] = now;
}

// The further strokes of each measure, evenly spaced, where the pedal can
// stay down long enough between them.
void strokeWithinMeasures(BarPlacement& p) {
  if (p.strokes <= 1) return;
  const long n = p.n;
  for (std::size_t b = 0; b < p.bars.size(); ++b) {
    const long m = p.bars[b];
    const long next = b + 1 < p.bars.size() ? p.bars[b + 1] : n + 1;
    const long long length = p.time(next) - p.time(m);
    const long count = strokesInMeasure(static_cast<long>(length), p.strokes, p.lift);
    if (count <= 1) continue;
    const long long spacing = length / count;
    long w = m;
    for (long k = 1; k < count; ++k) {
      const long long at = p.time(m) + k * spacing;
      while (w + 1 < next && p.time(w + 1) <= at) ++w;
      if (isMeasureStart(p.song.at(w)) || w >= n) continue;
      p.song.at(w).editExtras().pedalMarks = itemText(kSustain, kPress, static_cast<long>(at - p.time(w)));
      p.marked.push_back(w);
    }
  }
}

// Where the accompaniment goes on from each line, found backwards once so
// that the searches forward below are a lookup.
void indexAccompaniment(BarPlacement& p) {
  const long n = p.n;
  p.nextAccompOn.assign(static_cast<std::size_t>(n + 2), 0);
  p.nextAccompEvent.assign(static_cast<std::size_t>(n + 2), 0);
  for (long i = n; i >= 1; --i) {
    const EventKind k = p.kinds[static_cast<std::size_t>(i)];
    const auto line = static_cast<std::int32_t>(i);
    p.nextAccompOn[static_cast<std::size_t>(i)] =
        song::isAccompOn(k) ? line : p.nextAccompOn[static_cast<std::size_t>(i + 1)];
    p.nextAccompEvent[static_cast<std::size_t>(i)] =
        isAccompEvent(k) ? line : p.nextAccompEvent[static_cast<std::size_t>(i + 1)];
  }
}

// Silences of what the pedal sustains: the pedal is lifted at the start of a
// silence longer than kLiftingSilenceMs and pressed again with the note that
// ends it; no bar stroke comes right after that press.
void liftThroughSilences(BarPlacement& p, const PedalVoices& voices) {
  const long n = p.n;
  Song& song = p.song;
  std::vector<int> held(128, 0);
  long soundingNotes = 0;
  bool sounding = false;
  for (long i = p.from + 1; i <= n; ++i) {
    const Event& e = song.at(i);
    const int effect = noteEffect(e, voices);
    const bool inRange = e.note >= 1 && e.note <= 127;
    if (effect > 0) {
      if (inRange && held[static_cast<std::size_t>(e.note)]++ == 0) ++soundingNotes;
      sounding = true;
    } else if (effect < 0) {
      if (inRange && held[static_cast<std::size_t>(e.note)] > 0 && --held[static_cast<std::size_t>(e.note)] == 0) {
        --soundingNotes;
      }
      sounding = false;
    }
    if (sounding || soundingNotes > 0) {
      sounding = true;
      continue;
    }
    const long r = i + 1 <= n ? p.nextAccompOn[static_cast<std::size_t>(i + 1)] : 0;
    if (r == 0) break;
    if (p.time(r) - p.time(i) <= kLiftingSilenceMs || r == n) continue;
    song.at(r).editExtras().pedalMarks = kSilencePress;
    song.at(i).editExtras().pedalMarks = kSilenceLift;
    p.marked.push_back(i);
    p.marked.push_back(r);
    for (long q = i + 1; q < r; ++q) {
      if (!isProtected(song.at(q).extras().pedalMarks)) song.at(q).ifExtras([](auto& extras) { extras.pedalMarks.clear(); });
    }
    for (long q = r + 1; q <= n && p.time(q) - p.time(r) < kStrokeClearanceMs; ++q) {
      if (isAutoPress(song.at(q).extras().pedalMarks)) song.at(q).ifExtras([](auto& extras) { extras.pedalMarks.clear(); });
    }
    // Go on with the note that ends the silence, counted as any other.
    i = r - 1;
  }
}

// A long held chord of the accompaniment is not cut by a stroke: the strokes
// inside it move to the next accompaniment event.
void keepHeldChordsWhole(BarPlacement& p) {
  const long n = p.n;
  Song& song = p.song;
  for (long j = p.nextAccompEvent[static_cast<std::size_t>(p.from)]; j != 0 && j < n;
       j = p.nextAccompEvent[static_cast<std::size_t>(j + 1)]) {
    const long next = p.nextAccompEvent[static_cast<std::size_t>(j + 1)];
    if (next == 0 || next == n) break;
    if (p.time(next) - p.time(j) <= kLiftingSilenceMs) continue;
    bool silenceMark = false;
    for (long q = j; q < next && !silenceMark; ++q) silenceMark = song.at(q).extras().pedalMarks.starts_with("t");
    if (silenceMark) continue;
    bool moved = false;
    for (long q = j + 1; q < next; ++q) {
      if (isAutoPress(song.at(q).extras().pedalMarks)) {
        song.at(q).ifExtras([](auto& extras) { extras.pedalMarks.clear(); });
        moved = true;
      }
    }
    if (moved) {
      song.at(next).editExtras().pedalMarks = itemText(kSustain, kPress, 0);
      p.marked.push_back(next);
    }
  }
}

// From here on marks are only changed, taken away or (for the lifts) added
// on lines listed on the way: the steps after this walk the lines that carry
// marks, in line order, instead of the whole table.
void listMarkedLines(BarPlacement& p) {
  std::sort(p.marked.begin(), p.marked.end());
  p.marked.erase(std::unique(p.marked.begin(), p.marked.end()), p.marked.end());
  std::erase_if(p.marked, [&song = p.song](long i) { return song.at(i).extras().pedalMarks.empty(); });
}

// No stroke just before a silence lifts the pedal anyway. Times only grow
// along the table, so the first marked line too far back ends the search.
void dropStrokesBeforeSilences(BarPlacement& p) {
  Song& song = p.song;
  const std::vector<long>& marked = p.marked;
  for (std::size_t x = 0; x < marked.size(); ++x) {
    const long i = marked[x];
    if (i <= p.from || song.at(i).extras().pedalMarks != kSilenceLift) continue;
    for (std::size_t y = x; y-- > 0;) {
      const long q = marked[y];
      if (q <= p.from || p.time(i) - p.time(q) >= kStrokeClearanceMs) break;
      const std::string& marks = song.at(q).extras().pedalMarks;
      if (isAutoPress(marks) || marks.starts_with("a/")) {
        song.at(q).ifExtras([](auto& extras) { extras.pedalMarks.clear(); });
        break;
      }
    }
  }
}

// A protected release that ends exactly where a silence press comes is that
// silence's own stroke.
void mergeReleasesIntoSilencePresses(BarPlacement& p) {
  Song& song = p.song;
  for (const long f : p.marked) {
    const std::string& marks = song.at(f).extras().pedalMarks;
    if (!marks.starts_with("Ma/")) continue;
    const long offset = base::leadingNumber(std::string_view(marks).substr(3));
    for (long q = f + 1; q <= p.n; ++q) {
      if (song.at(q).extras().pedalMarks == kSilencePress && offset == nominalDelay(song.at(f))) {
        song.at(f).ifExtras([](auto& extras) { extras.pedalMarks.clear(); });
        song.at(q).editExtras().pedalMarks = itemText(kSustain, kPress, 0);
        break;
      }
      if (nominalDelay(song.at(q)) > 0) break;
    }
  }
}

// The transient marks become plain ones: the protection taken off, the
// silences' lifts and presses written as sustain marks.
void settleTransientMarks(BarPlacement& p) {
  for (const long i : p.marked) {
    std::string& marks = p.song.at(i).editExtras().pedalMarks;
    if (isProtected(marks)) marks.erase(0, 1);
    if (marks == kSilencePress) marks = itemText(kSustain, kPress, 0);
    if (marks == kSilenceLift) marks = itemText(kSustain, kRelease, 0);
  }
}

// Every stroke while the pedal is down is a lift and a press: the lift
// lift-time earlier. A stroke too close to the previous one for the piano to
// lift in between is dropped.
void liftBeforeStrokes(BarPlacement& p) {
  Song& song = p.song;
  struct Lift {
    long line, offset;
  };
  std::vector<Lift> lifts;
  std::vector<std::pair<long, long>> dropped;  // (line, offset) of presses
  bool down = false;
  long prevLine = 0, prevOffset = 0;
  for (const long i : p.marked) {
    if (song.at(i).extras().pedalMarks.empty()) continue;
    for (const PedalItem& item : parseItems(song.at(i).extras().pedalMarks)) {
      if (item.letter != kSustain) continue;
      if (item.direction == kRelease) {
        down = false;
        continue;
      }
      if (down) {
        const long at = liftLine(song, i, item.offset, p.lift, p.from, prevLine, prevOffset);
        if (at == 0) {
          dropped.emplace_back(i, item.offset);
          continue;
        }
        lifts.push_back({at, lastLiftOffset(song, i, item.offset, p.lift, at)});
      }
      down = true;
      prevLine = i;
      prevOffset = item.offset;
    }
  }
  for (const auto& [line, offset] : dropped) removeMark(song.at(line).editExtras().pedalMarks, kSustain, kPress, offset);
  for (const Lift& l : lifts) {
    addMark(song.at(l.line).editExtras().pedalMarks, kSustain, kRelease, l.offset);
    p.marked.push_back(l.line);
  }
  std::sort(p.marked.begin(), p.marked.end());
  p.marked.erase(std::unique(p.marked.begin(), p.marked.end()), p.marked.end());
}

// Presses and releases alternate, and the pedal is up at the end.
void alternateAndRelease(BarPlacement& p) {
  Song& song = p.song;
  bool down = false;
  for (const long i : p.marked) {
    std::string& marks = song.at(i).editExtras().pedalMarks;
    if (marks.empty()) continue;
    std::vector<PedalItem> kept;
    for (const PedalItem& item : parseItems(marks)) {
      if (item.letter == kSustain) {
        const bool press = item.direction != kRelease;
        if (press == down) continue;
        down = press;
      }
      kept.push_back(item);
    }
    marks = itemsText(kept);
  }
  if (!down) return;
  for (long i = p.n; i >= p.from; --i) {
    const long d = nominalDelay(song.at(i));
    if (d < 1) continue;
    addMark(song.at(i).editExtras().pedalMarks, kSustain, kRelease, d);
    break;
  }
}

}  // namespace

bool AppliquerPedAuto(Song& song, const BarStrokes& asked) {
  BarPlacement p(song, asked);
  if (p.strokes == 0 || p.n <= p.from) return false;
  // Without a bar line there is nothing to place; the song keeps its pedal.
  if (firstBarLine(song, p.from) == 0) return false;

  strokeEveryBarLine(p);
  strokeWithinMeasures(p);
  indexAccompaniment(p);
  liftThroughSilences(p, asked.voices);
  keepHeldChordsWhole(p);
  listMarkedLines(p);
  dropStrokesBeforeSilences(p);
  mergeReleasesIntoSilencePresses(p);
  settleTransientMarks(p);
  liftBeforeStrokes(p);
  alternateAndRelease(p);
  song.songHasPedalMarks = anyPedalMark(song);
  return true;
}

bool ToutPedale(Song& song) {
  const long from = bodyStart(song);
  const long n = song.eventCount;
  for (long i = from; i <= n; ++i) {
    Event& e = song.at(i);
    e.ifExtras([](auto& extras) { extras.pedalAction.clear(); extras.pedalMarks.clear(); });
  }
  for (long i = 1; i <= n; ++i) {
    song.at(i).ifExtras([](auto& extras) { extras.pedalPercent = 0.0F; extras.pedalPercentKind.clear(); });
  }
  // The start line an earlier rebuild put in front of the song carries
  // actions, not music: the held pedal starts with the song's own first
  // sound (a mark on that line would have no time left before it).
  long first = 0, last = 0;
  for (long i = from + 1; i <= n && first == 0; ++i) {
    if (actualDelay(song.at(i)) >= 1 && !song.at(i).pedalLeadIn) first = i;
  }
  for (long i = n; i >= from && last == 0; --i) {
    if (actualDelay(song.at(i)) >= 1) last = i;
  }
  if (first == 0 || last == 0 || last < first) return false;
  song.at(first).editExtras().pedalMarks = itemText(kSustain, kPress, 1);
  addMark(song.at(last).editExtras().pedalMarks, kSustain, kRelease, nominalDelay(song.at(last)));
  song.songHasPedalMarks = true;
  return true;
}

void AjusterDureePed(Song& song, long advanceMs) {
  const long advance = std::labs(advanceMs);
  const long from = bodyStart(song);
  // The empty start line of the previous rebuild is used again (moving
  // every line of a long song in and out at each tempo change would cost
  // more than the rebuild itself); any other one goes. The walk below finds
  // such stray lines on its way, so that a long song is walked once; one
  // found, they are taken out and the rebuild starts again (it is rare: a
  // start line only strays when lines were moved in front of it). The same
  // walk finds out whether the measure-relative store holds anything, which
  // decides how a start line put in below treats it.
  const auto removeStrayLeadIns = [&song, from] {
    for (long i = song.eventCount; i >= 1; --i) {
      if (song.at(i).pedalLeadIn && i != from + 1) deleteLineKeepingStore(song, i);
    }
  };
  bool storeKept = false;
  for (long i = 1; i < from && i <= song.eventCount; ++i) {
    if (song.at(i).pedalLeadIn) {
      removeStrayLeadIns();
      AjusterDureePed(song, advanceMs);
      return;
    }
    storeKept = storeKept || !song.at(i).extras().pedalPercentKind.empty();
  }
  const bool leadIn = from + 1 <= song.eventCount && song.at(from + 1).pedalLeadIn;
  if (leadIn) song.at(from + 1).delay = song.at(from + 1).delayMs = advance;
  const long n = song.eventCount;
  // The actions are cleared as the walk reaches them (one pass over the
  // table instead of two); an action placed ahead of the walk clears the
  // lines up to its own first.
  long cleared = from - 1;
  const auto clearTo = [&song, &cleared](long line) {
    for (; cleared < line; ++cleared) song.at(cleared + 1).ifExtras([](auto& extras) { extras.pedalAction.clear(); });
  };
  std::vector<PedalItem> beforeStart;
  for (long k = from; k <= n; ++k) {
    clearTo(k);
    const Event& line = song.at(k);
    if (line.pedalLeadIn && k != from + 1) {
      removeStrayLeadIns();
      AjusterDureePed(song, advanceMs);
      return;
    }
    storeKept = storeKept || !line.extras().pedalPercentKind.empty();
    if (line.extras().pedalMarks.empty()) continue;
    for (PedalItem item : parseItems(line.extras().pedalMarks)) {
      // A key still held at the stop counts as its movement.
      if (item.direction == kHeldPress) item.direction = kPress;
      if (item.direction == kHeldLift) item.direction = kRelease;
      if (item.direction != kPress && item.direction != kRelease) continue;
      // Marks are musical places, in nominal time; the advance is the
      // piano's own time, in actual milliseconds.
      long m = item.offset;
      if (line.delay > 0 && line.delayMs != line.delay) {
        m = static_cast<long>(std::llround(static_cast<double>(m) * static_cast<double>(line.delayMs) /
                                           static_cast<double>(line.delay)));
      }
      if (m >= advance) {
        // The scheduler times the actions of the line whose wait runs (the
        // last line of a chord), and only until the next line: an action
        // goes on the line whose wait it falls in.
        long at = k;
        long offset = m - advance;
        while (at < n && (offset > actualDelay(song.at(at)) || actualDelay(song.at(at)) == 0)) {
          offset -= actualDelay(song.at(at));
          ++at;
        }
        clearTo(at);
        mergeAction(song.at(at).editExtras().pedalAction, item.letter, item.direction, offset);
        continue;
      }
      long total = m;
      long d = k;
      bool placed = false;
      while (d - 1 > from) {
        --d;
        total += actualDelay(song.at(d));
        if (total >= advance) {
          mergeAction(song.at(d).editExtras().pedalAction, item.letter, item.direction, total - advance);
          placed = true;
          break;
        }
      }
      if (!placed) {
        item.offset = total;  // from the first event after the body start
        beforeStart.push_back(item);
      }
    }
  }
  clearTo(n);
  if (leadIn) {
    // With the start line there, every movement landed on it or later but
    // for a mark on the start line itself, which goes at its start; a
    // start line that carries nothing goes.
    for (const PedalItem& item : beforeStart) mergeAction(song.at(from + 1).editExtras().pedalAction, item.letter, item.direction, 0);
    if (song.at(from + 1).extras().pedalAction.empty()) deleteLineKeepingStore(song, from + 1);
    return;
  }
  if (beforeStart.empty()) return;
  // Before the song's first event: an empty line of the advance's length
  // in front of it carries these movements at their exact times.
  insertLine(song, from + 1, storeKept);
  Event& lead = song.at(from + 1);
  lead.pedalLeadIn = true;
  lead.delay = lead.delayMs = advance;
  for (const PedalItem& item : beforeStart) mergeAction(lead.editExtras().pedalAction, item.letter, item.direction, item.offset);
}

void PedSustainMid(Song& song) {
  if (!song.imported()) return;
  static constexpr char kLetters[] = {kSustain, kSostenuto, kSoft};
  for (long i = bodyStart(song); i <= song.eventCount; ++i) {
    Event& e = song.at(i);
    const EventKind k = e.kind.code();
    if (!song::isPedal(k) || e.note < 1 || e.note > 3) continue;
    e.editExtras().pedalAction = itemText(kLetters[e.note - 1], k == EventKind::Pedal ? kPress : kRelease, 0);
  }
}

void removeSustain(Song& song) {
  const bool imported = song.imported();
  for (long i = bodyStart(song); i <= song.eventCount; ++i) {
    if ((imported ? song.at(i).extras().pedalAction : song.at(i).extras().pedalMarks).empty()) continue;
    std::string& text = imported ? song.at(i).editExtras().pedalAction : song.at(i).editExtras().pedalMarks;
    std::vector<PedalItem> kept;
    for (const PedalItem& item : parseItems(text)) {
      if (item.letter != kSustain) kept.push_back(item);
    }
    text = itemsText(kept);
  }
}

void clearAllPedals(Song& song) {
  for (long i = 1; i <= song.eventCount; ++i) {
    Event& e = song.at(i);
    e.ifExtras([](auto& extras) { extras.pedalMarks.clear(); extras.pedalAction.clear(); });
    e.ifExtras([](auto& extras) { extras.pedalPercent = 0.0F; extras.pedalPercentKind.clear(); });
  }
}

bool anyPedalMark(const Song& song) {
  for (long i = 1; i <= song.eventCount; ++i) {
    if (!song.at(i).extras().pedalMarks.empty()) return true;
  }
  return false;
}

namespace {

struct StoreEntry {
  float value = 0.0F;
  std::string kind;
};

bool storeHasEntries(const Song& song) {
  for (long i = 1; i <= song.eventCount; ++i) {
    if (!song.at(i).extras().pedalPercentKind.empty()) return true;
  }
  return false;
}

std::vector<StoreEntry> takeStore(Song& song) {
  // An empty store (the usual case after a placement) has nothing to keep.
  if (!storeHasEntries(song)) return {};
  std::vector<StoreEntry> store(static_cast<std::size_t>(song.eventCount + 1));
  for (long i = 1; i <= song.eventCount; ++i) {
    if (!song.at(i).hasExtras()) continue;
    store[static_cast<std::size_t>(i)] = {song.at(i).extras().pedalPercent, std::move(song.at(i).editExtras().pedalPercentKind)};
  }
  return store;
}

void putStore(Song& song, std::vector<StoreEntry>& store) {
  if (store.empty()) return;  // nothing was kept, and every entry is still empty
  for (long i = 1; i <= song.eventCount; ++i) {
    Event& e = song.at(i);
    const bool have = i < static_cast<long>(store.size());
    const float value = have ? store[static_cast<std::size_t>(i)].value : 0.0F;
    std::string kind = have ? std::move(store[static_cast<std::size_t>(i)].kind) : std::string();
    if (!e.hasExtras() && value == 0.0F && kind.empty()) continue;
    e.editExtras().pedalPercent = value;
    e.editExtras().pedalPercentKind = std::move(kind);
  }
}

// Every line number of a sub-event list at or after `from` moved by `by`.
void renumberSubEvents(Song& song, long from, long by) {
  for (long i = 1; i <= song.eventCount; ++i) {
    if (song.at(i).extras().subEventLines.empty()) continue;
    std::string& list = song.at(i).editExtras().subEventLines;
    std::string out;
    std::size_t at = 0;
    while (at < list.size()) {
      const std::size_t end = list.find(';', at);
      const std::string_view entry(list.data() + at, (end == std::string::npos ? list.size() : end) - at);
      long line = base::leadingNumber(entry);
      if (line >= from) line += by;
      out += std::to_string(line);
      out += ';';
      if (end == std::string::npos) break;
      at = end + 1;
    }
    list = out;
  }
}

}  // namespace

namespace {

// The line put in at p. The store is numbered by entry: when it holds
// anything, each entry stays at its place while the lines move one down,
// so the entries from p on are handed back one line (the new line takes
// p's, the last place gets an empty one). The table's own insertion has
// already renumbered the sub-event lists.
void insertLine(Song& song, long p, bool storeKept) {
  const long old = song.eventCount;
  if (p < 1 || p > old + 1) return;
  song::insertEvent(song, p);
  if (storeKept) {
    for (long j = p; j <= old; ++j) {
      Event& here = song.at(j);
      Event& next = song.at(j + 1);
      here.editExtras().pedalPercent = next.extras().pedalPercent;
      here.editExtras().pedalPercentKind = std::move(next.editExtras().pedalPercentKind);
    }
    song.at(old + 1).ifExtras([](auto& extras) { extras.pedalPercent = 0.0F; extras.pedalPercentKind.clear(); });
  }
  // The play position stays on the line it was on; a position on the
  // insertion point now starts with the new line.
  if (song.currentLine > p) ++song.currentLine;
}

}  // namespace

void insertLineKeepingStore(Song& song, long p) {
  if (p < 1 || p > song.eventCount + 1) return;
  insertLine(song, p, storeHasEntries(song));
}

void deleteLineKeepingStore(Song& song, long p) {
  const long old = song.eventCount;
  if (p < 1 || p > old) return;
  std::vector<StoreEntry> store = takeStore(song);
  auto& ev = song.events;
  // The redirect column stays with its places, as for an insertion.
  for (long j = old; j > p; --j) song.at(j).redirect = song.at(j - 1).redirect;
  ev.erase(ev.begin() + p);
  song.eventCount = old - 1;
  for (long j = 1; j <= song.eventCount; ++j) {
    if (song.at(j).extras().latencyLink > p) --song.at(j).editExtras().latencyLink;
  }
  putStore(song, store);
  renumberSubEvents(song, p + 1, -1);
  if (song.currentLine > p) --song.currentLine;
}

}  // namespace lyravo::adapt::pedal
