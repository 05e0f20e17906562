#include "adapt/notes/NoteLengths.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "adapt/SongLines.h"
#include "song/SongSettings.h"
#include "song/SongTable.h"

namespace lyravo::adapt::notes {

namespace {

using song::Event;
using song::Song;

long delayOf(const Event& e, bool actual) { return actual ? actualDelay(e) : nominalDelay(e); }

// The line that takes over the delay of a note-off leaving its place: the
// nearest earlier line (not before `first`) that is a note or has a delay of
// its own. A pedal line is passed over: its delay moves the pedal, not the
// music. Everything from there on keeps its time, only the lines of no
// duration between it and the note-off come with the note-off's delay.
long donorLine(const Song& song, long from, long first, bool actual) {
  for (long x = from; x >= first && x >= 1; --x) {
    const Event& e = song.at(x);
    if (std::string_view(e.kind).starts_with("Ped")) continue;
    if (isNoteText(e.kind) || delayOf(e, actual) > 0) return x;
  }
  return 0;
}

void giveDelay(Song& song, long from, long to) {
  if (to == 0) return;
  Event& f = song.at(from);
  Event& t = song.at(to);
  t.delay += f.delay;
  t.delayMs += f.delayMs;
  f.delay = 0;
  f.delayMs = 0;
}

// The delay of `line` is shared with the note-off placed right after it:
// `part` (nominal or actual, as `actual` says) stays with the line, the
// rest goes to the note-off. The other measure follows in proportion, so
// that both sums stay what they were.
void splitDelay(Song& song, long line, long noteOff, long part, bool actual) {
  Event& l = song.at(line);
  Event& off = song.at(noteOff);
  const long whole = actual ? l.delayMs : l.delay;
  const long other = actual ? l.delay : l.delayMs;
  long otherPart = other;
  if (whole > 0) {
    otherPart = static_cast<long>(std::lround(static_cast<double>(other) * static_cast<double>(part) / static_cast<double>(whole)));
  }
  if (actual) {
    l.delayMs = part;
    off.delayMs = whole - part;
    l.delay = otherPart;
    off.delay = other - otherPart;
  } else {
    l.delay = part;
    off.delay = whole - part;
    l.delayMs = otherPart;
    off.delayMs = other - otherPart;
  }
}

bool sectionMarkerBetween(const Song& song, long a, long b) {
  for (long x = std::min(a, b); x <= std::max(a, b); ++x) {
    if (song::isSectionMarker(song.at(x).kind)) return true;
  }
  return false;
}

template <class T>
void moveFlag(std::vector<T>& flags, long from, long to) {
  const auto at = [&](long i) { return flags.begin() + static_cast<std::ptrdiff_t>(i); };
  if (from < to) std::rotate(at(from), at(from + 1), at(to + 1));
  else if (to < from) std::rotate(at(to), at(from), at(from + 1));
}

}  // namespace

int AllongerNotesCourtes(Song& song, long shortestMs) {
  const long L = shortestMs;
  if (L <= 0) return 0;
  const long n = song.eventCount;
  int lengthened = 0;
  bool markerMoved = false;
  for (long i = bodyStart(song); i <= n; ++i) {
    const std::string kind = song.at(i).kind;
    if (!isNoteOnText(kind)) continue;
    const std::string family = kind.substr(0, 2);
    const std::string offKind = "n" + kind;
    const long note = song.at(i).note;
    const int staff = song.at(i).staff;
    const auto strikes = [&](long x) {
      const Event& e = song.at(x);
      return e.note == note && isNoteOnText(e.kind) && std::string_view(e.kind).starts_with(family);
    };
    // The note's end, unless the note is struck again before it.
    long j = 0;
    for (long x = i + 1; x <= n; ++x) {
      if (strikes(x)) break;
      if (song.at(x).kind == offKind && song.at(x).note == note && song.at(x).staff == staff) {
        j = x;
        break;
      }
    }
    if (j == 0) continue;
    long a = 0;
    for (long x = i; x < j; ++x) a += nominalDelay(song.at(x));
    if (a >= L) continue;
    // Is there room for the longer note before the same note comes again?
    long reach = a;
    for (long x = j; x <= n; ++x) {
      reach += nominalDelay(song.at(x));
      if (reach >= L || (x < n && strikes(x + 1))) break;
    }
    if (reach < L) continue;

    giveDelay(song, j, donorLine(song, j - 1, i, false));
    // The line in whose delay the new end falls.
    long rel = 0;
    long l = 0;
    for (long x = i; x <= n; ++x) {
      if (x == j) continue;
      const long d = nominalDelay(song.at(x));
      if (d > 0 && rel + d >= L) {
        l = x;
        break;
      }
      rel += d;
    }
    if (l == 0) continue;
    const long to = l > j ? l : l + 1;
    markerMoved = markerMoved || sectionMarkerBetween(song, j, to);
    song::moveEvent(song, j, to);
    splitDelay(song, l > j ? l - 1 : l, to, L - rel, false);
    ++lengthened;
  }
  if (markerMoved) song::CalculerTableauFR(song);
  return lengthened;
}

namespace {

// The lines each pass handles: the accompaniment, then the melody (with the
// accompaniment that the loader gave to the melody side); in per-staff
// routing the piano's staves, then the others.
bool inPass(const Event& e, std::string_view onKind, int pass, const Separation& cfg) {
  if (!cfg.twoSynthRouting) {
    const bool first = !cfg.firstPassStaff || cfg.firstPassStaff(e.staff);
    return pass == 1 ? first : !first;
  }
  const bool melodySide = onKind.starts_with("FM") || onKind == "FA-m";
  return pass == 1 ? (onKind.starts_with("FA") && !melodySide) : melodySide;
}

// The pass sends to MIDI channel 2 (a synthesizer, not the piano).
bool onChannel2(int pass, const Separation& cfg) {
  if (!cfg.twoSynthRouting) return false;
  if (cfg.channelLayout == song::ChannelLayout::AllOn2) return true;
  return (pass == 2 && cfg.channelLayout == song::ChannelLayout::Accpt1) || (pass == 1 && cfg.channelLayout == song::ChannelLayout::Accpt2);
}

// A local tempo mark left on a line of no duration by a moved note-off goes
// to the nearest earlier timed line, else to the nearest later one, when
// that line has no mark of its own; otherwise it stays where it is.
void relocateTempoMark(Song& song, long x, long first) {
  for (long y = x - 1; y > first; --y) {
    if (actualDelay(song.at(y)) == 0) continue;
    if (song.at(y).localTempo == 0) {
      song.at(y).localTempo = song.at(x).localTempo;
      song.at(x).localTempo = 0;
      return;
    }
    break;
  }
  for (long y = x + 1; y <= song.eventCount; ++y) {
    if (actualDelay(song.at(y)) == 0) continue;
    if (song.at(y).localTempo == 0) {
      song.at(y).localTempo = song.at(x).localTempo;
      song.at(x).localTempo = 0;
    }
    return;
  }
}

}  // namespace

int SeparerNotesProches(Song& song, const Separation& cfg) {
  const long n = song.eventCount;
  const long S = bodyStart(song);
  int separated = 0;
  bool markerMoved = false;
  std::vector<char> moved(static_cast<std::size_t>(n) + 1, 0);
  for (int pass = 1; pass <= 2; ++pass) {
    // A repetition is separated once, whichever note-off reaches it first.
    std::vector<char> handled(static_cast<std::size_t>(n) + 1, 0);
    for (long k = S; k <= n; ++k) {
      const Event& off = song.at(k);
      if (!isNoteOffText(off.kind)) continue;
      const std::string onKind = off.kind.substr(1);
      if (!inPass(off, onKind, pass, cfg)) continue;
      const long note = off.note;
      long m = 0;
      for (long x = k - 1; x >= S; --x) {
        // Its own note-on: the same staff may share the key with another.
        if (song.at(x).kind == onKind && song.at(x).note == note && song.at(x).staff == off.staff) {
          m = x;
          break;
        }
      }
      if (m == 0) continue;
      long N = 0;
      for (long x = m; x < k; ++x) N += actualDelay(song.at(x));
      const auto repeats = [&](const Event& e) {
        return e.note == note && (e.kind == onKind || (pass == 2 && onKind == "FA-m" && e.kind == "FM"));
      };
      long w = 0;
      long U = actualDelay(off);
      for (long x = k + 1; x <= n && U < kSeparatedSilenceMs; ++x) {
        if (repeats(song.at(x))) {
          w = x;
          break;
        }
        U += actualDelay(song.at(x));
      }
      if (w == 0 || U >= kSeparatedSilenceMs || handled[static_cast<std::size_t>(w)]) continue;
      const long G = cfg.organ || onChannel2(pass, cfg) ? cfg.gapMs : std::min(N + U, kLongestGapMs);
      if (N + U < G + kShortestSeparatedMs) continue;
      // The line in whose delay the note-off must now sound.
      long s = 0;
      long v = w;
      while (v > m) {
        s += actualDelay(song.at(--v));
        if (s >= G) break;
      }
      if (s < G) continue;
      long slotStart = k;
      while (slotStart - 1 >= 1 && actualDelay(song.at(slotStart - 1)) == 0) --slotStart;
      handled[static_cast<std::size_t>(w)] = 1;
      // Already far enough from the repetition, or nothing to move it after.
      if (v >= slotStart || v <= S) continue;

      giveDelay(song, k, donorLine(song, k - 1, m, true));
      long total = 0;
      for (long x = v; x < w; ++x) total += actualDelay(song.at(x));
      markerMoved = markerMoved || sectionMarkerBetween(song, v + 1, k);
      song::moveEvent(song, k, v + 1);
      moveFlag(moved, k, v + 1);
      splitDelay(song, v, v + 1, total - G, true);
      moved[static_cast<std::size_t>(v + 1)] = 1;
      ++separated;
    }
  }
  for (long x = S + 1; x <= n; ++x) {
    if (moved[static_cast<std::size_t>(x)] && song.at(x).localTempo != 0 && actualDelay(song.at(x)) == 0) {
      relocateTempoMark(song, x, S);
    }
  }
  if (markerMoved) song::CalculerTableauFR(song);
  return separated;
}

}  // namespace lyravo::adapt::notes
