// How long the automatic sustain pedal takes on a long song: the bar-line
// placement (AppliquerPedAuto) and the rebuild of the pedal actions
// (AjusterDureePed), which run again at every tempo change. A song of
// 200,000 lines: measures of four beats, chords of three notes, rests.
// The goal is under 50 ms for both together. Prints figures only.
//
// A copy of a song keeps no spare room in its table, so the first rebuild
// below grows the whole table to put the start line in; the song loader
// leaves a quarter of the table free, so the program's own song takes the
// line in place. Both are measured, and then what the program itself does:
// the same song written to a song file, opened through the whole loading
// sequence, and the bar-line pedal applied as the menu and the descent
// panel apply it. Wall time and this process's processor time are printed:
// on a machine shared with other work the processor time is the steadier.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "adapt/pedal/PedalPlacement.h"
#include "adapt/pedal/PedalStore.h"
#include "app/Session.h"
#include "control/pedal/SustainPedal.h"
#include "control/song/LoadPipeline.h"
#include "platform/audio/NullWavePlayer.h"
#include "platform/midi/memory/MemoryMidiDevices.h"
#include "platform/timer/virtual/VirtualTimer.h"
#include "song/Song.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace pedal = lyravo::adapt::pedal;
constexpr long kLines = 200'000;
constexpr int kRuns = 7;

lyravo::song::Song longSong() {
  lyravo::song::Song s;
  s.songSource = lyravo::song::SongSource::Own;
  auto add = [&s](const char* kind, long note, long delay, std::string label = {}) {
    lyravo::song::Event e;
    e.kind = kind;
    e.note = note;
    e.delay = e.delayMs = delay;
    e.staff = 2;
    if (!label.empty()) e.editExtras().measureLabel = std::move(label);
    s.events.push_back(std::move(e));
  };
  add("FR", 0, 0);
  add("FR", 0, 0);
  long measure = 0;
  while (static_cast<long>(s.events.size()) <= kLines) {
    ++measure;
    add("F1E", 0, 0, std::to_string(measure) + "/" + std::to_string(measure));
    for (int beat = 0; beat < 4; ++beat) {
      for (int k = 0; k < 3; ++k) add("FA", 48 + 4 * k + beat, k == 2 ? 450 : 0);
      for (int k = 0; k < 3; ++k) add("nFA", 48 + 4 * k + beat, 0);
      if (measure % 8 == 0 && beat == 3) add("FS", 0, 700);  // a rest that lifts the pedal
    }
  }
  s.eventCount = static_cast<long>(s.events.size()) - 1;
  s.sectionStart = {0, 1, 2};
  s.sectionOrdinal = {0, 0, 1};
  s.sectionCount = 2;
  return s;
}

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }
void report(const char* what, std::vector<double> v) {
  if (v.empty()) return;
  std::sort(v.begin(), v.end());
  std::printf("%-46s median %8.2f ms   best %8.2f ms   worst %8.2f ms\n", what, v[v.size() / 2], v.front(), v.back());
}

double cpuMs(std::clock_t from, std::clock_t to) { return 1000.0 * static_cast<double>(to - from) / CLOCKS_PER_SEC; }

// The song as a song file: the lines of the working table after the two
// section markers, with the measure numbers of the bar lines.
std::string songFile(const lyravo::song::Song& s) {
  std::string notes, numbers;
  long lines = 0;
  for (long i = 1; i <= s.eventCount; ++i) {
    const auto& e = s.at(i);
    char buf[48];
    std::snprintf(buf, sizeof buf, "\"%2d%-5s%3d%3d%7ld\"\r\n", e.staff, e.kind.text().c_str(), e.note,
                  e.kind.text() == "FA" ? 64 : 0, e.delay);
    notes += buf;
    const auto slash = e.extras().measureLabel.find('/');
    numbers += (e.extras().measureLabel.empty() ? std::string("0") : e.extras().measureLabel.substr(0, slash)) + "\r\n";
    ++lines;
  }
  return "\"Bench+=2 piano\"\r\n\"Lyravo\"\r\n" + std::to_string(lines) + "\r\n" + std::to_string(lines) +
         "\r\n\"\"\r\n\"\"\r\nFinDePRM\r\n" + notes + "FinDesNotes\r\nDebutDeNumMes\r\n" + numbers +
         "FinDeNumMes\r\n";
}

// The bar-line pedal applied to the song as the program opens it.
void programsOwnSong(const lyravo::song::Song& original) {
  using namespace lyravo;
  const auto path = (std::filesystem::temp_directory_path() /
                     ("lyravo-bench-pedal-" + std::to_string(::getpid()) + ".q@n")).string();
  std::ofstream(path, std::ios::binary) << songFile(original);
  for (long strokes : {1L, 2L}) {
    std::vector<double> wall, cpu, again, againCpu;
    long lines = 0, room = 0;
    for (int run = 0; run < kRuns; ++run) {
      midi::MemoryMidiDevices devices;
      timer::VirtualTimer timer;
      audio::NullWavePlayer wave;
      app::View view;
      app::Session session(app::Platform{devices, timer, wave, view});
      control::pedal::SustainPedal pedal(session);
      session.screen.screenState = 4;
      if (!song::loadSongFile(session, path).ok()) {
        std::fprintf(stderr, "the bench song did not load\n");
        break;
      }
      session.app.pedalLatencyMs = 200;
      pedal.choice.strokesPerMeasure = strokes;
      lines = session.song.eventCount;
      room = static_cast<long>(session.song.events.capacity()) - lines - 1;
      const std::clock_t c0 = std::clock();
      const auto t0 = Clock::now();
      pedal.applyBarStrokes();
      const auto t1 = Clock::now();
      const std::clock_t c1 = std::clock();
      // Placed again over its own marks (the descent panel applied twice).
      pedal.applyBarStrokes();
      const auto t2 = Clock::now();
      const std::clock_t c2 = std::clock();
      wall.push_back(ms(t1 - t0));
      cpu.push_back(cpuMs(c0, c1));
      again.push_back(ms(t2 - t1));
      againCpu.push_back(cpuMs(c1, c2));
    }
    std::printf("the program's own song (%ld lines, room for %ld more), %ld stroke(s) per measure:\n", lines, room,
                strokes);
    report("  placement and rebuild, wall (goal < 50 ms)", wall);
    report("  placement and rebuild, processor time", cpu);
    report("  placed again, wall", again);
    report("  placed again, processor time", againCpu);
  }
  std::filesystem::remove(path);
}

}  // namespace

int main() {
  const lyravo::song::Song original = longSong();
  std::printf("song: %ld lines\n", original.eventCount);
  for (long strokes : {1L, 2L}) {
    std::vector<double> place, adjust, both, store, again, bothRoom;
    for (int run = 0; run < kRuns; ++run) {
      lyravo::song::Song s = original;
      pedal::BarStrokes asked;
      asked.strokesPerMeasure = strokes;
      asked.pedalTimeMs = 200;
      const auto t0 = Clock::now();
      pedal::AppliquerPedAuto(s, asked);
      const auto t1 = Clock::now();
      pedal::AjusterDureePed(s, 200);
      const auto t2 = Clock::now();
      // A tempo change: the marks stored and put back, the actions rebuilt.
      pedal::StockerDureePedFix(s);
      pedal::RemettreDansDureePedFix(s, 200);
      const auto t3 = Clock::now();
      pedal::AjusterDureePed(s, 200);
      const auto t4 = Clock::now();
      again.push_back(ms(t4 - t3));
      place.push_back(ms(t1 - t0));
      adjust.push_back(ms(t2 - t1));
      both.push_back(ms(t2 - t0));
      store.push_back(ms(t3 - t2));

      lyravo::song::Song loaded = original;
      loaded.events.reserve(loaded.events.size() + loaded.events.size() / 4 + 1000);  // as the loader leaves it
      const auto r0 = Clock::now();
      pedal::AppliquerPedAuto(loaded, asked);
      pedal::AjusterDureePed(loaded, 200);
      bothRoom.push_back(ms(Clock::now() - r0));
    }
    std::printf("%ld stroke(s) per measure, pedal time 200 ms:\n", strokes);
    report("  bar-line placement (AppliquerPedAuto)", place);
    report("  actions from marks (AjusterDureePed)", adjust);
    report("  both together (goal < 50 ms)", both);
    report("  store and put back (re-timing)", store);
    report("  actions rebuilt again (a tempo change)", again);
    report("  both, table with the loader's room", bothRoom);
  }
  programsOwnSong(original);
  return 0;
}
