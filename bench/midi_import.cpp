// Opening a large Standard MIDI File: a generated format 1 file of 16
// tracks, half an hour long and over a megabyte, with a tempo map that
// changes every bar. Prints the import alone (milliseconds and file events
// per second) and the whole opening as the musician's choice in the MIDI
// list does it (read, import with its parts and staves, loader with the
// part proposed and the per-staff routing filled), best of several runs.
// The goal for the whole opening is under 100 ms on the project's machines.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/Session.h"
#include "control/song/LoadPipeline.h"
#include "control/song/MidiOpening.h"
#include "platform/audio/NullWavePlayer.h"
#include "platform/midi/memory/MemoryMidiDevices.h"
#include "platform/timer/virtual/VirtualTimer.h"
#include "song/MidiImport.h"
#include "BenchClock.h"

namespace {

using lyravo::bench::cpuMsSince;
using lyravo::bench::msSince;

using namespace lyravo;
using Bytes = std::vector<std::uint8_t>;

constexpr int kDivision = 480;
constexpr int kTracks = 16;
constexpr long kMinutes = 30;
constexpr long kBeats = kMinutes * 120;  // at about 120 beats a minute
constexpr long kTicks = kBeats * kDivision;
constexpr long kNoteTicks = 144;  // a note every 144 ticks in each track

void vlq(Bytes& out, std::uint32_t v) {
  std::uint8_t buf[5];
  int n = 0;
  buf[n++] = v & 0x7F;
  while ((v >>= 7) != 0) buf[n++] = static_cast<std::uint8_t>(0x80 | (v & 0x7F));
  while (n > 0) out.push_back(buf[--n]);
}

void chunk(Bytes& out, const char* id, const Bytes& body) {
  out.insert(out.end(), id, id + 4);
  const auto n = static_cast<std::uint32_t>(body.size());
  for (int shift : {24, 16, 8, 0}) out.push_back(static_cast<std::uint8_t>(n >> shift));
  out.insert(out.end(), body.begin(), body.end());
}

// Returns the file and counts its events.
Bytes makeFile(long& events) {
  Bytes file;
  chunk(file, "MThd", {0, 1, 0, kTracks, kDivision >> 8, kDivision & 0xFF});
  events = 0;
  // The tempo map: 4/4, then a tempo for every bar between 100 and 140 beats a minute.
  Bytes map = {0x00, 0xFF, 0x58, 0x04, 4, 2, 24, 8, 0x00, 0xFF, 0x59, 0x02, 0, 0};
  for (long bar = 0; bar * 4 * kDivision < kTicks; ++bar) {
    vlq(map, bar == 0 ? 0 : 4 * kDivision);
    const std::uint32_t us = 60000000u / static_cast<std::uint32_t>(100 + bar % 41);
    map.insert(map.end(), {0xFF, 0x51, 0x03, static_cast<std::uint8_t>(us >> 16), static_cast<std::uint8_t>(us >> 8),
                           static_cast<std::uint8_t>(us)});
    ++events;
  }
  map.insert(map.end(), {0x00, 0xFF, 0x2F, 0x00});
  chunk(file, "MTrk", map);
  for (int t = 1; t < kTracks; ++t) {
    Bytes body;
    const std::uint8_t channel = static_cast<std::uint8_t>(t % 16);
    body.insert(body.end(), {0x00, static_cast<std::uint8_t>(0xC0 | channel), static_cast<std::uint8_t>(t * 5)});
    bool first = true;
    for (long tick = 0; tick + kNoteTicks <= kTicks; tick += kNoteTicks) {
      const auto note = static_cast<std::uint8_t>(36 + (tick / kNoteTicks * 7 + t * 3) % 60);
      vlq(body, 0);
      if (first) body.push_back(static_cast<std::uint8_t>(0x90 | channel));  // then running status
      first = false;
      body.insert(body.end(), {note, static_cast<std::uint8_t>(40 + (tick / kNoteTicks) % 80)});
      vlq(body, kNoteTicks);
      body.insert(body.end(), {note, 0});  // note-on of velocity 0 ends it
      events += 2;
    }
    body.insert(body.end(), {0x00, 0xFF, 0x2F, 0x00});
    chunk(file, "MTrk", body);
  }
  return file;
}



}  // namespace

int main() {
  long fileEvents = 0;
  const Bytes bytes = makeFile(fileEvents);
  const auto path = (std::filesystem::temp_directory_path() / ("lyravo-bench-" + std::to_string(::getpid()) + ".mid")).string();
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));

  double bestImport = 1e9, bestOpen = 1e9, cpuImport = 1e9, cpuOpen = 1e9;
  long lines = 0;
  double songSeconds = 0;
  for (int run = 0; run < 5; ++run) {
    song::Song s;
    const std::clock_t cpu = std::clock();
    const auto start = std::chrono::steady_clock::now();
    const auto r = song::importMidi(s, bytes);
    bestImport = std::min(bestImport, msSince(start));
    cpuImport = std::min(cpuImport, cpuMsSince(cpu));
    if (!r.imported()) {
      std::fprintf(stderr, "import failed: %s\n", r.reason.c_str());
      return 1;
    }
    lines = s.eventCount;
  }
  for (int run = 0; run < 5; ++run) {
    midi::MemoryMidiDevices devices;
    timer::VirtualTimer timer;
    audio::NullWavePlayer wave;
    app::View view;
    app::Session session(app::Platform{devices, timer, wave, view});
    song::installMidiImport(session.loadHooks);
    const std::clock_t cpu = std::clock();
    const auto start = std::chrono::steady_clock::now();
    const auto r = song::loadSongFile(session, path);
    bestOpen = std::min(bestOpen, msSince(start));
    cpuOpen = std::min(cpuOpen, cpuMsSince(cpu));
    if (!r.ok()) {
      std::fprintf(stderr, "opening failed: %s\n", r.reason.c_str());
      return 1;
    }
    double ms = 0;
    for (long i = 1; i <= session.song.eventCount; ++i) ms += static_cast<double>(session.song.at(i).delayMs);
    songSeconds = ms / 1000.0;
  }
  std::filesystem::remove(path);
  std::printf("file %.2f MB, %d tracks, %ld events, %.1f minutes; table of %ld lines\n",
              static_cast<double>(bytes.size()) / 1e6, kTracks, fileEvents, songSeconds / 60.0, lines);
  std::printf("%-16s %10s %10s %16s\n", "", "best ms", "cpu ms", "file events/s");
  std::printf("%-16s %10.1f %10.1f %16.0f\n", "import", bestImport, cpuImport,
              static_cast<double>(fileEvents) / (bestImport / 1000.0));
  std::printf("%-16s %10.1f %10.1f %16.0f   (goal < 100 ms)\n", "whole opening", bestOpen, cpuOpen,
              static_cast<double>(fileEvents) / (bestOpen / 1000.0));
  return 0;
}
