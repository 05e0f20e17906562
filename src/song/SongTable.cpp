#include "song/SongTable.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace lyravo::song {

namespace {

// The measure start that a phrase marker belongs to: the labelled line of
// the chord that holds the marker (the run of lines without time from `s`
// to the first line with time, `e`), else the nearest labelled line at or
// before the end of that chord, not before the first playable line. 0 when
// there is none.
//
// The markers are met in table order, and every marker of one chord gives
// the same answer: the chord is searched once, when its first marker comes.
// A song whose empty measures make one chord of thousands of lines, with a
// marker in each repeat, would otherwise search that chord once per marker.
class MarkerMeasures {
 public:
  MarkerMeasures(const Song& song, long firstPlayable) : song_(song), firstPlayable_(firstPlayable) {}

  // Called for every line i in order, after the lines before it were seen.
  void see(long i) {
    const Event& e = song_.at(i);
    if (e.delay > 0) lastTimed_ = i;
    if (hasMeasureLabel(e)) lastLabelled_ = i;
  }

  // For the marker at line i, before see(i).
  long of(long i) {
    const long n = song_.eventCount;
    // Back over the lines without time before the marker, not past the
    // first playable line.
    const long s = i - 1 <= firstPlayable_ ? i : std::max(lastTimed_ + 1, firstPlayable_ + 1);
    if (s == chordStart_) return answer_;
    chordStart_ = s;
    long e = s;
    while (e < n && song_.at(e).delay <= 0) ++e;
    answer_ = 0;
    for (long j = s; j <= e && j <= n; ++j) {
      if (hasMeasureLabel(song_.at(j))) return answer_ = j;
    }
    // None in the chord: the line after it, else the last labelled line
    // before it. The lines from s to the marker are in the chord and hold
    // no label, so that is the last labelled line seen so far.
    const long after = std::min(e + 1, n);
    if (after > e && after > firstPlayable_ && hasMeasureLabel(song_.at(after))) return answer_ = after;
    if (lastLabelled_ > firstPlayable_) answer_ = lastLabelled_;
    return answer_;
  }

 private:
  const Song& song_;
  const long firstPlayable_;
  long lastTimed_ = 0;
  long lastLabelled_ = 0;
  long chordStart_ = -1;
  long answer_ = 0;
};

// The line numbers of a sub-event list ("12;15;") passed through `renumber`;
// the list keeps its form, one number and ";" per entry.
template <class F>
void renumberLineList(std::string& list, F renumber) {
  if (list.empty()) return;
  std::string out;
  out.reserve(list.size() + 4);
  std::size_t start = 0;
  while (start < list.size()) {
    const std::size_t semi = list.find(';', start);
    if (semi == std::string::npos) {
      out.append(list, start, std::string::npos);  // a tail without ";" is no entry
      break;
    }
    const std::string_view item(list.data() + start, semi - start);
    long line = 0;
    bool number = false;
    for (char c : item) {
      if (c >= '0' && c <= '9') {
        line = line * 10 + (c - '0');
        number = true;
      } else if (number || c != ' ') {
        break;
      }
    }
    if (number) out += std::to_string(renumber(line));
    else out.append(item);
    out += ';';
    start = semi + 1;
  }
  list = std::move(out);
}

}  // namespace

long slotOfStaff(const Song& song, long staff) {
  const long last = std::min<long>(song.staffCount + 2, static_cast<long>(song.staffList.size()) - 1);
  for (long k = 1; k <= last; ++k) {
    if (song.staffList[static_cast<std::size_t>(k)] == staff) return k;
  }
  return kNoSlot;
}

void CalculerTableauFR(Song& song) {
  song.sectionStart.assign(1, 0);
  song.sectionOrdinal.assign(1, 0);
  song.sectionOrdinalA.assign(1, 0);
  song.sectionCount = 0;
  // The scans below stop at the first playable line, which is the second
  // marker of the table; find it before the index is rebuilt.
  long firstPlayable = 0;
  int seen = 0;
  for (long i = 1; i <= song.eventCount && seen < 2; ++i) {
    if (isSectionMarker(song.at(i).kind) && ++seen == 2) firstPlayable = i;
  }

  int phrase = -1;
  MarkerMeasures measures(song, firstPlayable);
  for (long i = 1; i <= song.eventCount; ++i) {
    Event& e = song.at(i);
    if (e.kind == "FS" || e.kind == "fs") {
      song.sectionStart.push_back(i);
      song.sectionOrdinal.push_back(0);
      song.sectionOrdinalA.push_back(0);
      ++song.sectionCount;
    } else if (e.kind == "FR") {
      ++phrase;
      song.sectionStart.push_back(i);
      song.sectionOrdinal.push_back(phrase);
      song.sectionOrdinalA.push_back(phrase);
      ++song.sectionCount;
      const long m = measures.of(i);
      if (m > 0) song.at(m).editExtras().phraseOfLine = phrase;
    }
    if (hasMeasureLabel(e)) e.editExtras().phraseOfLine = phrase;
    measures.see(i);
  }
}

void insertEvent(Song& song, long p) {
  const long old = song.eventCount;
  if (p < 1 || p > old + 1) return;
  auto& ev = song.events;
  if (static_cast<long>(ev.size()) < old + 1) ev.resize(static_cast<std::size_t>(old + 1));
  // A spare slot after the table takes the last line; otherwise the table
  // grows by one, into the room the loader reserved when there is any.
  if (static_cast<long>(ev.size()) == old + 1) ev.emplace_back();
  const auto renumber = [p](long line) { return line >= p ? line + 1 : line; };
  const auto relink = [&renumber](Event& e) {
    e.ifExtras([&renumber](EventExtras& x) {
      if (x.latencyLink != 0) ++x.latencyLink;
      renumberLineList(x.subEventLines, renumber);
    });
  };
  // One walk over the table: each line is renumbered while it moves one
  // place down (it is in the cache then), instead of a second pass over a
  // table that may be tens of megabytes long. eventRedirect does not move
  // with the lines: each place keeps its value, and the new last line gets
  // its own index.
  for (long j = old; j >= p; --j) {
    Event& to = song.at(j + 1);
    const long place = to.redirect;
    to = std::move(song.at(j));
    to.redirect = place;
    relink(to);
  }
  song.at(old + 1).redirect = old + 1;
  const long place = song.at(p).redirect;
  song.at(p) = Event{};
  song.at(p).redirect = place;
  for (long j = 1; j < p; ++j) relink(song.at(j));
  song.eventCount = old + 1;
}

void moveEvent(Song& song, long from, long to) {
  const long n = song.eventCount;
  if (from < 1 || from > n || to < 1 || to > n || from == to) return;
  auto& ev = song.events;
  const auto at = [&](long i) { return ev.begin() + static_cast<std::ptrdiff_t>(i); };
  if (from < to) std::rotate(at(from), at(from + 1), at(to + 1));
  else std::rotate(at(to), at(from), at(from + 1));
  // Where each line now is: the moved line at `to`, the lines between one place over.
  const auto newPlace = [from, to](long line) {
    if (line == from) return to;
    if (from < to && line > from && line <= to) return line - 1;
    if (to < from && line >= to && line < from) return line + 1;
    return line;
  };
  const long lo = std::min(from, to), hi = std::max(from, to);
  // The redirect column belongs to the places: put it back as it was.
  std::vector<long> redirects;
  redirects.reserve(static_cast<std::size_t>(hi - lo + 1));
  for (long j = lo; j <= hi; ++j) redirects.push_back(song.at(newPlace(j)).redirect);
  for (long j = lo; j <= hi; ++j) song.at(j).redirect = redirects[static_cast<std::size_t>(j - lo)];
  for (long j = 1; j <= n; ++j) {
    song.at(j).ifExtras([&newPlace, lo, hi](EventExtras& x) {
      if (x.latencyLink >= lo && x.latencyLink <= hi) x.latencyLink = newPlace(x.latencyLink);
      renumberLineList(x.subEventLines, newPlace);
    });
  }
}

void resetEvents(Song& song, long count, long capacity) {
  song.events.clear();
  song.events.reserve(static_cast<std::size_t>(std::max(capacity, count) + 1));
  song.events.resize(static_cast<std::size_t>(count + 1));
  song.eventCount = count;
}

}  // namespace lyravo::song
