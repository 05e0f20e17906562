// Following a soloist heard through a microphone, on generated performances
// of the demo songs (as bench_follow generates them: tempo curve, wrong,
// missed and added notes, timing noise) rendered by the built-in
// synthesizer with a voice ("Choir Aahs") and a violin, then heard by the
// note detector and followed on the virtual clock. Prints, per song and
// instrument: the notes performed and heard, |heard onset - performed
// onset| p50 and p95 for the notes heard with their pitch, |accompaniment
// onset - ideal onset| p50 and p95 (the time each note really left), the
// places found again (the performer never left it) and the onsets more
// than 150 ms off. Figures only: no pass or fail.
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
#include "support/RenderedPerformance.h"
#include "support/TempFolder.h"

namespace {

using namespace lyravo;

const char* const kSongs[] = {"Amazing Grace.q@n", "Au clair de la lune.q@n", "Frere Jacques.q@n",
                              "Greensleeves.q@n",  "Ode an die Freude.q@n",   "Plaisir d'amour.q@n"};
constexpr std::uint32_t kSeeds[] = {1, 2, 3};
constexpr double kLostMs = 150.0;
constexpr double kPlayOutMs = 60000.0;
// A performed note counts as heard when a note of its pitch is detected
// this close to it.
constexpr double kHeardWithinMs = 150.0;

double quantile(std::vector<double> v, double q) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  const auto i = static_cast<std::size_t>(std::ceil(q * static_cast<double>(v.size()))) - 1;
  return v[std::min(i, v.size() - 1)];
}

}  // namespace

int main() {
  if (midi::findSoundFont().empty()) {
    std::printf("no soundfont in /usr/share/sounds/sf2: nothing to render\n");
    return 0;
  }
  test::TempFolder folder;
  std::printf("%-26s %-7s %6s %6s %8s %8s %8s %8s %8s %8s\n", "song", "voice", "notes", "heard", "det p50",
              "det p95", "acc p50", "acc p95", "refinds", "off>150");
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
    for (const auto& [program, voice] : {std::pair{test::kChoirAahs, "choir"}, std::pair{test::kViolin, "violin"}}) {
      std::vector<double> detOffs, accOffs;
      std::size_t performed = 0, heard = 0, refinds = 0, lost = 0;
      for (std::uint32_t seed : kSeeds) {
        const test::GeneratedPerformance p(score, test::PerformanceShape(seed));
        const std::string wav = folder.file("performance.wav");
        std::string error;
        audio::MonoSamples sound;
        if (!test::renderNotes(p.notes(), program, wav, error) || !audio::readWaveMono(wav, sound, error)) {
          std::printf("%-26s %-7s %s\n", name, voice, error.c_str());
          continue;
        }
        const auto notes = playback::listen::detectNotes(sound, playback::listen::partRangeOf(score));
        performed += p.notes().size();
        for (const auto& n : p.notes()) {
          double best = kHeardWithinMs;
          for (const auto& d : notes) {
            if (d.pitch == n.pitch) best = std::min(best, std::abs(d.onsetMs - n.ms));
          }
          if (best < kHeardWithinMs) {
            ++heard;
            detOffs.push_back(best);
          }
        }
        double clockMs = 0.0;
        std::vector<double> leftAt;
        std::vector<playback::follow::SentMessage> sent;
        playback::follow::Follower f(score, playback::follow::MatchOptions{}, [&](const auto& m) {
          sent.push_back(m);
          sent.back().ms = clockMs;
        });
        playback::listen::followHeard(f, notes, playback::Scheduler::kPeriodMs, kPlayOutMs, clockMs);
        refinds += f.counts().relocations;
        for (const auto& m : sent) {
          if ((m.status & 0xF0) != 0x90) continue;
          const double off = std::abs(m.ms - p.idealMsOf(m.scoreMs));
          accOffs.push_back(off);
          if (off > kLostMs) ++lost;
        }
      }
      std::printf("%-26s %-7s %6zu %6zu %8.1f %8.1f %8.1f %8.1f %8zu %8zu\n", name, voice, performed, heard,
                  quantile(detOffs, 0.5), quantile(detOffs, 0.95), quantile(accOffs, 0.5), quantile(accOffs, 0.95),
                  refinds, lost);
    }
  }
  return 0;
}
