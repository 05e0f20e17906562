// Time and memory to open small hostile songs, generated at 4, 8, 16 and
// 32 KB in two shapes: many empty measures repeated by a long play order,
// and a long melody section repeated with one accompaniment line at the
// end. Prints the expanded lines (or the refusal), the best wall and
// processor time of a few runs and the process's peak memory after each
// size. Goal: time growing linearly with the file, under 0.2 s at 32 KB;
// no file under 64 KB above about 500 MB or 1 s.
#include <sys/resource.h>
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
#include "control/song/LoadPipeline.h"
#include "platform/audio/NullWavePlayer.h"
#include "platform/midi/memory/MemoryMidiDevices.h"
#include "platform/timer/virtual/VirtualTimer.h"
#include "song/SongReader.h"
#include "support/SongFileText.h"

namespace {

using namespace lyravo;

using test::noteLine;

std::string header(const char* title, std::size_t lines) {
  return std::string("\"") + title + "+=1 chant - 2 piano\"\r\n\"Lyravo\"\r\n" + std::to_string(lines) + "\r\n" +
         std::to_string(lines) + "\r\n\"\"\r\n\"\"\r\n";
}

// Fills a play order of entries `entry` ("1", "2", ...) up to `bytes`.
std::string withPlayOrder(const std::string& head, const std::vector<std::string>& entries,
                          const std::string& notes, std::size_t bytes) {
  std::string order;
  const std::size_t fixed = head.size() + notes.size() + std::string("FinDePRM\r\n").size();
  for (std::size_t i = 0; fixed + order.size() < bytes; ++i) order += entries[i % entries.size()] + "\r\n";
  return head + order + "FinDePRM\r\n" + notes;
}

// One short section: a phrase, one sounding measure, then empty measures;
// the play order repeats it.
std::string emptyMeasures(std::size_t bytes) {
  std::vector<std::string> notes = {noteLine(1, "FR", 0, 0, 0), noteLine(1, "FR", 0, 0, 0),
                                    noteLine(1, "F1E", 0, 0, 0), noteLine(1, "FM", 60, 70, 0),
                                    noteLine(2, "FA", 48, 50, 2000), noteLine(1, "nFM", 60, 0, 0),
                                    noteLine(2, "nFA", 48, 0, 0)};
  for (int i = 0; i < 40; ++i) notes.push_back(noteLine(1, "F1E", 0, 0, 0));
  std::string block;
  for (const auto& n : notes) block += n;
  block += "FinDesNotes\r\n";
  return withPlayOrder(header("Empty measures", notes.size()), {"1"}, block, bytes);
}

// A long melody section, then a section with one accompaniment line; the
// play order repeats the melody section and ends with the accompaniment.
std::string longMelody(std::size_t bytes) {
  std::vector<std::string> notes = {noteLine(1, "FR", 0, 0, 0), noteLine(1, "FR", 0, 0, 0)};
  for (int i = 0; i < 48; ++i) {
    if (i % 8 == 0) notes.push_back(noteLine(1, "F1E", 0, 0, 0));
    notes.push_back(noteLine(1, "FM", 60 + i % 12, 70, 250));
    notes.push_back(noteLine(1, "nFM", 60 + i % 12, 0, 0));
  }
  notes.push_back(noteLine(1, "FR", 0, 0, 0));
  notes.push_back(noteLine(2, "FA", 48, 50, 500));
  std::string block;
  for (const auto& n : notes) block += n;
  block += "FinDesNotes\r\n";
  const std::string head = header("Long melody", notes.size());
  std::string text = withPlayOrder(head, {"1"}, block, bytes - 3);
  // The accompaniment section last.
  const std::size_t at = text.find("FinDePRM");
  return text.insert(at, "2\r\n");
}

struct Timing {
  bool ok = false;
  long events = 0;
  double wallMs = 0, cpuMs = 0;
};

Timing load(const std::string& path) {
  midi::MemoryMidiDevices devices;
  timer::VirtualTimer timer;
  audio::NullWavePlayer wave;
  app::View view;
  app::Session session(app::Platform{devices, timer, wave, view});
  session.screen.screenState = 4;
  const std::clock_t cpu = std::clock();
  const auto start = std::chrono::steady_clock::now();
  const auto r = song::loadSongFile(session, path);
  Timing t;
  t.wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  t.cpuMs = 1000.0 * static_cast<double>(std::clock() - cpu) / CLOCKS_PER_SEC;
  t.ok = r.ok();
  t.events = session.song.eventCount;
  return t;
}

long peakMegabytes() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss / 1024;
}

}  // namespace

int main() {
  const auto dir = std::filesystem::temp_directory_path();
  std::printf("limit: %ld lines after expansion\n", song::kMaxEvents);
  std::printf("%-15s %8s %10s %10s %10s %10s\n", "shape", "bytes", "lines", "best ms", "cpu ms", "peak MB");
  struct Shape {
    const char* name;
    std::string (*make)(std::size_t);
  };
  for (const Shape& shape : {Shape{"empty measures", emptyMeasures}, Shape{"long melody", longMelody}}) {
    for (std::size_t kb : {4, 8, 16, 32, 63}) {
      const std::string text = shape.make(kb * 1024);
      const auto path = (dir / ("lyravo-hostile-" + std::to_string(::getpid()) + ".q@n")).string();
      std::ofstream(path, std::ios::binary) << text;
      Timing best;
      best.wallMs = best.cpuMs = 1e18;
      for (int run = 0; run < 3; ++run) {
        const Timing t = load(path);
        best.ok = t.ok;
        best.events = t.events;
        best.wallMs = std::min(best.wallMs, t.wallMs);
        best.cpuMs = std::min(best.cpuMs, t.cpuMs);
      }
      std::filesystem::remove(path);
      char lines[32];
      if (best.ok) std::snprintf(lines, sizeof lines, "%ld", best.events);
      else std::snprintf(lines, sizeof lines, "refused");
      std::printf("%-15s %8zu %10s %10.1f %10.1f %10ld\n", shape.name, text.size(), lines, best.wallMs, best.cpuMs,
                  peakMegabytes());
    }
  }
  return 0;
}
