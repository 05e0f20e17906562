// bench_scheduler [LONG_SONG.q@n]: figures of the scheduler on the virtual
// clock for a ten-minute song whose delays are not whole 4 ms periods: the
// cost of a tick (mean and worst, in microseconds of this machine) and the
// lateness of every note-on against its written time, up to the end-of-song
// drift.
//
// Given a path, it also writes there a ten-minute song file (the demo song
// "Frere Jacques" with its play order repeated), for the real-time figures:
//
//   bench_scheduler /tmp/long.q@n
//   lyravo-tool play --realtime --stats --journal /dev/null /tmp/long.q@n
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "app/Session.h"
#include "platform/audio/NullWavePlayer.h"
#include "platform/midi/memory/MemoryMidiDevices.h"
#include "platform/timer/virtual/VirtualTimer.h"
#include "playback/MidiOutput.h"
#include "playback/Scheduler.h"

namespace {

using namespace lyravo;
using Clock = std::chrono::steady_clock;

// Section markers around a body of chords: three notes on, their delay, three
// notes off. Delays cycle through values that are not multiples of 4.
std::vector<long> buildSong(song::Song& song, long totalMs) {
  static const long kDelays[] = {250, 333, 137, 91, 501, 77, 163};
  song.events.assign(1, song::Event{});
  auto add = [&](const char* kind, long note, int velocity, long delay) {
    song::Event e;
    e.kind = kind;
    e.staff = 1;
    e.note = note;
    e.velocity = velocity;
    e.delay = e.delayMs = delay;
    song.events.push_back(e);
  };
  add("FR", 0, 0, 0);
  add("FR", 0, 1, 0);
  std::vector<long> written;
  long t = 0;
  for (int i = 0; t < totalMs; ++i) {
    const long d = kDelays[i % 7];
    const long n = 40 + i % 30;
    add("FM", n + 24, 70, 0);
    add("FA", n, 60, 0);
    add("FA", n + 7, 60, 0);
    written.push_back(t);
    add("nFM", n + 24, 0, 0);
    add("nFA", n, 0, 0);
    add("nFA", n + 7, 0, d);
    t += d;
  }
  song.eventCount = static_cast<long>(song.events.size()) - 1;
  song.sectionStart = {0, 1, 2};
  song.sectionOrdinal = {0, 0, 1};
  song.sectionOrdinalA = {0, 0, 1};
  song.sectionCount = 2;
  song.currentSection = 2;
  song.currentLine = 2;
  song.songSource = song::SongSource::Own;
  song.staffList = {0, 1, 101, 102};
  song.staffCount = 1;
  for (int v = 1; v < 128; ++v) song.velocityMapFM[static_cast<std::size_t>(v)] = song.velocityMapFA[static_cast<std::size_t>(v)] = v;
  return written;
}

void virtualFigures() {
  midi::MemoryMidiDevices devices({"FA", "FM"});
  timer::VirtualTimer clock;
  audio::NullWavePlayer wave;
  app::View view;
  app::Session session(app::Platform{devices, clock, wave, view});
  session.app.deviceFA = 0;
  session.app.staffDevice[0] = 1;
  session.screen.screenState = 14;
  session.midi().setPause([](std::chrono::microseconds) {});
  const std::vector<long> written = buildSong(session.song, 600000);

  long ticks = 0;
  double worstUs = 0, totalUs = 0;
  long worstAtMs = 0;
  std::vector<double> tickUs;
  tickUs.reserve(160000);
  clock.setTickHandler([&](int extra) {
    devices.setNowMs(clock.nowMs());
    const auto t0 = Clock::now();
    session.scheduler().tick(extra);
    const double us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
    if (us > worstUs) {
      worstUs = us;
      worstAtMs = clock.nowMs();
    }
    totalUs += us;
    tickUs.push_back(us);
    ++ticks;
  });
  // Wake-ups between ticks (notes due off the 4 ms grid) are stamped alike.
  clock.setWakeHandler([&] {
    devices.setNowMs(clock.nowMs());
    session.scheduler().wake();
  });
  session.midi().Ouverture();
  devices.clearSent();
  session.screen.isPlaying = true;
  const auto start = Clock::now();
  session.scheduler().startPlay();
  clock.advance(written.back() + 60000);
  const double wallMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();

  std::vector<long> late;
  std::size_t k = 0;
  for (const auto& m : devices.sent()) {
    if (m.status == 145 && m.data2 > 0 && k < written.size()) late.push_back(m.timeMs - written[k++]);
  }
  std::vector<long> sorted = late;
  std::sort(sorted.begin(), sorted.end());
  std::printf("virtual clock, %.1f min song, %zu chords, %zu messages\n", written.back() / 60000.0, written.size(),
              devices.sent().size());
  std::printf("  whole play %.1f ms of this machine; %ld ticks, tick mean %.2f us, worst %.1f us (at %ld ms, end %ld ms)\n",
              wallMs, ticks, ticks ? totalUs / static_cast<double>(ticks) : 0.0, worstUs, worstAtMs, written.back());
  std::sort(tickUs.begin(), tickUs.end());
  if (!tickUs.empty()) {
    std::printf("  tick p99 %.2f us, p99.9 %.2f us (a step must stay well within the 4 ms period)\n",
                tickUs[tickUs.size() * 99 / 100], tickUs[tickUs.size() * 999 / 1000]);
  }
  if (!sorted.empty()) {
    std::printf("  melody note-on lateness: min %ld ms, p50 %ld ms, max %ld ms, end drift %ld ms (goal < 4)\n",
                sorted.front(), sorted[sorted.size() / 2], sorted.back(), late.back());
  }
}

// The demo song with its play order written out many times over.
bool writeLongSong(const std::string& path) {
  std::ifstream in(std::string(LYRAVO_DATA_DIR) + "/songs/Frere Jacques.q@n", std::ios::binary);
  if (!in) return false;
  std::vector<std::string> records;
  for (std::string r; std::getline(in, r);) records.push_back(r);
  // Records 7 onwards up to "FinDePRM" are the play order.
  std::size_t end = 6;
  while (end < records.size() && records[end].find("FinDePRM") == std::string::npos) ++end;
  if (end >= records.size()) return false;
  std::ofstream out(path, std::ios::binary);
  for (std::size_t i = 0; i < 6; ++i) out << records[i] << '\n';
  for (int repeat = 0; repeat < 38; ++repeat) {  // 38 x 16 s: a little over ten minutes
    for (std::size_t i = 6; i < end; ++i) out << records[i] << '\n';
  }
  for (std::size_t i = end; i < records.size(); ++i) out << records[i] << '\n';
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  virtualFigures();
  if (argc > 1) {
    if (!writeLongSong(argv[1])) {
      std::fprintf(stderr, "bench_scheduler: cannot write %s\n", argv[1]);
      return 1;
    }
    std::printf("ten-minute song written to %s\n", argv[1]);
  }
  return 0;
}
