// Time to open a long song: read, expand, index, time (DureeReelle) and the
// whole post-load chain, for songs of 50,000 and 200,000 note lines. Prints
// milliseconds and lines per second (best of several runs), so that the
// growth with the song's length can be seen. Beside them, a small hostile
// file: one short section full of empty measures, without a time signature,
// repeated through the longest play order a song may have.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/Session.h"
#include "platform/audio/NullWavePlayer.h"
#include "platform/midi/memory/MemoryMidiDevices.h"
#include "platform/timer/virtual/VirtualTimer.h"
#include "control/song/LoadPipeline.h"
#include "song/SongReader.h"
#include "support/SongFileText.h"

namespace {

using namespace lyravo;

using test::noteLine;

// A song of `lines` note lines: a phrase marker every 64 lines, a measure
// start every 16, melody and accompaniment note pairs; every phrase is a
// section of the play order, played once in order.
std::string makeSong(long lines) {
  std::vector<std::string> notes;
  std::vector<std::string> numbers;
  notes.reserve(static_cast<std::size_t>(lines));
  auto add = [&](std::string line, std::string number = "0") {
    notes.push_back(std::move(line));
    numbers.push_back(std::move(number));
  };
  add(noteLine(1, "FMes", 0, 4, 4));
  add(noteLine(1, "FArm", 0, 0, 0));
  add(noteLine(1, "FR", 0, 0, 0));
  long measure = 0, phrases = 0;
  for (long i = 0; static_cast<long>(notes.size()) < lines; ++i) {
    if (i % 64 == 0) {
      add(noteLine(1, "FR", 0, 0, 0));
      ++phrases;
    } else if (i % 16 == 0) {
      add(noteLine(1, "F1E", 0, 0, 0), std::to_string(++measure));
    } else {
      const int n = 60 + static_cast<int>(i % 12);
      switch (i % 4) {
        case 0: add(noteLine(1, "FM", n, 70, 0)); break;
        case 1: add(noteLine(2, "FA", n - 12, 50, 250)); break;
        case 2: add(noteLine(1, "nFM", n, 0, 0)); break;
        default: add(noteLine(2, "nFA", n - 12, 0, 0)); break;
      }
    }
  }
  std::string text = "\"Benchmark+=1 chant - 2 piano\"\r\n\"Lyravo\"\r\n" + std::to_string(notes.size()) + "\r\n" +
                     std::to_string(notes.size()) + "\r\n\"\"\r\n\"\"\r\n";
  for (long p = 1; p <= phrases; ++p) text += std::to_string(p) + "\r\n";
  text += "FinDePRM\r\n";
  for (const auto& n : notes) text += n;
  text += "FinDesNotes\r\nDebutDeNumMes\r\n";
  for (const auto& n : numbers) text += n + "\r\n";
  text += "FinDeNumMes\r\n";
  return text;
}

// About 20 KB on disk; its play order expands it to just under the bound a
// song may expand to, a third of the lines empty measures waiting for a
// repair.
std::string makeHostileSong() {
  std::vector<std::string> notes;
  notes.push_back(noteLine(1, "FR", 0, 0, 0));
  notes.push_back(noteLine(1, "FR", 0, 0, 0));
  notes.push_back(noteLine(1, "F1E", 0, 0, 0));
  notes.push_back(noteLine(1, "FM", 60, 70, 0));
  notes.push_back(noteLine(2, "FA", 48, 50, 4000));
  notes.push_back(noteLine(1, "nFM", 60, 0, 0));
  notes.push_back(noteLine(2, "nFA", 48, 0, 0));
  for (int i = 0; i < 59; ++i) notes.push_back(noteLine(1, "F1E", 0, 0, 0));
  const long repeats = std::min<long>(song::kMaxPlayOrder, song::kMaxEvents / static_cast<long>(notes.size()) - 1);
  std::string text = "\"Hostile+=1 chant - 2 piano\"\r\n\"Lyravo\"\r\n" + std::to_string(notes.size()) + "\r\n" +
                     std::to_string(notes.size() * static_cast<std::size_t>(repeats + 1)) + "\r\n\"\"\r\n\"\"\r\n";
  for (long p = 1; p <= repeats; ++p) text += "1\r\n";
  text += "FinDePRM\r\n";
  for (const auto& n : notes) text += n;
  text += "FinDesNotes\r\n";
  return text;
}

struct Timing {
  double wallMs = -1;
  double cpuMs = -1;  // this process only: steadier than wall time on a busy machine
};

Timing loadMs(const std::string& path, long& events) {
  midi::MemoryMidiDevices devices;
  timer::VirtualTimer timer;
  audio::NullWavePlayer wave;
  app::View view;
  app::Session session(app::Platform{devices, timer, wave, view});
  session.screen.screenState = 4;
  const std::clock_t cpuStart = std::clock();
  const auto start = std::chrono::steady_clock::now();
  const auto r = song::loadSongFile(session, path);
  const auto end = std::chrono::steady_clock::now();
  const std::clock_t cpuEnd = std::clock();
  if (!r.ok()) {
    std::fprintf(stderr, "load failed: %s\n", r.reason.c_str());
    return {};
  }
  events = session.song.eventCount;
  return {std::chrono::duration<double, std::milli>(end - start).count(),
          1000.0 * static_cast<double>(cpuEnd - cpuStart) / CLOCKS_PER_SEC};
}

}  // namespace

int main() {
  const auto dir = std::filesystem::temp_directory_path();
  std::printf("%-10s %10s %10s %10s %10s %14s\n", "song", "bytes", "events", "best ms", "cpu ms", "events/s");
  struct Case {
    std::string name;
    std::string text;
  };
  std::vector<Case> cases;
  for (long lines : {50000L, 200000L}) cases.push_back({std::to_string(lines), makeSong(lines)});
  cases.push_back({"hostile", makeHostileSong()});
  for (const Case& c : cases) {
    const auto path = (dir / ("lyravo-bench-" + std::to_string(::getpid()) + "-" + c.name + ".q@n")).string();
    std::ofstream(path, std::ios::binary) << c.text;
    double best = 1e9, bestCpu = 1e9;
    long events = 0;
    for (int run = 0; run < 5; ++run) {
      const Timing t = loadMs(path, events);
      best = std::min(best, t.wallMs);
      bestCpu = std::min(bestCpu, t.cpuMs);
    }
    std::filesystem::remove(path);
    std::printf("%-10s %10zu %10ld %10.1f %10.1f %14.0f\n", c.name.c_str(), c.text.size(), events, best, bestCpu,
                static_cast<double>(events) / (best / 1000.0));
  }
  return 0;
}
