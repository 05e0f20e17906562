// bench_latency: the latency compensation on a 200,000-line song, as every
// change of tempo runs it (goal: under 50 ms each), for a melody sent 30 ms
// later, 30 ms earlier, and per staff; and the built-in synthesizer's own
// output latency, from the audio buffers it asks for.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>

#include "app/Session.h"
#include "control/synth/LatencyCompensation.h"
#include "i18n/Language.h"
#include "platform/audio/NullWavePlayer.h"
#include "platform/midi/fluidsynth/FluidSynthBackend.h"
#include "platform/midi/memory/MemoryMidiDevices.h"
#include "platform/timer/virtual/VirtualTimer.h"
#include "synth/Latency.h"

namespace {

using namespace lyravo;
using Clock = std::chrono::steady_clock;

constexpr long kLines = 200000;

// Phrases of measures: a measure start, then accompaniment chords under a
// melody, the delays cycling through values that are not round.
void buildSong(song::Song& song) {
  static const long kDelays[] = {250, 33, 137, 0, 91, 0, 77, 163};
  song.events.assign(1, song::Event{});
  song.events.reserve(kLines + 1);
  long n = 0;
  auto add = [&](const char* kind, int staff, long delay, const char* label = "") {
    song::Event e;
    e.kind = kind;
    e.staff = staff;
    e.note = 60 + n % 12;
    e.velocity = 64;
    e.delay = e.delayMs = delay;
    if (*label != '\0') e.editExtras().measureLabel = label;
    song.events.push_back(std::move(e));
    ++n;
  };
  add("FR", 1, 0);
  while (n < kLines) {
    if (n % 40 == 1) add("F1E", 1, 0, "1");
    const long d = kDelays[n % 8];
    add(n % 3 == 0 ? "FM" : "FA", 1 + static_cast<int>(n % 3), d);
    add(n % 3 == 0 ? "nFM" : "nFA", 1 + static_cast<int>(n % 3), 0);
  }
  song.eventCount = static_cast<long>(song.events.size()) - 1;
  song.sectionStart = {0, 1, 1};
  song.sectionCount = 2;
  song.currentLine = 1;
}

// Processor time of this process, in ms: on a machine shared with other
// work the wall clock shows the waiting too.
double cpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

struct Figure {
  double wall = 1e9, cpu = 1e9;
};

Figure timeIt(app::Session& s, int runs) {
  Figure best;
  for (int i = 0; i < runs; ++i) {
    const auto t0 = Clock::now();
    const double c0 = cpuMs();
    control::synth::AppliquerDifferencelatence(s);
    best.cpu = std::min(best.cpu, cpuMs() - c0);
    best.wall = std::min(best.wall, std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  }
  return best;
}

}  // namespace

int main() {
  midi::MemoryMidiDevices devices;
  timer::VirtualTimer clock;
  audio::NullWavePlayer wave;
  app::View view;
  app::Session s(app::Platform{devices, clock, wave, view});
  s.app.deviceFA = 0;
  s.app.staffDevice[0] = 1;
  buildSong(s.song);
  std::printf("song: %ld lines\n", s.song.eventCount);
  for (long latency : {30L, -30L}) {
    s.app.twoSynthRouting = true;
    s.settings.channelLayout = song::ChannelLayout::Accpt1;
    s.settings.synthLatencyMs = latency;
    const Figure f = timeIt(s, 5);
    std::printf("AppliquerDifferencelatence, two synthesizers, %+ld ms: %.1f ms processor, %.1f ms wall (goal < 50)\n",
                latency, f.cpu, f.wall);
  }
  s.app.twoSynthRouting = false;
  for (int staff = 1; staff <= 3; ++staff) s.routing.staffSide(staff) = 1;
  s.routing.staffLatencyMs(2) = 25;
  s.routing.staffLatencyMs(3) = 40;
  const Figure f = timeIt(s, 5);
  std::printf("AppliquerDifferencelatence, per staff (0, 25, 40 ms): %.1f ms processor, %.1f ms wall (goal < 50)\n",
              f.cpu, f.wall);
  // The parts: the lists alone, and the display shifts alone.
  s.app.twoSynthRouting = true;
  synth::LatencyInput in;
  in.synthLatencyMs = -30;
  double lists = 1e9, shifts = 1e9;
  for (int i = 0; i < 5; ++i) {
    auto t0 = Clock::now();
    synth::buildLatencySubEvents(s.song, in);
    lists = std::min(lists, std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    t0 = Clock::now();
    synth::buildLatencyDisplayShifts(s.song, -30);
    shifts = std::min(shifts, std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  }
  std::printf("  of which the sub-event lists %.1f ms, the display shifts %.1f ms\n", lists, shifts);
  std::printf("built-in synthesizer output latency: %d ms (%d frames x %d periods at 44100 Hz)\n",
              midi::FluidSynthBackend::outputLatencyMs(), midi::FluidSynthBackend::kPeriodSize,
              midi::FluidSynthBackend::kPeriods);
  return 0;
}
