#include "song/Expand.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "base/Text.h"
#include "song/SongReader.h"
#include "song/SongTable.h"

namespace lyravo::song {

namespace {

std::size_t idx(long i) { return static_cast<std::size_t>(i); }

// The section a play-order entry names (its sign only marks a repeat that
// goes on in the same measure), in a width where no entry overflows.
long sectionOf(int entry) { return std::labs(static_cast<long>(entry)); }

// A measure number of the score as the label shows it: the number at the
// start of the text, written back without blanks.
std::string numberText(const std::string& text) {
  const char* s = text.c_str();
  char* end = nullptr;
  double v = std::strtod(s, &end);
  if (end == s || !std::isfinite(v)) return std::to_string(base::roundedLeadingNumber(text));
  if (v == std::floor(v) && std::fabs(v) < 1e15) return std::to_string(static_cast<long long>(v));
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

bool allMeasureNumbersEmpty(const Song& song) {
  for (long i = 1; i <= song.rawLineCount; ++i) {
    if (!song.raw[idx(i)].measureNumber.empty()) return false;
  }
  return true;
}

// A file without measure numbers: a measure start goes before an
// accompaniment that starts without one, then the measure starts are
// numbered 1, 2, 3, ...
void numberRawMeasures(Song& song) {
  long first = 0;
  for (long i = 1; i <= song.rawLineCount; ++i) {
    const std::string& k = song.raw[idx(i)].kind;
    if (k == "FA" || isMeasureStart(k)) {
      first = i;
      break;
    }
  }
  if (first == 0) return;
  if (song.raw[idx(first)].kind == "FA" && first < song.rawLineCount) {
    RawLine measure;
    measure.kind = "F1E";
    song.raw.insert(song.raw.begin() + first, measure);
    ++song.rawLineCount;
    for (int i = 1; i <= song.playOrderCount; ++i) {
      if (song.playOrderRawStart[idx(i)] >= first) ++song.playOrderRawStart[idx(i)];
    }
  }
  long n = 0;
  for (long i = first; i <= song.rawLineCount; ++i) {
    if (isMeasureStart(song.raw[idx(i)].kind)) song.raw[idx(i)].measureNumber = std::to_string(++n);
  }
}

long nextMarkerAfter(const Song& song, long h) {
  for (long r = h + 1; r <= song.rawLineCount; ++r) {
    if (isSectionMarker(song.raw[idx(r)].kind)) return r;
  }
  return 0;
}

// Last raw line of play-order entry i.
long sectionEnd(const Song& song, int i) {
  const long h = song.playOrderRawStart[idx(i)];
  const long n = sectionOf(song.playOrder[idx(i)]);
  auto beforeNextMarker = [&] {
    long m = nextMarkerAfter(song, std::max(h, 0L));
    return m > 0 ? m - 1 : song.rawLineCount;
  };
  if (i < song.playOrderCount) {
    if (sectionOf(song.playOrder[idx(i + 1)]) == n + 1) return song.playOrderRawStart[idx(i + 1)] - 1;
    return beforeNextMarker();
  }
  long highest = 0;
  for (int j = 1; j <= song.playOrderCount; ++j) highest = std::max(highest, sectionOf(song.playOrder[idx(j)]));
  if (n == highest) return song.rawLineCount;
  for (int j = song.playOrderCount; j >= 1; --j) {
    if (sectionOf(song.playOrder[idx(j)]) == n + 1) return song.playOrderRawStart[idx(j)] - 1;
  }
  return beforeNextMarker();
}

void copyRawLine(const RawLine& r, Event& e) {
  e.staff = r.staff;
  e.kind = r.kind;
  e.note = r.note;
  e.velocity = r.velocity;
  e.delay = r.delay;
  e.delayMs = r.delay;
}

}  // namespace

void computePlayOrderStarts(Song& song) {
  std::vector<long> markers;  // markers[k] = raw line of marker k (counted from 0)
  for (long r = 1; r <= song.rawLineCount; ++r) {
    if (isSectionMarker(song.raw[idx(r)].kind)) markers.push_back(r);
  }
  song.playOrderRawStart.assign(idx(song.playOrderCount) + 1, 0);
  for (int i = 1; i <= song.playOrderCount; ++i) {
    const auto k = static_cast<std::size_t>(sectionOf(song.playOrder[idx(i)]));
    song.playOrderRawStart[idx(i)] = k < markers.size() ? markers[k] : 0;
  }
}

bool Developper(Song& song) {
  computePlayOrderStarts(song);
  if (allMeasureNumbersEmpty(song)) numberRawMeasures(song);

  // Sections to copy, in play order; a song without a play order plays its
  // raw table once, in file order, rather than nothing at all.
  struct Range {
    long first, last;
    bool skipMeasure;
  };
  std::vector<Range> ranges;
  if (song.playOrderCount == 0) {
    ranges.push_back({1, song.rawLineCount, false});
  } else {
    ranges.push_back({1, song.playOrderRawStart[1] - 1, false});
    for (int i = 1; i <= song.playOrderCount; ++i) {
      // An entry whose section never occurs copies from the start.
      long h = std::max(song.playOrderRawStart[idx(i)], 1L);
      ranges.push_back({h, std::min(sectionEnd(song, i), song.rawLineCount), song.playOrder[idx(i)] < 0});
    }
  }
  long total = 0;
  for (const Range& r : ranges) total += std::max(0L, r.last - r.first + 1);
  if (total > kMaxEvents) {
    resetEvents(song, 0, 0);
    CalculerTableauFR(song);
    return false;
  }
  resetEvents(song, 0, roomyCapacity(total));

  long w = 0;
  long measure = 0;
  int phrase = 0;
  bool skip = false;
  for (std::size_t k = 0; k < ranges.size(); ++k) {
    const Range& r = ranges[k];
    const bool preamble = k == 0 && song.playOrderCount > 0;
    if (r.skipMeasure) skip = true;
    for (long h = r.first; h <= r.last; ++h) {
      const RawLine& raw = song.raw[idx(h)];
      if (skip && isMeasureStart(raw.kind)) {
        skip = false;  // a repeat that goes on in the same measure
        continue;
      }
      song.events.emplace_back();
      Event& e = song.events.back();
      ++w;
      copyRawLine(raw, e);
      e.redirect = w;
      if (e.staff <= 0) e.staff = 1;
      if (e.kind == "FR") e.velocity = phrase++;  // phrase ordinals in table order, first 0
      if (preamble) continue;
      if (isMeasureStart(raw.kind) && raw.kind.find('?') != std::string::npos) {
        e.editExtras().measureLabel = std::to_string(++measure) + "/?";
      } else if (!raw.measureNumber.empty()) {
        e.editExtras().measureLabel = std::to_string(++measure) + "/" + numberText(raw.measureNumber);
        song.measuresAbsent = false;
      }
    }
  }
  song.eventCount = w;

  if (song.measuresAbsent) {
    long n = 0;
    for (long i = 1; i <= w; ++i) {
      if (isMeasureStart(song.at(i).kind)) {
        ++n;
        song.at(i).editExtras().measureLabel = std::to_string(n) + "/" + std::to_string(n);
      }
    }
  }
  CalculerTableauFR(song);
  return true;
}

void computeVelocityMaps(Song& song, SongSettings& s) {
  song.songFMVelocityMin = song.songFAVelocityMin = 127;
  song.songFMVelocityMax = song.songFAVelocityMax = 0;
  for (long i = 1; i <= song.rawLineCount; ++i) {
    const RawLine& r = song.raw[idx(i)];
    if (r.velocity < 1 || r.kind == "FMes" || r.kind == "FArm") continue;
    if (r.kind.starts_with("FA")) {
      song.songFAVelocityMin = std::min(song.songFAVelocityMin, r.velocity);
      song.songFAVelocityMax = std::max(song.songFAVelocityMax, r.velocity);
    } else if (r.kind.starts_with("FM")) {
      song.songFMVelocityMin = std::min(song.songFMVelocityMin, r.velocity);
      song.songFMVelocityMax = std::max(song.songFMVelocityMax, r.velocity);
    }
  }
  if (song.songFMVelocityMin == song.songFMVelocityMax) song.songFMVelocityMax = song.songFMVelocityMin + 1;
  if (song.songFAVelocityMin == song.songFAVelocityMax) song.songFAVelocityMax = song.songFAVelocityMin + 1;

  auto orDefault = [](int& v, int def) {
    if (v <= 1) v = def;
  };
  orDefault(s.fmVelocityMin, 50);
  orDefault(s.fmVelocityMax, 70);
  orDefault(s.faVelocityMin, 40);
  orDefault(s.faVelocityMax, 70);
  orDefault(s.midVelocityMin, 40);
  orDefault(s.midVelocityMax, 70);

  buildVelocityMap(song.velocityMapFM, song.songFMVelocityMin, song.songFMVelocityMax, s.fmVelocityMin,
                   s.fmVelocityMax);
  buildVelocityMap(song.velocityMapFA, song.songFAVelocityMin, song.songFAVelocityMax, s.faVelocityMin,
                   s.faVelocityMax);
}

void buildVelocityMap(std::array<int, 128>& map, int songMin, int songMax, int lo, int hi) {
  map[0] = 0;
  for (int v = 1; v <= 127; ++v) {
    int value = lo;
    if (lo + 1 < hi && songMin < songMax) {
      const float f = static_cast<float>(v - songMin) / static_cast<float>(songMax - songMin);
      value = lo + static_cast<int>(std::floor(f * static_cast<float>(hi - lo)));
    }
    // Velocities outside the written range are extrapolated; what leaves
    // must still be a velocity a note-on can carry.
    map[idx(v)] = std::clamp(value, kLowestVelocity, kHighestVelocity);
  }
}

// One walk over the table, writing a new one: scanning to the neighbouring
// time signatures and shifting the table once per empty measure made a short
// section repeated through a long play order take half a minute to open.
// The result is the one the measure-by-measure repair gives: each empty
// measure gets the average measure length of the stretch between the time
// signatures around it (as that stretch stands after the repairs before it),
// taken from the last line with a length before it.
long repairEmptyMeasures(Song& song) {
  const long first = std::max(song.sectionStartOr0(2), 1L);
  const long count = song.eventCount;
  if (first > count) return 0;

  // The stretches between time signatures that follow `first`: their time
  // and their measure starts.
  std::vector<long> stretchTime(1, 0);
  std::vector<long> stretchMeasures(1, 0);
  for (long j = first; j <= count; ++j) {
    const Event& x = song.at(j);
    if (x.kind == "FMes") {
      if (j > first) {
        stretchTime.push_back(0);
        stretchMeasures.push_back(0);
      }
      continue;
    }
    if (x.delay > 0) stretchTime.back() += x.delay;
    if (isMeasureStart(x.kind)) ++stretchMeasures.back();
  }

  // The first empty measure that takes a line, if any: until then nothing
  // moves, so the walk reads the table in place, and a song without one
  // (the usual case) is left as it is, with no second table built.
  const auto repairs = [&](auto&& line, auto&& delayAt, auto&& keep, auto&& fill) {
    long sum = 0;
    bool seenMeasure = false;
    std::size_t stretch = 0;
    std::size_t donor = 0;  // last line after `first` with a length (0: none)
    std::size_t donorStretch = 0;
    for (long m = first; m <= count; ++m) {
      const Event& e = line(m);
      const bool measureMarker = e.kind.code() == EventKind::MeasureMarker;
      const long delay = e.delay;
      if (isMeasureStart(e.kind)) {
        if (sum == 0 && seenMeasure) {
          const long measures = stretchMeasures[stretch];
          const long a =
              measures > 0 ? std::lround(std::nearbyint(static_cast<double>(stretchTime[stretch]) / measures)) : 0;
          if (donor > 0 && a > 0 && delayAt(donor) > a) {
            stretchTime[donorStretch] -= a;
            stretchTime[stretch] += a;
            donor = fill(donor, a);
            if (donor == 0) return;
            donorStretch = stretch;
          }
        }
        seenMeasure = true;
        sum = 0;
      } else if (!measureMarker && delay > 0) {
        sum += delay;
      }
      const std::size_t at = keep(m);
      if (!measureMarker && delay > 0 && at > static_cast<std::size_t>(first)) {
        donor = at;
        donorStretch = stretch;
      }
      if (measureMarker && m > first) ++stretch;
    }
  };
  bool anyRepair = false;
  {
    const std::vector<long> time = stretchTime;
    repairs([&song](long m) -> const Event& { return song.at(m); },
            [&song](std::size_t l) { return song.at(static_cast<long>(l)).delay; },
            [](long m) { return static_cast<std::size_t>(m); },
            [&anyRepair](std::size_t, long) -> std::size_t {
              anyRepair = true;
              return 0;
            });
    stretchTime = time;
  }
  if (!anyRepair) return 0;

  std::vector<long> redirects;  // the redirect column stays with the places
  redirects.reserve(static_cast<std::size_t>(count) + 1);
  for (long j = 0; j <= count; ++j) redirects.push_back(song.at(j).redirect);
  // The lines are moved into the repaired table: the old one is dropped.
  std::vector<Event> out;
  // The repaired table keeps the room the loader gave the table.
  out.reserve(std::max(song.events.capacity(), static_cast<std::size_t>(roomyCapacity(count)) + 1));
  for (long j = 0; j < first; ++j) out.push_back(std::move(song.at(j)));
  long inserted = 0;
  repairs([&song](long m) -> const Event& { return song.at(m); }, [&out](std::size_t l) { return out[l].delay; },
          [&song, &out](long m) {
            out.push_back(std::move(song.at(m)));
            return out.size() - 1;
          },
          [&out, &inserted](std::size_t donor, long a) -> std::size_t {
            out[donor].delay -= a;
            Event filler;
            filler.delay = a;
            filler.delayMs = a;
            out.push_back(std::move(filler));
            ++inserted;
            return out.size() - 1;
          });
  if (inserted == 0) return 0;

  // What an insertion leaves behind: the redirect column stays with the
  // places (new places point at themselves), every non-zero latency link
  // grows by one per inserted line, and spare slots after the table are
  // used up before the table grows.
  for (long j = 1; j < static_cast<long>(out.size()); ++j) {
    Event& x = out[idx(j)];
    x.redirect = static_cast<std::int32_t>(j <= count ? redirects[idx(j)] : j);
    if (x.extras().latencyLink > 0) x.editExtras().latencyLink += inserted;
    else if (x.extras().latencyLink < 0) x.editExtras().latencyLink = std::min(0L, x.extras().latencyLink + inserted);
  }
  const std::size_t spare = song.events.size() > idx(count) + 1 ? song.events.size() - idx(count) - 1 : 0;
  const std::size_t keep = spare > idx(inserted) ? spare - idx(inserted) : 0;
  out.insert(out.end(), std::make_move_iterator(song.events.end() - static_cast<std::ptrdiff_t>(spare)),
             std::make_move_iterator(song.events.end() - static_cast<std::ptrdiff_t>(spare - keep)));
  song.events = std::move(out);
  song.eventCount = count + inserted;
  return inserted;
}

long computeStaffList(Song& song) {
  bool used[101] = {};
  for (long i = 1; i <= song.eventCount; ++i) {
    int s = song.at(i).staff;
    if (s >= 1 && s <= 100) used[s] = true;
  }
  song.staffList.assign(1, 0);
  for (int s = 1; s <= 100; ++s) {
    if (used[s]) song.staffList.push_back(s);
  }
  const long count = static_cast<long>(song.staffList.size()) - 1;
  song.staffList.push_back(101);
  song.staffList.push_back(102);
  return count;
}

void renameMelodyDoubling(Song& song) {
  struct Entry {
    long a = -1, b = -1, line = 0;
  };
  std::vector<Entry> chord;
  for (long i = 1; i <= song.eventCount; ++i) {
    Event& e = song.at(i);
    if (e.kind == "FM+") {
      auto it = std::find_if(chord.begin(), chord.end(), [&](const Entry& x) { return x.a == e.note; });
      if (it != chord.end()) it->b = e.note;
      else chord.push_back({-1, e.note, 0});
    } else if (e.kind == "FA-") {
      auto it = std::find_if(chord.begin(), chord.end(), [&](const Entry& x) { return x.b == e.note; });
      if (it != chord.end()) {
        it->a = e.note;
        it->line = i;
      } else {
        chord.push_back({e.note, -1, i});
      }
    }
    if (e.delay <= 0) continue;
    for (const Entry& x : chord) {
      if (x.line == 0) continue;
      song.at(x.line).kind = "FA-m";
      for (long j = x.line + 1; j <= song.eventCount; ++j) {
        if (song.at(j).kind == "nFA-" && song.at(j).note == x.a) {
          song.at(j).kind = "nFA-m";
          break;
        }
      }
    }
    chord.clear();
  }
}

void findLastMelodyLine(Song& song) {
  song.lastMelodyLine = 0;
  const long first = song.sectionStartOr0(2);
  for (long i = song.eventCount; i >= std::max(first, 1L); --i) {
    const std::string& k = song.at(i).kind;
    if (k == "FM" || k == "FM+") {
      song.lastMelodyLine = i;
      return;
    }
  }
}

void setStartPosition(Song& song) {
  int k = song.sectionCount;
  for (int j = 1; j <= song.sectionCount; ++j) {
    if (song.sectionOrdinal[idx(j)] > 0) {
      k = j;
      break;
    }
  }
  song.currentSection = k;
  song.shownSection = k;
  // A song without sections starts at its first line, not at the unused 0.
  song.currentLine = std::max(song.sectionStartOr0(k), 1L);
}

void keepAutomaticMeasureNumbers(Song& song) {
  if (!song.measuresAbsent) return;
  long n = 0;
  for (long i = std::max(song.sectionStartOr0(2), 1L); i <= song.eventCount; ++i) {
    if (!isMeasureStart(song.at(i).kind)) continue;
    ++n;
    if (i <= song.rawLineCount) song.raw[idx(i)].measureNumber = std::to_string(n);
  }
  if (n > 0) song.measuresAbsent = false;
}

}  // namespace lyravo::song
