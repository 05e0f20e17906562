// Following the soloist on generated performances of the demo songs: the
// melody played with a tempo curve (up to 25 % either way), a ritardando
// into each fermata and the fermata held 1 to 3 s, 5 % wrong, 5 % missed
// and 3 % added notes and 30 ms of timing noise, several seeds per song.
// The demo songs open without Long passages, so the two whose first
// interpretation marks fermatas are played again with it. Prints, per song,
// |accompaniment onset - ideal onset| p50 and p95 (the ideal onset is where
// the performer's own timing puts the line, timing noise aside), the places
// lost (the follower went looking for its place although the performer
// never left it, and onsets more than 150 ms off), and the time from a
// note's arrival to the re-timing of the accompaniment. Then, for all songs
// together, p50 and p95 by the cause an onset's error is put down to, the
// first that applies: a performance in which the place was lost, a fermata
// or a missed, wrong or added note within the two beats before, a melody note repeating the
// pitch before it, a melody note played right, or none (between melody notes).
//
// FOLLOW_CLEAN=1 in the environment plays the performances without wrong,
// missed or added notes; FOLLOW_DETAIL=1 prints each song's beat and
// measure and every onset more than 100 ms off, with its kind;
// FOLLOW_SCORE=1 prints each song's melody, accompaniment onsets and
// measures; FOLLOW_SEED=N plays seed N only; FOLLOW_TRACE=NAME prints that
// song's performance (of seed FOLLOW_SEED, 1 by default), the notes heard
// and the onsets sent;
// FOLLOW_DUMP=FILE appends every performance (melody with ideal times,
// notes played, accompaniment onsets with ideal times) to FILE.
// Figures only: no pass or fail.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/Session.h"
#include "control/song/Interpretations.h"
#include "control/song/LoadPipeline.h"
#include "platform/audio/NullWavePlayer.h"
#include "platform/midi/memory/MemoryMidiDevices.h"
#include "platform/timer/virtual/VirtualTimer.h"
#include "playback/Scheduler.h"
#include "playback/follow/Follower.h"
#include "support/GeneratedPerformance.h"

namespace {

using namespace lyravo;

// Each demo song as it opens, then those whose first interpretation holds
// fermatas (Long passages) with it, so that the ritardandos and held
// fermatas of the performances are measured too.
struct Run {
  const char* song;
  const char* interpretation;  // nullptr: the song alone
};
const Run kRuns[] = {{"Amazing Grace", nullptr},      {"Au clair de la lune", nullptr}, {"Frere Jacques", nullptr},
                     {"Greensleeves", nullptr},       {"Ode an die Freude", nullptr},   {"Plaisir d'amour", nullptr},
                     {"Greensleeves", "a"},           {"Plaisir d'amour", "a"}};
constexpr std::uint32_t kSeeds[] = {1, 2, 3, 4, 5, 6, 7, 8};
constexpr double kLostMs = 150.0;
constexpr double kPlayOutMs = 60000.0;

double quantile(std::vector<double> v, double q) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  const auto i = static_cast<std::size_t>(std::ceil(q * static_cast<double>(v.size()))) - 1;
  return v[std::min(i, v.size() - 1)];
}

// The causes an onset's error is put down to, the first that applies.
enum Kind {
  kInLostRun,       // in a performance where the follower looked for its place again
  kAfterFermata,    // within two beats after a note that ends a Long passage
  kAfterMissed,     // within two beats after a missed note
  kAfterWrong,      // within two beats after a wrong note
  kAfterExtra,      // within two beats after an added note
  kRepeatedPitch,   // with a melody note of the same pitch as the one before
  kWithPlayed,      // with a melody note played right
  kBetween,         // between melody notes
  kKinds
};
const char* const kKindNames[kKinds] = {"in a performance that lost its place", "within 2 beats after a fermata",
                                        "within 2 beats after a missed note",
                                        "within 2 beats after a wrong note", "within 2 beats after an added note", "with a repeated pitch",
                                        "with a melody note played right", "between melody notes"};

Kind kindOf(const playback::follow::FollowScore& score, const test::GeneratedPerformance& p, double scoreMs, bool lostRun) {
  if (lostRun) return kInLostRun;
  const auto& melody = score.melody;
  constexpr double kAfterBeats = 2.0;
  const double since = scoreMs - kAfterBeats * score.beatMs;
  for (std::size_t i = 1; i < melody.size(); ++i) {
    if (melody[i].awaited && melody[i].scoreMs <= scoreMs && melody[i].scoreMs >= since) return kAfterFermata;
  }
  // A wrong note is played in its note's time (timing noise aside), an
  // added one between two notes.
  constexpr double kInItsTimeMs = 40.0;
  const auto playedWrongNear = [&](double ms) {
    return std::any_of(p.notes().begin(), p.notes().end(),
                       [&](const auto& n) { return !n.written && std::abs(n.ms - ms) <= kInItsTimeMs; });
  };
  for (const auto& n : melody) {
    if (n.scoreMs <= scoreMs && n.scoreMs >= since && !p.playedRight(n.scoreMs))
      return playedWrongNear(p.idealMsOf(n.scoreMs)) ? kAfterWrong : kAfterMissed;
  }
  const double idealMs = p.idealMsOf(scoreMs), sinceMs = p.idealMsOf(since);
  for (const auto& n : p.notes()) {
    if (!n.written && n.ms <= idealMs + kInItsTimeMs && n.ms >= sinceMs) return kAfterExtra;
  }
  for (std::size_t i = 0; i < melody.size(); ++i) {
    if (melody[i].scoreMs != scoreMs) continue;
    if (i > 0 && melody[i - 1].pitch == melody[i].pitch) return kRepeatedPitch;
    return kWithPlayed;
  }
  return kBetween;
}

}  // namespace

int main() {
  std::vector<double> byKind[kKinds];
  std::printf("%-26s %6s %9s %9s %9s %9s %12s\n", "song", "onsets", "p50 ms", "p95 ms", "refinds", "off>150", "note us p95");
  for (const Run& run : kRuns) {
    const std::string name = std::string(run.song) + (run.interpretation ? std::string(" +") + run.interpretation : "");
    midi::MemoryMidiDevices devices;
    timer::VirtualTimer clock;
    app::View view;
    audio::NullWavePlayer wave;
    app::Session session(app::Platform{devices, clock, wave, view});
    session.screen.screenState = app::screen::kSongLists;
    const std::string folder = std::string(LYRAVO_DATA_DIR) + "/songs/";
    if (!song::loadSongFile(session, folder + run.song + ".q@n").ok()) {
      std::printf("%-26s cannot be opened\n", name.c_str());
      continue;
    }
    if (run.interpretation) {
      const auto read = song::readInterpretationFile(folder + run.song + run.interpretation + ".qun");
      if (!read.ok()) {
        std::printf("%-26s cannot be read\n", name.c_str());
        continue;
      }
      song::applyInterpretationFile(session, read);
    }
    const auto score = playback::follow::followScoreOf(session.song);
    if (std::getenv("FOLLOW_DETAIL")) std::printf("%s beat %.0f measure %.0f end %.0f\n", name.c_str(), score.beatMs, score.measureMsAt(score.endMs / 2), score.endMs);
    if (std::getenv("FOLLOW_SCORE")) {
      for (const auto& n : score.melody) std::printf("  melody %.0f pitch %d%s\n", n.scoreMs, n.pitch, n.awaited ? " awaited" : "");
      for (const auto& a : score.accompaniment) if (a.isNoteOn()) std::printf("  accomp %.0f note %d\n", a.scoreMs, a.note);
      for (double m : score.measureStarts) std::printf("  measure %.0f\n", m);
    }
    std::vector<double> offs, noteUs;
    std::size_t refinds = 0, lost = 0;
    std::vector<std::uint32_t> seeds(std::begin(kSeeds), std::end(kSeeds));
    if (const char* only = std::getenv("FOLLOW_SEED")) seeds = {static_cast<std::uint32_t>(std::atoi(only))};
    for (std::uint32_t seed : seeds) {
      test::PerformanceShape shape(seed);
      if (std::getenv("FOLLOW_CLEAN")) shape.withoutMistakes();
      const test::GeneratedPerformance p(score, shape);
      std::vector<playback::follow::PlayedNote> played;
      for (const auto& n : p.notes()) played.push_back({n.pitch, n.ms});
      playback::follow::Follower f(score, playback::follow::MatchOptions{});
      playback::follow::followRecording(f, played, playback::Scheduler::kPeriodMs, kPlayOutMs);
      if (const char* t = std::getenv("FOLLOW_TRACE"); t && name.find(t) == 0 && seed == static_cast<std::uint32_t>(std::atoi(std::getenv("FOLLOW_SEED") ? std::getenv("FOLLOW_SEED") : "1"))) {
        for (const auto& n : p.notes()) std::printf("  played %d at %.0f%s\n", n.pitch, n.ms, n.written ? "" : " (not written)");
        for (const auto& h : f.heard()) std::printf("  heard score %.0f at %.0f%s\n", h.scoreMs, h.ms, h.afterWait ? " after wait" : "");
        for (const auto& m : f.sent())
          if ((m.status & 0xF0) == 0x90) std::printf("  sent score %.0f at %.0f ideal %.0f\n", m.scoreMs, m.ms, p.idealMsOf(m.scoreMs));
      }
      if (const char* d = std::getenv("FOLLOW_DUMP")) {
        FILE* out = std::fopen(d, "a");
        for (const auto& n : score.melody) std::fprintf(out, "%s|%u|m|%.0f|%d|%.3f\n", name.c_str(), seed, n.scoreMs, n.pitch, p.idealMsOf(n.scoreMs));
        for (const auto& n : p.notes()) std::fprintf(out, "%s|%u|p|%.3f|%d|%d\n", name.c_str(), seed, n.ms, n.pitch, n.written ? 1 : 0);
        for (const auto& a : score.accompaniment) if (a.isNoteOn()) std::fprintf(out, "%s|%u|a|%.0f|%d|%.3f\n", name.c_str(), seed, a.scoreMs, a.note, p.idealMsOf(a.scoreMs));
        std::fclose(out);
      }
      if (std::getenv("FOLLOW_DETAIL") && f.counts().relocations > 0)
        std::printf("  seed %u: the place was looked for %zu times\n", seed, f.counts().relocations);
      refinds += f.counts().relocations;
      const bool lostRun = f.counts().relocations > 0;
      for (const auto& m : f.sent()) {
        if ((m.status & 0xF0) != 0x90) continue;
        const double off = std::abs(m.ms - p.idealMsOf(m.scoreMs));
        offs.push_back(off);
        byKind[kindOf(score, p, m.scoreMs, lostRun)].push_back(off);
        if (std::getenv("FOLLOW_DETAIL") && off > 100)
          std::printf("  seed %u score %.0f sent %.0f ideal %.0f kind %d (melody %.0f..%.0f)\n", seed, m.scoreMs, m.ms,
                      p.idealMsOf(m.scoreMs), kindOf(score, p, m.scoreMs, lostRun), score.melody.front().scoreMs,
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
    std::printf("%-26s %6zu %9.1f %9.1f %9zu %9zu %12.2f\n", name.c_str(), offs.size(), quantile(offs, 0.5),
                quantile(offs, 0.95), refinds, lost, quantile(noteUs, 0.95));
  }
  std::printf("\nall songs, by kind of onset:\n");
  for (int k = 0; k < kKinds; ++k) {
    std::printf("  %-38s %6zu onsets  p50 %6.1f ms  p95 %6.1f ms\n", kKindNames[k], byKind[k].size(),
                quantile(byKind[k], 0.5), quantile(byKind[k], 0.95));
  }
  return 0;
}
