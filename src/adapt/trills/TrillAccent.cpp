#include "adapt/trills/TrillAccent.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "adapt/SongLines.h"
#include "song/SongSettings.h"
#include "song/SongTable.h"

namespace lyravo::adapt::trills {

namespace {

using song::Event;
using song::Song;

// The time a line adds for the detection: pedal lines never count.
long trillDelay(const Event& e) { return std::string_view(e.kind).starts_with("Ped") ? 0 : actualDelay(e); }

bool isSixKinds(std::string_view k) {
  return k == "FM" || k == "FM+" || k == "FA" || k == "FA+" || k == "FA-" || k == "FA-m";
}

// The note-ons that reach the piano on MIDI channel 1.
class Examined {
 public:
  Examined(const Song& song, const TrillSettings& cfg) : song_(song), cfg_(cfg) {
    const bool imported = song.imported();
    if (!cfg.twoSynthRouting) {
      perStaff_ = true;
      return;
    }
    switch (cfg.channelLayout) {
      case song::ChannelLayout::AllOn1: kinds_ = {"FA", "FA+", "FA-", "FM", "FM+", "FA-m"}; break;
      case song::ChannelLayout::Accpt1: kinds_ = {"FA", "FA+", "FA-"}; break;
      case song::ChannelLayout::Accpt2: kinds_ = {"FM", "FM+", "FA-m"}; break;
      case song::ChannelLayout::AllOn2:
        if (imported) kinds_ = {"FM", "FM+", "FA-m"};
        break;
      default: break;
    }
  }
  bool operator()(long line) const {
    const Event& e = song_.at(line);
    if (perStaff_) return isSixKinds(e.kind) && cfg_.pianoStaff && cfg_.pianoStaff(e.staff);
    for (const char* k : kinds_) {
      if (e.kind == k) return true;
    }
    return false;
  }

 private:
  const Song& song_;
  const TrillSettings& cfg_;
  bool perStaff_ = false;
  std::vector<const char*> kinds_;
};

// The time of each line's event from line S, as the detection counts it.
std::vector<long long> timesFrom(const Song& song, long S) {
  std::vector<long long> time(static_cast<std::size_t>(song.eventCount + 2), 0);
  long long now = 0;
  for (long x = S; x <= song.eventCount; ++x) {
    time[static_cast<std::size_t>(x)] = now;
    now += trillDelay(song.at(x));
  }
  time[static_cast<std::size_t>(song.eventCount + 1)] = now;
  return time;
}

// The examined lines of each note, in line order, each note with a cursor
// that only moves forward: the detection walks the song once, and each
// look-up costs what its cursor moves.
class NoteLines {
 public:
  NoteLines(const Song& song, long S, const Examined& examined) {
    for (long x = S; x <= song.eventCount; ++x) {
      if (examined(x)) byNote_[song.at(x).note].lines.push_back(x);
    }
  }
  struct Lines {
    std::vector<long> lines;
    std::size_t next = 0;  // the first line not yet passed
    std::size_t marked = 0;  // the lines before this one are marked already
  };
  Lines* of(long note) {
    auto it = byNote_.find(note);
    return it == byNote_.end() ? nullptr : &it->second;
  }

 private:
  std::unordered_map<long, Lines> byNote_;
};

// Songs of our own format, slot by slot: the first note of the slot that
// comes back within the window (less than kTrillWindowMs after the slot)
// starts a trill there. A window that the song ends inside ends the detection.
void detectInSongFile(Song& song, long S, const Examined& examined) {
  const long n = song.eventCount;
  const std::vector<long long> time = timesFrom(song, S);
  NoteLines notes(song, S, examined);
  long a = S;
  while (a <= n) {
    long e = a;
    while (e <= n && trillDelay(song.at(e)) <= 0) ++e;
    if (e >= n) return;
    const long long windowEnd = time[static_cast<std::size_t>(e)] + kTrillWindowMs;
    if (time[static_cast<std::size_t>(n)] < windowEnd) return;  // the window runs to the end of the song
    for (long k = a; k <= e; ++k) {
      if (!examined(k)) continue;
      NoteLines::Lines* same = notes.of(song.at(k).note);
      while (same->next < same->lines.size() && same->lines[same->next] <= e) ++same->next;
      if (same->next == same->lines.size()) continue;
      const long x = same->lines[same->next];
      if (time[static_cast<std::size_t>(x)] >= windowEnd) continue;
      song.at(k).editExtras().trillMark = "D";
      song.at(x).editExtras().trillMark = "A";
      break;
    }
    a = e + 1;
  }
}

// Imported MIDI songs, note by note: every later note of the same pitch
// within the window (not at the same instant) is marked "A", the first
// note of a run "D". Marks already placed in a note's window keep a run
// going through a note that has no repeat of its own.
void detectInImport(Song& song, long S, const Examined& examined) {
  const long n = song.eventCount;
  const std::vector<long long> time = timesFrom(song, S);
  NoteLines notes(song, S, examined);
  // Marked lines within the current note's window (j, end).
  long end = S + 1;
  long markedInWindow = 0;
  const auto isMarked = [&song](long x) { return !song.at(x).extras().trillMark.empty(); };
  bool pending = false;
  for (long j = S; j <= n; ++j) {
    // The window moves on to (j, end): what is at j leaves it, what is now
    // within the window's time joins it.
    if (j > S && j < end && isMarked(j)) --markedInWindow;
    if (end <= j) {
      end = j + 1;
      markedInWindow = 0;
    }
    const long long windowEnd = time[static_cast<std::size_t>(j)] + kTrillWindowMs;
    while (end <= n && time[static_cast<std::size_t>(end)] < windowEnd) {
      if (isMarked(end)) ++markedInWindow;
      ++end;
    }
    const Event& first = song.at(j);
    if (!isSixKinds(first.kind) || !examined(j)) continue;
    NoteLines::Lines* same = notes.of(first.note);
    // The repeats: after the note's own instant, before the window's end.
    const long long at = time[static_cast<std::size_t>(j)];
    while (same->next < same->lines.size() && time[static_cast<std::size_t>(same->lines[same->next])] <= at) {
      ++same->next;
    }
    const bool placed =
        same->next < same->lines.size() && time[static_cast<std::size_t>(same->lines[same->next])] < windowEnd;
    if (placed) {
      if (!pending) {
        song.at(j).editExtras().trillMark = "D";
        pending = true;
      }
      std::size_t m = std::max(same->next, same->marked);
      for (; m < same->lines.size() && time[static_cast<std::size_t>(same->lines[m])] < windowEnd; ++m) {
        const long k = same->lines[m];
        if (!isMarked(k) && k < end) ++markedInWindow;
        song.at(k).editExtras().trillMark = "A";
      }
      same->marked = m;
    }
    if (!placed && markedInWindow == 0) pending = false;
  }
}

bool isMark(const Event& e, const char* m) { return e.extras().trillMark == m; }

void normalise(Song& song, long S) {
  const long n = song.eventCount;
  long last = 0;
  for (long x = n; x > S; --x) {
    if (isMark(song.at(x), "A") || isMark(song.at(x), "D")) {
      last = x;
      break;
    }
  }
  if (last == 0) return;
  if (isMark(song.at(last), "D")) song.at(last).editExtras().trillMark = "A";
  // One "D" per trill, and its last "A" only.
  bool dSeen = false, dOpen = false;
  long pendingA = 0;
  for (long x = S + 1; x < last; ++x) {
    Event& e = song.at(x);
    if (isMark(e, "D")) {
      if (dOpen) {
        e.ifExtras([](auto& extras) { extras.trillMark.clear(); });
      } else {
        dSeen = dOpen = true;
        pendingA = 0;
      }
    } else if (isMark(e, "A") && dSeen) {
      if (pendingA != 0) song.at(pendingA).ifExtras([](auto& extras) { extras.trillMark.clear(); });
      pendingA = x;
      dOpen = false;
    }
  }
  // Trills that follow each other closely are one.
  for (long x = S + 1; x <= n; ++x) {
    if (!isMark(song.at(x), "A")) continue;
    long sum = trillDelay(song.at(x));
    for (long y = x + 1; y <= n && sum < kJoinTrillsMs; ++y) {
      if (isMark(song.at(y), "D")) {
        song.at(x).ifExtras([](auto& extras) { extras.trillMark.clear(); });
        song.at(y).ifExtras([](auto& extras) { extras.trillMark.clear(); });
        break;
      }
      sum += trillDelay(song.at(y));
    }
  }
  for (long x = n; x > S; --x) {
    if (isMark(song.at(x), "A") || isMark(song.at(x), "D")) {
      song.at(x).editExtras().trillMark = "F";
      break;
    }
  }
  for (long x = S + 1; x <= n; ++x) {
    if (!isMark(song.at(x), "D")) continue;
    for (long y = x - 1; y > S; --y) {
      if (isMark(song.at(y), "A")) {
        song.at(y).editExtras().trillMark = "F";
        break;
      }
    }
  }
}

bool isLeadIn(const Event& e) { return e.kind.empty() && e.delay == kLeadInMs && e.note == 0; }

// Everything that names lines by number, after a line was inserted at `at`.
void afterInsertion(Song& song, long at) {
  song::CalculerTableauFR(song);
  if (song.currentLine >= at) ++song.currentLine;
  if (song.lastMelodyLine >= at) ++song.lastMelodyLine;
}

}  // namespace

long TrilleEnDebut(Song& song, bool& inserted) {
  inserted = false;
  const long S = bodyStart(song);
  for (long q = S + 1; q <= song.eventCount; ++q) {
    // Before the first note of any kind: a note left before the lead line
    // would sound that much ahead of the others.
    if (!isNoteOnText(song.at(q).kind)) continue;
    if (q - 1 > S && isLeadIn(song.at(q - 1))) {
      song.at(q - 1).editExtras().softMark = "P";
      return q - 1;
    }
    song::insertEvent(song, q);
    Event& lead = song.at(q);
    lead.delay = kLeadInMs;
    lead.delayMs = kLeadInMs;
    lead.editExtras().softMark = "P";
    afterInsertion(song, q);
    inserted = true;
    return q;
  }
  return 0;
}

long trillStart(const Song& song) { return song.imported() ? 1 : bodyStart(song); }

void clearTrillMarks(Song& song) {
  for (long x = trillStart(song); x <= song.eventCount; ++x) {
    Event& e = song.at(x);
    e.ifExtras([](auto& extras) { extras.trillMark.clear(); extras.softMark.clear(); });
    e.ifExtras([](auto& extras) { extras.trillValue = 0; });
  }
}

TrillResult CalculerAccentTrille(Song& song, const TrillSettings& cfg) {
  TrillResult result;
  const long S = trillStart(song);
  clearTrillMarks(song);
  const Examined examined(song, cfg);
  if (song.imported()) detectInImport(song, S, examined);
  else detectInSongFile(song, S, examined);
  normalise(song, S);

  // The soft pedal goes down before each trill that has room for it.
  for (long E = S + 1; E <= song.eventCount; ++E) {
    if (!isMark(song.at(E), "D")) continue;
    long sum = 0;
    for (long x = E - 1; x >= S; --x) {
      Event& before = song.at(x);
      if (isMark(before, "F")) {
        before.ifExtras([](auto& extras) { extras.trillMark.clear(); });
        song.at(E).ifExtras([](auto& extras) { extras.trillMark.clear(); });
        break;
      }
      // An earlier lead line is no silence of the song: the walk goes on to the start.
      if (!isLeadIn(before)) sum += trillDelay(before);
      if (sum > kSoftPedalLeadMs) {
        song.at(E).editExtras().softMark = "P";
        break;
      }
      if (x == S) {
        if (cfg.allowLeadIn && result.leadInLine == 0) {
          bool inserted = false;
          result.leadInLine = TrilleEnDebut(song, inserted);
          result.inserted = inserted;
          if (inserted && result.leadInLine <= E) ++E;
        }
        break;
      }
    }
  }
  for (long x = S; x <= song.eventCount; ++x) {
    if (isMark(song.at(x), "D")) ++result.trills;
  }
  return result;
}

}  // namespace lyravo::adapt::trills
