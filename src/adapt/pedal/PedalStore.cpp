#include "adapt/pedal/PedalStore.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

#include "adapt/pedal/PedalItems.h"
#include "adapt/pedal/PedalPlacement.h"
#include "base/Text.h"
#include "song/SongTable.h"

namespace lyravo::adapt::pedal {

using song::Event;
using song::EventKind;
using song::Song;

namespace {

// A measure of the store: a measure-start line that carries a measure
// number (the running count before "/" of its label). Measure starts
// without a number belong to the numbered measure before them.
long measureNumber(const Event& e) {
  if (!song::isMeasureStart(e.kind.code()) || !song::hasMeasureLabel(e)) return 0;
  return base::leadingNumber(e.extras().measureLabel);
}

struct Measure {
  long line = 0;
  long number = 0;
  long long start = 0;  // nominal time of its event
  long long length = 0;
};

struct Timeline {
  std::vector<long long> time;  // nominal time of each line's event
  std::vector<Measure> measures;
};

Timeline timeline(const Song& song) {
  Timeline t;
  const long from = bodyStart(song);
  t.time.assign(static_cast<std::size_t>(song.eventCount + 2), 0);
  long long now = 0;
  for (long i = from; i <= song.eventCount; ++i) {
    t.time[static_cast<std::size_t>(i)] = now;
    now += nominalDelay(song.at(i));
    const long number = i > from ? measureNumber(song.at(i)) : 0;
    if (number > 0) t.measures.push_back({i, number, t.time[static_cast<std::size_t>(i)], 0});
  }
  t.time[static_cast<std::size_t>(song.eventCount + 1)] = now;
  for (std::size_t m = 0; m < t.measures.size(); ++m) {
    const long long end = m + 1 < t.measures.size() ? t.measures[m + 1].start : now;
    t.measures[m].length = end - t.measures[m].start;
  }
  return t;
}

class StoreWriter {
 public:
  explicit StoreWriter(Song& song) : song_(song) {
    for (long i = 1; i <= song.eventCount; ++i) {
      song.at(i).ifExtras([](auto& extras) { extras.pedalPercent = 0.0F; extras.pedalPercentKind.clear(); });
    }
  }
  void measure(long number) {
    if (number == current_) return;
    current_ = number;
    put(number == 1 ? kMeasureOne : static_cast<float>(number), kMeasureEntry);
  }
  void item(char letter, float fraction) { put(fraction, std::string(1, letter)); }

 private:
  void put(float value, std::string kind) {
    // The store has one entry per line of the song; what does not fit is
    // dropped rather than written over.
    if (next_ > song_.eventCount) return;
    song_.at(next_).editExtras().pedalPercent = value;
    song_.at(next_).editExtras().pedalPercentKind = std::move(kind);
    ++next_;
  }
  Song& song_;
  long next_ = 1;
  long current_ = 0;
};

// The line that holds a moment, from line `from` on: the first line of
// the instant when it falls on an event, else the line whose wait it falls
// in (the last line at most).
long lineAt(const Song& song, const Timeline& t, long from, long long moment) {
  long l = from;
  while (l < song.eventCount) {
    const long long at = t.time[static_cast<std::size_t>(l)];
    if (at == moment) break;
    if (at < moment && moment < at + nominalDelay(song.at(l))) break;
    ++l;
  }
  return l;
}

// Merges an item into a line's marks: in offset order; at the same offset
// a release goes before a press, and the same movement twice is kept once.
void mergeMark(std::string& marks, char letter, char direction, long offset) {
  std::vector<PedalItem> items = parseItems(marks);
  std::size_t at = items.size();
  for (std::size_t i = 0; i < items.size(); ++i) {
    const PedalItem& it = items[i];
    if (it.offset == offset && it.letter == letter) {
      if (it.direction == direction) return;
      if (direction == kPress) continue;  // after the release already there
      at = i;
      break;
    }
    if (it.offset > offset) {
      at = i;
      break;
    }
  }
  PedalItem item;
  item.letter = letter;
  item.direction = direction;
  item.offset = offset;
  items.insert(items.begin() + static_cast<std::ptrdiff_t>(at), item);
  marks = itemsText(items);
}

}  // namespace

void StockerDureePedFix(Song& song) {
  const Timeline t = timeline(song);
  StoreWriter store(song);
  for (std::size_t m = 0; m < t.measures.size(); ++m) {
    const Measure& measure = t.measures[m];
    // A measure without length has no fractions: its marks are not stored.
    if (measure.length <= 0) continue;
    const long end = m + 1 < t.measures.size() ? t.measures[m + 1].line : song.eventCount + 1;
    for (long k = measure.line; k < end; ++k) {
      const std::string& marks = song.at(k).extras().pedalMarks;
      if (marks.empty()) continue;
      for (const PedalItem& item : parseItems(marks)) {
        if (item.letter != kSustain) continue;
        const long long p = t.time[static_cast<std::size_t>(k)] - measure.start + item.offset;
        const float fraction = static_cast<float>(static_cast<double>(p) / static_cast<double>(measure.length));
        store.measure(measure.number);
        store.item(item.letter, item.direction == kRelease || item.direction == kHeldLift ? -fraction : fraction);
      }
    }
  }
}

void RemettreDansDureePedFix(Song& song, long pedalTimeMs) {
  const Timeline t = timeline(song);
  const long n = song.eventCount;
  const long firstMeasure = t.measures.empty() ? n + 1 : t.measures.front().line;
  for (long i = firstMeasure; i <= n; ++i) song.at(i).ifExtras([](auto& extras) { extras.pedalMarks.clear(); });
  if (t.measures.empty()) return;
  std::unordered_map<long, std::size_t> byNumber;
  for (std::size_t m = 0; m < t.measures.size(); ++m) byNumber.emplace(t.measures[m].number, m);

  std::size_t measure = 0;
  bool found = false;
  for (long e = 1; e <= n; ++e) {
    const Event& entry = song.at(e);
    const std::string& kind = entry.extras().pedalPercentKind;
    if (kind.empty()) continue;
    const bool pedalEntry = kind.size() == 1 && isPedalLetter(kind[0]) && entry.extras().pedalPercent <= 1.0F;
    if (!pedalEntry) {
      // A measure that no line carries keeps the one found before.
      const long number = std::labs(static_cast<long>(entry.extras().pedalPercent));
      if (auto it = byNumber.find(number == static_cast<long>(kMeasureOne) ? 1 : number); it != byNumber.end()) {
        measure = it->second;
        found = true;
      }
      continue;
    }
    if (!found) continue;
    const Measure& m = t.measures[measure];
    const double fraction = static_cast<double>(entry.extras().pedalPercent);
    const long long p = m.start + static_cast<long long>(std::nearbyint(std::fabs(fraction) * static_cast<double>(m.length)));
    const long l = lineAt(song, t, m.line, p);
    const long offset = static_cast<long>(std::max(0LL, p - t.time[static_cast<std::size_t>(l)]));
    const bool release = std::signbit(fraction);
    mergeMark(song.at(l).editExtras().pedalMarks, kind[0], release ? kRelease : kPress, offset);
  }

  // A release and a press of the sustain pedal at the same moment: the
  // piano needs its lift time, so the release moves that much earlier.
  moveLifts(song, 0, pedalTimeMs);
}

void moveLifts(Song& song, long fromMs, long toMs) {
  const long from = std::labs(fromMs);
  const long to = std::labs(toMs);
  if (from == to) return;
  const Timeline t = timeline(song);
  const long first = bodyStart(song) + 1;
  const long n = song.eventCount;
  if (first > n) return;
  struct Mark {
    long line;
    std::size_t item;
    long long time;
    char direction;
  };
  std::vector<Mark> marks;
  for (long i = first; i <= n; ++i) {
    const std::string& text = song.at(i).extras().pedalMarks;
    if (text.empty()) continue;
    const std::vector<PedalItem> items = parseItems(text);
    for (std::size_t k = 0; k < items.size(); ++k) {
      if (items[k].letter != kSustain) continue;
      marks.push_back({i, k, t.time[static_cast<std::size_t>(i)] + items[k].offset, items[k].direction});
    }
  }
  std::stable_sort(marks.begin(), marks.end(), [](const Mark& a, const Mark& b) { return a.time < b.time; });

  // The lifts to move, and where to: `to` before their press, but never
  // back to the movement before them (a short measure then shares its time
  // between the pedal down and the lift) nor before the song's first line.
  struct Move {
    Mark lift;
    long long time;
  };
  std::vector<Move> moves;
  const long long earliest = t.time[static_cast<std::size_t>(first)];
  for (std::size_t m = 0; m + 1 < marks.size(); ++m) {
    const Mark& lift = marks[m];
    const Mark& press = marks[m + 1];
    if (lift.direction != kRelease || press.direction != kPress || press.time - lift.time != from) continue;
    long long time = std::max(press.time - to, earliest);
    if (m > 0 && time <= marks[m - 1].time) time = marks[m - 1].time + (press.time - marks[m - 1].time) / 2;
    moves.push_back({lift, time});
  }
  if (moves.empty()) return;

  // Out of their lines (the items of a line by number, so the later ones
  // of a line first), then in at their new moment.
  std::vector<std::pair<long, std::size_t>> out;
  for (const Move& move : moves) out.emplace_back(move.lift.line, move.lift.item);
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first < b.first : a.second > b.second;
  });
  for (const auto& [line, item] : out) {
    std::string& text = song.at(line).editExtras().pedalMarks;
    std::vector<PedalItem> items = parseItems(text);
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(item));
    text = itemsText(items);
  }
  for (const Move& move : moves) {
    const long l = lineAt(song, t, first, move.time);
    mergeMark(song.at(l).editExtras().pedalMarks, kSustain, kRelease,
              static_cast<long>(std::max(0LL, move.time - t.time[static_cast<std::size_t>(l)])));
  }
}

void DureePedPourCentDepuisPPP(Song& song) {
  const long n = song.eventCount;
  bool anyPedal = false;
  for (long i = 1; i <= n && !anyPedal; ++i) anyPedal = song.at(i).kind.code() == EventKind::Pedal;
  if (!anyPedal) return;
  const long from = bodyStart(song);
  for (long i = from; i <= n; ++i) song.at(i).ifExtras([](auto& extras) { extras.pedalMarks.clear(); });

  // One press and one release per pedal and instant: the others are
  // emptied (their delay stays, so that nothing moves in time).
  long groupStart = from + 1;
  while (groupStart <= n) {
    long groupEnd = groupStart;
    while (groupEnd < n && song.at(groupEnd).delay <= 0) ++groupEnd;
    bool seen[2][4] = {};
    for (long k = groupStart; k <= groupEnd; ++k) {
      Event& e = song.at(k);
      const EventKind kind = e.kind.code();
      if (!song::isPedal(kind) || e.note < 1 || e.note > 3) continue;
      bool& first = seen[kind == EventKind::Pedal ? 0 : 1][e.note];
      if (!first) {
        first = true;
        continue;
      }
      e.kind = "";
      e.note = 0;
      e.velocity = 0;
    }
    groupStart = groupEnd + 1;
  }

  const Timeline t = timeline(song);
  StoreWriter store(song);
  static constexpr char kLetters[] = {kSustain, kSostenuto, kSoft};
  for (std::size_t m = 0; m < t.measures.size(); ++m) {
    const Measure& measure = t.measures[m];
    const long end = m + 1 < t.measures.size() ? t.measures[m + 1].line : n + 1;
    for (long b = measure.line; b < end; ++b) {
      const Event& e = song.at(b);
      const EventKind kind = e.kind.code();
      if (!song::isPedal(kind) || e.note < 1 || e.note > 3) continue;
      const char letter = kLetters[e.note - 1];
      const bool release = kind == EventKind::PedalStar;
      const long long p = t.time[static_cast<std::size_t>(b)] - measure.start;
      if (p == 0 && m > 0 && t.measures[m - 1].length > 0) {
        // A movement on the bar line is the end of the previous measure,
        // presses as well as releases: a re-pedalling written on the bar
        // then comes back as a release and a press on one line, which is
        // what gives the piano its lift before the bar.
        store.measure(t.measures[m - 1].number);
        store.item(letter, release ? -1.0F : 1.0F);
        continue;
      }
      // At the song's first bar there is nothing to release.
      if (p == 0 && release) continue;
      if (measure.length <= 0) continue;
      const float fraction = static_cast<float>(static_cast<double>(p) / static_cast<double>(measure.length));
      store.measure(measure.number);
      store.item(letter, release ? -fraction : fraction);
    }
  }
}

}  // namespace lyravo::adapt::pedal
