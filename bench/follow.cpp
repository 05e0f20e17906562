// Following the soloist on generated performances of the demo songs: the
// melody played with a tempo curve (up to 25 % either way), 5 % wrong, 5 %
// missed and 3 % added notes and 30 ms of timing noise, several seeds per
// song. Prints, per song, |accompaniment onset - ideal onset| p50 and p95
// (the ideal onset is where the performer's own timing puts the line), the
// places lost (the follower went looking for its place although the
// performer never left it, and onsets more than 150 ms off), and the time
// from a note's arrival to the re-timing of the accompaniment. Then, for
// all songs together, p95 by kind of onset, to show where the error comes
// from: with a melody note played right, with a melody note missed or
// wrong, between melody notes, and within a beat after an awaited note (the
// first note, the note after a fermata).
//
// FOLLOW_CLEAN=1 in the environment plays the performances without wrong,
// missed or added notes; FOLLOW_DETAIL=1 prints each song's beat and
// measure and every onset more than 100 ms off, with its kind.
// Figures only: no pass or fail.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/Session.h"
#include "control/song/LoadPipeline.h"
#include "platform/audio/NullWavePlayer.h"
#include "platform/midi/memory/MemoryMidiDevices.h"
#include "platform/timer/virtual/VirtualTimer.h"
#include "playback/Scheduler.h"
#include "playback/follow/Follower.h"
#include "support/GeneratedPerformance.h"

namespace {

using namespace lyravo;

const char* const kSongs[] = {"Amazing Grace.q@n", "Au clair de la lune.q@n", "Frere Jacques.q@n",
                              "Greensleeves.q@n",  "Ode an die Freude.q@n",   "Plaisir d'amour.q@n"};
constexpr std::uint32_t kSeeds[] = {1, 2, 3, 4, 5, 6, 7, 8};
constexpr double kLostMs = 150.0;
constexpr double kPlayOutMs = 60000.0;

double quantile(std::vector<double> v, double q) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  const auto i = static_cast<std::size_t>(std::ceil(q * static_cast<double>(v.size()))) - 1;
  return v[std::min(i, v.size() - 1)];
}

enum Kind { kWithPlayed, kWithMissed, kBetween, kAfterAwaited, kKinds };
const char* const kKindNames[kKinds] = {"with a melody note played", "with a melody note missed/wrong",
                                        "between melody notes", "within a beat after an awaited note"};

Kind kindOf(const playback::follow::FollowScore& score, const test::GeneratedPerformance& p, double scoreMs) {
  const auto& melody = score.melody;
  for (auto it = melody.rbegin(); it != melody.rend(); ++it) {
    if (it->scoreMs > scoreMs) continue;
    if (it->awaited && scoreMs - it->scoreMs < score.beatMs && scoreMs > it->scoreMs) return kAfterAwaited;
    break;
  }
  const bool withNote = std::any_of(melody.begin(), melody.end(), [&](const auto& n) { return n.scoreMs == scoreMs; });
  if (!withNote) return kBetween;
  return p.playedRight(scoreMs) ? kWithPlayed : kWithMissed;
}

}  // namespace

int main() {
  std::vector<double> byKind[kKinds];
  std::printf("%-26s %6s %9s %9s %9s %9s %12s\n", "song", "onsets", "p50 ms", "p95 ms", "refinds", "off>150", "note us p95");
  for (const char* name : kSongs) {
    midi::MemoryMidiDevices devices;
    timer::VirtualTimer clock;
    app::View view;
    audio::NullWavePlayer wave;
    app::Session session(app::Platform{devices, clock, wave, view});
    session.screen.screenState = app::screen::kSongLists;
    if (!song::loadSongFile(session, std::string(LYRAVO_DATA_DIR) + "/songs/" + name).ok()) {
      std::printf("%-26s cannot be opened\n", name);
      continue;
    }
    const auto score = playback::follow::followScoreOf(session.song);
    if (std::getenv("FOLLOW_DETAIL")) std::printf("%s beat %.0f measure %.0f end %.0f\n", name, score.beatMs, score.measureMsAt(score.endMs / 2), score.endMs);
    std::vector<double> offs, noteUs;
    std::size_t refinds = 0, lost = 0;
    for (std::uint32_t seed : kSeeds) {
      test::PerformanceShape shape(seed);
      if (std::getenv("FOLLOW_CLEAN")) shape.withoutMistakes();
      const test::GeneratedPerformance p(score, shape);
      std::vector<playback::follow::PlayedNote> played;
      for (const auto& n : p.notes()) played.push_back({n.pitch, n.ms});
      playback::follow::Follower f(score, playback::follow::MatchOptions{});
      playback::follow::followRecording(f, played, playback::Scheduler::kPeriodMs, kPlayOutMs);
      refinds += f.counts().relocations;
      for (const auto& m : f.sent()) {
        if ((m.status & 0xF0) != 0x90) continue;
        const double off = std::abs(m.ms - p.idealMsOf(m.scoreMs));
        offs.push_back(off);
        byKind[kindOf(score, p, m.scoreMs)].push_back(off);
        if (std::getenv("FOLLOW_DETAIL") && off > 100)
          std::printf("  seed %u score %.0f sent %.0f ideal %.0f kind %d (melody %.0f..%.0f)\n", seed, m.scoreMs, m.ms,
                      p.idealMsOf(m.scoreMs), kindOf(score, p, m.scoreMs), score.melody.front().scoreMs,
                      score.melody.back().scoreMs);
        if (off > kLostMs) ++lost;
      }
      // The re-timing on each note's arrival, on the wall clock.
      playback::follow::Follower timed(score, playback::follow::MatchOptions{});
      timed.begin(0.0);
      for (const auto& n : played) {
        const auto t0 = std::chrono::steady_clock::now();
        timed.notePlayed(n.pitch, n.ms);
        noteUs.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
      }
    }
    std::printf("%-26s %6zu %9.1f %9.1f %9zu %9zu %12.2f\n", name, offs.size(), quantile(offs, 0.5),
                quantile(offs, 0.95), refinds, lost, quantile(noteUs, 0.95));
  }
  std::printf("\nall songs, by kind of onset:\n");
  for (int k = 0; k < kKinds; ++k) {
    std::printf("  %-36s %6zu onsets  p50 %6.1f ms  p95 %6.1f ms\n", kKindNames[k], byKind[k].size(),
                quantile(byKind[k], 0.5), quantile(byKind[k], 0.95));
  }
  return 0;
}
