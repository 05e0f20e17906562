// Cost of one message through EnvoyerMidi to a device that accepts and
// discards everything: the whole pipeline (shifts, device choice, counts,
// sounding lists, journal line with the time of day) without the device
// itself. Goal: under 1 microsecond per message.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <new>
#include <string>
#include <vector>

#include "app/Session.h"
#include "platform/audio/NullWavePlayer.h"
#include "platform/timer/virtual/VirtualTimer.h"
#include "playback/MidiOutput.h"

// Every allocation of the program is counted, to show that sending needs none.
// GCC pairs the replaced operators with malloc and free once it inlines them
// and takes the pair for a mismatch; they are the program's own pair here.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
static std::atomic<long> gAllocations{0};
void* operator new(std::size_t size) {
  ++gAllocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace lyravo;

class NullDevices : public midi::MidiOutDevices {
 public:
  int count() const override { return 2; }
  std::string name(int index) const override { return index == 0 ? "Null A" : "Null B"; }
  midi::MidiResult open(int index, midi::MidiHandle& handle) override {
    handle = index + 1;
    return midi::kMidiOk;
  }
  midi::MidiResult send(midi::MidiHandle, std::uint32_t packed) override {
    sink += packed;
    return midi::kMidiOk;
  }
  midi::MidiResult close(midi::MidiHandle) override { return midi::kMidiOk; }
  std::uint64_t sink = 0;
};

// Thread CPU time: on a machine shared with other work, wall time also
// counts the time other programs held the processor.
double threadCpuNs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e9 + static_cast<double>(ts.tv_nsec);
}

struct Figure {
  double wallNs, cpuNs;
};

template <typename F>
Figure nsPerCall(int calls, F&& f) {
  const double cpuStart = threadCpuNs();
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < calls; ++i) f(i);
  auto end = std::chrono::steady_clock::now();
  const double cpuEnd = threadCpuNs();
  return {std::chrono::duration<double, std::nano>(end - start).count() / calls, (cpuEnd - cpuStart) / calls};
}

}  // namespace

int main() {
  NullDevices devices;
  timer::VirtualTimer timer;
  audio::NullWavePlayer wave;
  app::View view;
  app::Session session{app::Platform{devices, timer, wave, view}};
  auto& out = session.midi();
  session.settings.channelLayout = song::ChannelLayout::Accpt1;
  session.settings.accompOctave = 1;
  session.song.events.resize(2);
  session.song.events[1].kind = "FA";
  session.song.events[1].note = 60;
  session.song.events[1].velocity = 80;
  session.song.eventCount = 1;
  session.song.currentLine = 1;
  for (int i = 1; i < 128; ++i) session.song.velocityMapFA[static_cast<std::size_t>(i)] = i;
  out.Ouverture();

  constexpr int kCalls = 2'000'000;
  // Warm up caches and the journal strings.
  for (int i = 0; i < 10'000; ++i) {
    long s = 144, n = 40 + i % 40, v = 90;
    out.EnvoyerMidi(s, n, v);
    s = 128, n = 40 + i % 40, v = 0;
    out.EnvoyerMidi(s, n, v);
  }

  std::printf("EnvoyerMidi to a null device, %d messages per figure\n", kCalls);
  const long allocationsBefore = gAllocations.load();
  for (int round = 0; round < 3; ++round) {
    const Figure on = nsPerCall(kCalls, [&](int i) {
      long s = 144, n = 40 + i % 40, v = 90;
      out.EnvoyerMidi(s, n, v);
    });
    const Figure off = nsPerCall(kCalls, [&](int i) {
      long s = 128, n = 40 + i % 40, v = 0;
      out.EnvoyerMidi(s, n, v);
    });
    const Figure melody = nsPerCall(kCalls, [&](int i) {
      long s = (i & 1) ? 129 : 145, n = 60 + i % 12, v = 70;
      out.EnvoyerMidi(s, n, v);
    });
    const Figure emit = nsPerCall(kCalls, [&](int i) {
      out.EmettreMidi((i & 1) ? 128 : 144);
    });
    std::printf("round %d (ns per message, cpu / wall): note-on %.0f / %.0f  note-off %.0f / %.0f  "
                "melody on/off %.0f / %.0f  EmettreMidi %.0f / %.0f\n",
                round + 1, on.cpuNs, on.wallNs, off.cpuNs, off.wallNs, melody.cpuNs, melody.wallNs, emit.cpuNs,
                emit.wallNs);
  }
  std::printf("allocations while sending: %ld\n", gAllocations.load() - allocationsBefore);
  std::printf("goal: under 1000 ns per message (checksum %llu)\n",
              static_cast<unsigned long long>(devices.sink & 0xFF));
  return 0;
}
