#include "adapt/trills/TrillAccent.h"

#include <string>
#include <string_view>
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
    const bool imported = song.songSource == "Mid";
    if (!cfg.twoSynthRouting) {
      perStaff_ = true;
      return;
    }
    switch (cfg.channelLayout) {
      case song::kLayoutAllOn1: kinds_ = {"FA", "FA+", "FA-", "FM", "FM+", "FA-m"}; break;
      case song::kLayoutAccpt1: kinds_ = {"FA", "FA+", "FA-"}; break;
      case song::kLayoutAccpt2: kinds_ = {"FM", "FM+", "FA-m"}; break;
      case song::kLayoutAllOn2:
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

// Songs of our own format, slot by slot: a note of the slot that comes back
// within the window starts a trill there.
void detectInSongFile(Song& song, long S, const Examined& examined) {
  const long n = song.eventCount;
  long a = S;
  while (a <= n) {
    long e = a;
    while (e <= n && trillDelay(song.at(e)) <= 0) ++e;
    if (e >= n) return;
    long t = trillDelay(song.at(e));
    long d = 0;
    long i = e + 1;
    for (;; ++i) {
      if (trillDelay(song.at(i)) > 0) t += trillDelay(song.at(i));
      if (d == 0 && examined(i)) d = i;
      if ((d != 0 && t >= kTrillWindowMs) || i == n) break;
    }
    if (i == n) return;  // the window ran to the end of the song
    bool marked = false;
    for (long k = a; k <= e && !marked; ++k) {
      if (!examined(k)) continue;
      for (long x = d; x <= i; ++x) {
        if (examined(x) && song.at(x).note == song.at(k).note) {
          song.at(k).trillMark = "D";
          song.at(x).trillMark = "A";
          marked = true;
          break;
        }
      }
    }
    a = e + 1;
  }
}

// Imported MIDI songs, note by note.
void detectInImport(Song& song, long S, const Examined& examined) {
  const long n = song.eventCount;
  bool pending = false;
  for (long j = S; j <= n; ++j) {
    const Event& first = song.at(j);
    if (!isSixKinds(first.kind) || !examined(j)) continue;
    bool placed = false;
    bool sawMark = false;
    long sum = 0;
    bool sameInstant = true;
    for (long k = j + 1; k <= n; ++k) {
      const long before = trillDelay(song.at(k - 1));
      sum += before;
      if (before > 0) sameInstant = false;
      if (sum >= kTrillWindowMs) break;
      if (!song.at(k).trillMark.empty()) sawMark = true;
      if (!sameInstant && examined(k) && song.at(k).note == first.note) {
        if (!pending) {
          song.at(j).trillMark = "D";
          pending = true;
        }
        song.at(k).trillMark = "A";
        placed = true;
      }
    }
    if (!placed && !sawMark) pending = false;
  }
}

bool isMark(const Event& e, const char* m) { return e.trillMark == m; }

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
  if (isMark(song.at(last), "D")) song.at(last).trillMark = "A";
  // One "D" per trill, and its last "A" only.
  bool dSeen = false, dOpen = false;
  long pendingA = 0;
  for (long x = S + 1; x < last; ++x) {
    Event& e = song.at(x);
    if (isMark(e, "D")) {
      if (dOpen) {
        e.trillMark.clear();
      } else {
        dSeen = dOpen = true;
        pendingA = 0;
      }
    } else if (isMark(e, "A") && dSeen) {
      if (pendingA != 0) song.at(pendingA).trillMark.clear();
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
        song.at(x).trillMark.clear();
        song.at(y).trillMark.clear();
        break;
      }
      sum += trillDelay(song.at(y));
    }
  }
  for (long x = n; x > S; --x) {
    if (isMark(song.at(x), "A") || isMark(song.at(x), "D")) {
      song.at(x).trillMark = "F";
      break;
    }
  }
  for (long x = S + 1; x <= n; ++x) {
    if (!isMark(song.at(x), "D")) continue;
    for (long y = x - 1; y > S; --y) {
      if (isMark(song.at(y), "A")) {
        song.at(y).trillMark = "F";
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
      song.at(q - 1).softMark = "P";
      return q - 1;
    }
    song::insertEvent(song, q);
    Event& lead = song.at(q);
    lead.delay = kLeadInMs;
    lead.delayMs = kLeadInMs;
    lead.softMark = "P";
    afterInsertion(song, q);
    inserted = true;
    return q;
  }
  return 0;
}

TrillResult CalculerAccentTrille(Song& song, const TrillSettings& cfg) {
  TrillResult result;
  const long S = song.songSource == "Mid" ? 1 : bodyStart(song);
  for (long x = S; x <= song.eventCount; ++x) {
    Event& e = song.at(x);
    e.trillMark.clear();
    e.softMark.clear();
    e.trillValue = 0;
  }
  const Examined examined(song, cfg);
  if (song.songSource == "Mid") detectInImport(song, S, examined);
  else detectInSongFile(song, S, examined);
  normalise(song, S);

  // The soft pedal goes down before each trill that has room for it.
  for (long E = S + 1; E <= song.eventCount; ++E) {
    if (!isMark(song.at(E), "D")) continue;
    long sum = 0;
    for (long x = E - 1; x >= S; --x) {
      Event& before = song.at(x);
      if (isMark(before, "F")) {
        before.trillMark.clear();
        song.at(E).trillMark.clear();
        break;
      }
      // An earlier lead line is no silence of the song: the walk goes on to the start.
      if (!isLeadIn(before)) sum += trillDelay(before);
      if (sum > kSoftPedalLeadMs) {
        song.at(E).softMark = "P";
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
