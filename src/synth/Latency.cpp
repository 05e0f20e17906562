#include "synth/Latency.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <vector>

#include "song/SongSettings.h"
#include "song/SongTable.h"

namespace lyravo::synth {

namespace {

using song::EventKind;

// The staff of a line; the tempo editor marks ritardando points by negating
// it (or by -12134 where it was 0).
long staffOf(const song::Event& e) {
  const long s = std::labs(e.staff);
  return s == 12134 ? 1 : s;
}

bool isMelodyNote(EventKind k) { return song::isMelodyOn(k) || song::isMelodyOff(k); }
bool isNote(EventKind k) {
  return isMelodyNote(k) || song::isAccompOn(k) || song::isAccompOff(k);
}
// Lines whose delay does not count in a walk through time.
bool skippedInWalk(EventKind k) { return k == EventKind::MeasureMarker || k == EventKind::KeySignature; }

// One entry of a sub-event list: `line` is sent `delayMs` after the event of `host`.
struct Entry {
  long host;
  long delayMs;
  long line;
};

void appendNumber(std::string& text, long value) {
  char buffer[24];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
  text.append(buffer, r.ptr);
  text.push_back(';');
}

// The line after the last line with a positive delay: where a note shifted
// past the end of the song is sent from.
long afterLastTimedLine(const song::Song& song) {
  for (long a = song.eventCount; a >= 1; --a) {
    if (song.at(a).delayMs > 0) return std::min(a + 1, song.eventCount);
  }
  return song.eventCount;
}

// A melody line sent `latency` ms before its written moment: by the line
// that sounds then.
void shiftEarlier(const song::Song& song, long i, long latency, long first, std::vector<Entry>& out) {
  long r = latency;
  for (long a = i - 1; a > first; --a) {
    const song::Event& e = song.at(a);
    if (skippedInWalk(e.kind.code())) continue;
    if (e.delayMs >= r) {
      out.push_back({a, e.delayMs - r, i});
      return;
    }
    r -= e.delayMs;
  }
  // The start is reached: the note cannot leave earlier than the start, so
  // it leaves with it, from the line that ends the first step (a list on a
  // line of no delay would give way to the next line's list in the same step).
  long host = first;
  while (host < song.eventCount && (song.at(host).delayMs <= 0 || skippedInWalk(song.at(host).kind.code()))) ++host;
  out.push_back({host, 0, i});
}

// A line sent `latency` ms after its written moment.
void shiftLater(const song::Song& song, long i, long latency, long lastTimed, std::vector<Entry>& out) {
  long r = latency;
  for (long a = i; a <= song.eventCount; ++a) {
    const song::Event& e = song.at(a);
    if (skippedInWalk(e.kind.code())) continue;
    if (e.delayMs >= r) {
      out.push_back({a, r, i});
      return;
    }
    if (e.delayMs > 0) r -= e.delayMs;
  }
  out.push_back({lastTimed, r, i});
}

}  // namespace

void clearLatency(song::Song& song) {
  const long last = std::min<long>(song.eventCount, static_cast<long>(song.events.size()) - 1);
  for (long line = 1; line <= last; ++line) {
    song::Event& e = song.at(line);
    e.ifExtras([](auto& extras) { extras.subEventLines.clear(); extras.subEventDelays.clear(); });
    e.ifExtras([](auto& extras) { extras.latencyShiftMs = 0; extras.latencyLink = 0; });
  }
}

long buildLatencySubEvents(song::Song& song, const LatencyInput& input) {
  const long last = std::min<long>(song.eventCount, static_cast<long>(song.events.size()) - 1);
  for (long line = 1; line <= last; ++line) {
    song.at(line).ifExtras([](auto& extras) { extras.subEventLines.clear(); extras.subEventDelays.clear(); });
  }
  const long first = std::max(song.sectionStartOr0(2), 1L);
  if (last < 1) return input.twoSynthRouting ? input.synthLatencyMs : 0;

  std::vector<Entry> entries;
  entries.reserve(static_cast<std::size_t>(last / 2 + 1));
  long inForce = 0;
  if (input.twoSynthRouting) {
    if (song::oneChannel(input.channelLayout)) return 0;
    const long latency = input.synthLatencyMs;
    if (latency == 0) return 0;
    const long lastTimed = afterLastTimedLine(song);
    for (long i = first; i <= last; ++i) {
      if (!isMelodyNote(song.at(i).kind.code())) continue;
      if (latency < 0) shiftEarlier(song, i, -latency, first, entries);
      else shiftLater(song, i, latency, lastTimed, entries);
    }
    inForce = latency;
  } else if (input.routing != nullptr) {
    const Routing& r = *input.routing;
    const long lastTimed = afterLastTimedLine(song);
    for (long i = first; i <= last; ++i) {
      const song::Event& e = song.at(i);
      if (!isNote(e.kind.code())) continue;
      const long staff = staffOf(e);
      if (r.staffSide(staff) < kSideLeft) continue;
      const long latency = r.staffLatencyMs(staff);
      if (latency < 1) continue;
      shiftLater(song, i, latency, lastTimed, entries);
      inForce = latency;
    }
  }

  // Each list in ascending delay; entries due together keep the order of
  // their lines. Every entry is kept, however long the list.
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    if (a.host != b.host) return a.host < b.host;
    return a.delayMs != b.delayMs ? a.delayMs < b.delayMs : a.line < b.line;
  });
  for (const Entry& x : entries) {
    song::Event& host = song.at(x.host);
    appendNumber(host.editExtras().subEventLines, x.line);
    appendNumber(host.editExtras().subEventDelays, x.delayMs);
  }
  return inForce;
}

void buildLatencyDisplayShifts(song::Song& song, long latencyMs) {
  const long last = std::min<long>(song.eventCount, static_cast<long>(song.events.size()) - 1);
  for (long line = 1; line <= last; ++line) {
    song.at(line).ifExtras([](auto& extras) { extras.latencyShiftMs = 0; extras.latencyLink = 0; });
  }
  if (latencyMs == 0) return;
  const long first = std::max(song.sectionStartOr0(2), 1L);
  const long shift = std::labs(latencyMs);
  for (long i = 1; i <= last; ++i) {
    if (!song::hasMeasureLabel(song.at(i))) continue;
    if (latencyMs < 0) {
      // Shown `shift` ms before the measure's own line: after the line that
      // sounds then.
      long t = 0;
      long k = i - 1;
      for (; k >= 1; --k) {
        const long d = song.at(k).delayMs;
        if (d > 0) t += d;
        if (t >= shift) break;
      }
      if (k > first && t >= shift) {
        song.at(k).editExtras().latencyShiftMs = t - shift;
        song.at(k).editExtras().latencyLink = i;
      }
    } else {
      // Shown `shift` ms after the measure's own line.
      long s = 0;
      long l = i;
      for (; l <= last; ++l) {
        const long d = std::max(song.at(l).delayMs, 0L);
        if (s + d > shift) break;
        s += d;
      }
      if (l <= last) {
        song.at(l).editExtras().latencyShiftMs = shift - s;
        song.at(l).editExtras().latencyLink = i;
      }
    }
  }
}

void IncrementerLatenceLigneFM(song::Song& song) {
  const long last = std::min<long>(song.eventCount, static_cast<long>(song.events.size()) - 1);
  const long first = std::max(song.sectionStartOr0(2), 1L);
  for (long line = first; line <= last; ++line) {
    if (song.at(line).extras().subEventLines.empty()) continue;
    std::string& list = song.at(line).editExtras().subEventLines;
    std::string moved;
    moved.reserve(list.size() + 4);
    std::size_t start = 0;
    while (start < list.size()) {
      const std::size_t semi = list.find(';', start);
      const std::string_view item =
          std::string_view(list).substr(start, semi == std::string::npos ? std::string::npos : semi - start);
      long value = 0;
      std::from_chars(item.data(), item.data() + item.size(), value);
      appendNumber(moved, value + 1);
      if (semi == std::string::npos) break;
      start = semi + 1;
    }
    list = std::move(moved);
  }
}

PreRoll startPreRoll(const song::Song& song, long currentLine, long latencyMs) {
  PreRoll p;
  p.startLine = currentLine;
  // Only notes sent early belong to the phrase about to start; with a
  // positive latency the lists before the start hold the previous phrase's
  // late notes, which must not sound.
  if (latencyMs >= 0) return p;
  const long shift = -latencyMs;
  const long first = std::max(song.sectionStartOr0(2), 1L);
  const long last = std::min<long>(song.eventCount, static_cast<long>(song.events.size()) - 1);
  if (currentLine < 1 || currentLine > last + 1) return p;
  long sum = 0;
  long z = 0;
  long stop = currentLine;
  for (long a = currentLine - 1; a >= first; --a) {
    const song::Event& e = song.at(a);
    stop = a;
    if (!e.extras().subEventLines.empty()) z = a;
    if (e.kind.code() != EventKind::MeasureMarker) sum += std::max(e.delayMs, 0L);
    if (sum >= shift) break;
  }
  if (z == 0) return p;
  p.active = true;
  p.endLine = currentLine;
  // Lines sounding together with the stop line are played too: a melody
  // note among them starts the pre-roll.
  constexpr long kFirstSongLine = 5;
  long start = stop;
  while (start - 1 >= std::max(first, kFirstSongLine) && song.at(start - 1).delayMs <= 0) {
    --start;
    if (song::isMelodyOn(song.at(start).kind.code())) z = std::min(z, start);
  }
  p.startLine = std::min(stop, z);
  return p;
}

}  // namespace lyravo::synth
