// Following a soloist heard through a microphone, on generated performances
// of the demo songs (as bench_follow generates them: tempo curve, wrong,
// missed and added notes, timing noise) rendered by the built-in
// synthesizer with a voice ("Choir Aahs") and a violin, then heard by the
// note detector and followed on the virtual clock. Prints, per song and
// instrument, first the detector set against the notes really played: the
// notes performed, heard with their pitch, missed, and the extra notes
// heard (an octave off, a note heard twice, a wrong pitch); the heard
// onset's error (median of heard - performed, and |error| p50 and p95) and
// how long after the performed onset the detector knew the note (p50,
// p95). Then the follower fed from it: |accompaniment onset - ideal onset|
// p50 and p95 (the time each note really left), the places found again
// (the performer never left it) and the onsets more than 150 ms off.
// Figures only: no pass or fail.
//
//   bench_follow_audio [SONG-PREFIX [choir|violin [--notes]]]
// runs only the songs whose name begins so, with that voice; --notes lists
// each performed note of every performance with what was heard, and how
// the follower did on it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/Session.h"
#include "control/song/LoadPipeline.h"
#include "platform/audio/NullWavePlayer.h"
#include "platform/audio/WaveSamples.h"
#include "platform/midi/fluidsynth/SoundFont.h"
#include "platform/midi/memory/MemoryMidiDevices.h"
#include "platform/timer/virtual/VirtualTimer.h"
#include "playback/Scheduler.h"
#include "playback/listen/HeardRecording.h"
#include "support/HeardComparison.h"
#include "support/RenderedPerformance.h"
#include "support/TempFolder.h"

namespace {

using namespace lyravo;

const char* const kSongs[] = {"Amazing Grace.q@n", "Au clair de la lune.q@n", "Frere Jacques.q@n",
                              "Greensleeves.q@n",  "Ode an die Freude.q@n",   "Plaisir d'amour.q@n"};
constexpr std::uint32_t kSeeds[] = {1, 2, 3};
constexpr double kLostMs = 150.0;
constexpr double kPlayOutMs = 60000.0;
// The synthesizer renders at this rate.
constexpr double kRenderRate = 44100.0;

// Each performed note with the note heard for it, then the notes heard for
// none.
void listNotes(const std::vector<lyravo::test::PerformedNote>& performed,
               const std::vector<lyravo::playback::listen::DetectedNote>& detected,
               const lyravo::test::HeardComparison& c) {
  std::vector<long> heardFor(performed.size(), -1);
  for (std::size_t d = 0; d < detected.size(); ++d) {
    if (c.pairOf[d] >= 0) heardFor[static_cast<std::size_t>(c.pairOf[d])] = static_cast<long>(d);
  }
  for (std::size_t p = 0; p < performed.size(); ++p) {
    std::printf("  %3zu %3d %9.1f%s", p, performed[p].pitch, performed[p].ms, performed[p].written ? " " : "*");
    if (heardFor[p] < 0) {
      std::printf("   missed\n");
      continue;
    }
    const auto& d = detected[static_cast<std::size_t>(heardFor[p])];
    std::printf("   onset %+7.1f known %6.1f\n", d.onsetMs - performed[p].ms, d.heardMs - performed[p].ms);
  }
  for (std::size_t d = 0; d < detected.size(); ++d) {
    if (c.pairOf[d] < 0) std::printf("  extra %3d %9.1f known %9.1f\n", detected[d].pitch, detected[d].onsetMs, detected[d].heardMs);
  }
}

}  // namespace

// The follower fed from `notes` on the virtual clock, measured against the
// performance's ideal onsets.
struct Followed {
  std::vector<double> accOffs;
  std::size_t refinds = 0, lost = 0;
};
void follow(const lyravo::playback::follow::FollowScore& score, const lyravo::test::GeneratedPerformance& p,
            const std::vector<lyravo::playback::listen::DetectedNote>& notes, Followed& out) {
  using namespace lyravo;
  double clockMs = 0.0;
  std::vector<playback::follow::SentMessage> sent;
  playback::follow::Follower f(score, playback::follow::MatchOptions{}, [&](const auto& m) {
    sent.push_back(m);
    sent.back().ms = clockMs;
  });
  playback::listen::followHeard(f, notes, playback::Scheduler::kPeriodMs, kPlayOutMs, clockMs);
  out.refinds += f.counts().relocations;
  for (const auto& m : sent) {
    if ((m.status & 0xF0) != 0x90) continue;
    const double off = std::abs(m.ms - p.idealMsOf(m.scoreMs));
    out.accOffs.push_back(off);
    if (off > kLostMs) ++out.lost;
  }
}

// The notes really played, each known `latencyMs` after it began: what a
// flawless detector with that latency would hand over.
std::vector<lyravo::playback::listen::DetectedNote> flawless(const std::vector<lyravo::test::PerformedNote>& performed,
                                                            double latencyMs) {
  std::vector<lyravo::playback::listen::DetectedNote> notes;
  for (const auto& n : performed) notes.push_back({n.pitch, n.ms, n.ms + latencyMs});
  return notes;
}

int main(int argc, char** argv) {
  if (midi::findSoundFont().empty()) {
    std::printf("no soundfont in /usr/share/sounds/sf2: nothing to render\n");
    return 0;
  }
  const std::string onlySong = argc > 1 ? argv[1] : "";
  const std::string onlyVoice = argc > 2 ? argv[2] : "";
  const bool listing = argc > 3 && std::string(argv[3]) == "--notes";
  test::TempFolder folder;
  std::printf("%-24s %-6s %5s %5s %6s %6s %6s %5s %6s %6s %6s %6s %6s %7s %7s %7s %6s\n", "song", "voice", "notes",
              "heard", "missed", "octave", "double", "wrong", "bias", "on p50", "on p95", "kn p50", "kn p95", "acc p50",
              "acc p95", "refinds", "off150");
  for (const char* name : kSongs) {
    if (std::string(name).rfind(onlySong, 0) != 0) continue;
    midi::MemoryMidiDevices devices;
    timer::VirtualTimer clock;
    app::View view;
    audio::NullWavePlayer wave;
    app::Session session(app::Platform{devices, clock, wave, view});
    session.screen.screenState = app::screen::kSongLists;
    if (!song::loadSongFile(session, std::string(LYRAVO_DATA_DIR) + "/songs/" + name).ok()) {
      std::printf("%-24s cannot be opened\n", name);
      continue;
    }
    const auto score = playback::follow::followScoreOf(session.song);
    // The follower's own share: the same performances handed over as a
    // flawless detector would, with no latency, with the detector's, and
    // with one of 100 ms.
    if (onlyVoice.empty()) {
      const double latencies[] = {0.0, 1000.0 * playback::listen::kDetectionLatencyFrames / kRenderRate, 100.0};
      for (double latency : latencies) {
        Followed followed;
        for (std::uint32_t seed : kSeeds) {
          const test::GeneratedPerformance p(score, test::PerformanceShape(seed));
          follow(score, p, flawless(p.notes(), latency), followed);
        }
        char voice[16];
        std::snprintf(voice, sizeof voice, "+%.0fms", latency);
        std::printf("%-24.24s %-6s %5s %5s %6s %6s %6s %5s %6s %6s %6s %6s %6s %7.1f %7.1f %7zu %6zu\n", name, voice, "",
                    "", "", "", "", "", "", "", "", "", "", test::absQuantile(followed.accOffs, 0.5),
                    test::absQuantile(followed.accOffs, 0.95), followed.refinds, followed.lost);
      }
    }
    for (const auto& [program, voice] : {std::pair{test::kChoirAahs, "choir"}, std::pair{test::kViolin, "violin"}}) {
      if (!onlyVoice.empty() && onlyVoice != voice) continue;
      std::vector<double> onsetErrors, knownAfter, accOffs;
      std::size_t performed = 0, heard = 0, missed = 0, octave = 0, doubled = 0, wrong = 0, refinds = 0, lost = 0;
      for (std::uint32_t seed : kSeeds) {
        const test::GeneratedPerformance p(score, test::PerformanceShape(seed));
        const std::string wav = folder.file("performance.wav");
        std::string error;
        audio::MonoSamples sound;
        if (!test::renderNotes(p.notes(), program, wav, error) || !audio::readWaveMono(wav, sound, error)) {
          std::printf("%-24s %-6s %s\n", name, voice, error.c_str());
          continue;
        }
        const auto notes = playback::listen::detectNotes(sound, playback::listen::partRangeOf(score));
        const test::HeardComparison c = test::compareHeard(p.notes(), notes);
        if (listing) listNotes(p.notes(), notes, c);
        performed += p.notes().size();
        heard += c.onsetErrors.size();
        missed += c.missed.size();
        octave += c.octave;
        doubled += c.doubled;
        wrong += c.wrong;
        onsetErrors.insert(onsetErrors.end(), c.onsetErrors.begin(), c.onsetErrors.end());
        knownAfter.insert(knownAfter.end(), c.knownAfter.begin(), c.knownAfter.end());
        Followed followed;
        follow(score, p, notes, followed);
        if (listing) {
          std::printf("  performance %u: acc p95 %.1f, refinds %zu, off>150 %zu\n", seed,
                      test::absQuantile(followed.accOffs, 0.95), followed.refinds, followed.lost);
        }
        accOffs.insert(accOffs.end(), followed.accOffs.begin(), followed.accOffs.end());
        refinds += followed.refinds;
        lost += followed.lost;
      }
      std::printf("%-24.24s %-6s %5zu %5zu %6zu %6zu %6zu %5zu %6.1f %6.1f %6.1f %6.1f %6.1f %7.1f %7.1f %7zu %6zu\n",
                  name, voice, performed, heard, missed, octave, doubled, wrong, test::signedMedian(onsetErrors),
                  test::absQuantile(onsetErrors, 0.5), test::absQuantile(onsetErrors, 0.95),
                  test::absQuantile(knownAfter, 0.5), test::absQuantile(knownAfter, 0.95),
                  test::absQuantile(accOffs, 0.5), test::absQuantile(accOffs, 0.95), refinds, lost);
    }
  }
  return 0;
}
