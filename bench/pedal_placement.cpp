// How long the automatic sustain pedal takes on a long song: the bar-line
// placement (AppliquerPedAuto) and the rebuild of the pedal actions
// (AjusterDureePed), which run again at every tempo change. A song of
// 200,000 lines: measures of four beats, chords of three notes, rests.
// The goal is under 50 ms for both together. Prints figures only.
//
// A copy of a song keeps no spare room in its table, so the first rebuild
// below grows the whole table to put the start line in; the song loader
// leaves a quarter of the table free, so the program's own song takes the
// line in place. Both are measured.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "adapt/pedal/PedalPlacement.h"
#include "adapt/pedal/PedalStore.h"
#include "song/Song.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace pedal = lyravo::adapt::pedal;
constexpr long kLines = 200'000;
constexpr int kRuns = 7;

lyravo::song::Song longSong() {
  lyravo::song::Song s;
  s.songSource = "Qen";
  auto add = [&s](const char* kind, long note, long delay, std::string label = {}) {
    lyravo::song::Event e;
    e.kind = kind;
    e.note = note;
    e.delay = e.delayMs = delay;
    e.staff = 2;
    e.measureLabel = std::move(label);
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
  std::sort(v.begin(), v.end());
  std::printf("%-44s median %8.2f ms   best %8.2f ms   worst %8.2f ms\n", what, v[v.size() / 2], v.front(), v.back());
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
  return 0;
}
