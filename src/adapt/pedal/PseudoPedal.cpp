#include "adapt/pedal/PseudoPedal.h"

#include <algorithm>
#include <vector>

#include "adapt/pedal/PedalPlacement.h"

namespace lyravo::adapt::pedal {

using song::Event;
using song::EventKind;
using song::Song;

namespace {

constexpr long kSustainPedalNumber = 1;

bool isSustainRelease(const Event& e) {
  return e.kind.code() == EventKind::PedalStar && e.note == kSustainPedalNumber;
}

}  // namespace

void DecalerNoffPseudoPed(Song& song) {
  const long n = song.eventCount;
  for (long i = bodyStart(song); i <= n; ++i) {
    const Event& on = song.at(i);
    const EventKind kind = on.kind.code();
    if (!song::isAccompOn(kind)) continue;
    const EventKind offKind = kind == EventKind::AccompOn ? EventKind::AccompOff : EventKind::Accomp2Off;
    const long note = on.note;
    long k = 0;
    for (long q = i + 1; q < n && k == 0; ++q) {
      const Event& e = song.at(q);
      if (e.kind.code() == offKind && e.note == note) k = q;
    }
    if (k == 0) continue;
    long j = n;
    for (long q = k + 1; q < n; ++q) {
      const Event& e = song.at(q);
      if ((song::isAccompOn(e.kind.code()) && e.note == note && e.velocity > 0) || isSustainRelease(e)) {
        j = q;
        break;
      }
    }
    // Already sounding at the instant of line j (no wait between): it stays.
    bool atTarget = song.at(k).delay == 0;
    for (long q = k + 1; q < j && atTarget; ++q) atTarget = song.at(q).delay == 0;
    if (atTarget) continue;
    // The note-off's wait goes to the line before it, so every other line
    // keeps its time (measure markers' waits never count: the one before
    // them takes it).
    long d = k - 1;
    while (d > i && song.at(d).kind.code() == EventKind::MeasureMarker) --d;
    Event& before = song.at(d);
    before.delay += song.at(k).delay;
    before.delayMs += song.at(k).delayMs;
    song.at(k).delay = 0;
    song.at(k).delayMs = 0;
    if (j - 1 == k) continue;
    // The note-off moves to just before line j; the lines between move up
    // one place. The redirect column stays with its places.
    std::vector<long> redirect;
    redirect.reserve(static_cast<std::size_t>(j - k));
    for (long q = k; q < j; ++q) redirect.push_back(song.at(q).redirect);
    auto& ev = song.events;
    std::rotate(ev.begin() + k, ev.begin() + k + 1, ev.begin() + j);
    for (long q = k; q < j; ++q) song.at(q).redirect = redirect[static_cast<std::size_t>(q - k)];
    song.at(j - 1).ifExtras([](auto& extras) { extras.measureLabel.clear(); });
  }
}

}  // namespace lyravo::adapt::pedal
