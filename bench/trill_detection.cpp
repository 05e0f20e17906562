// How long finding the trills takes (CalculerAccentTrille), which runs when
// a song is opened while the trill accent is in use and whenever the
// accent, the layout or an interpretation changes. Songs of 5,000 to 40,000
// lines of three shapes:
//   - melody only, none of it reaching the piano on channel 1 (nothing to
//     examine: a window that looked for a first candidate ran to the end);
//   - fast repeated notes and trills on the accompaniment;
//   - an imported song whose notes all sound at one instant.
// The goal: linear, well under 0.1 s at 40,000 lines. Prints figures only.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "adapt/trills/TrillAccent.h"
#include "song/Song.h"
#include "song/SongSettings.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace trills = lyravo::adapt::trills;
using lyravo::song::Song;

enum class Shape { MelodyOnly, Trills, OneInstant };

Song songOf(Shape shape, long lines) {
  Song s;
  s.songSource = shape == Shape::OneInstant ? lyravo::song::SongSource::Imported : lyravo::song::SongSource::Own;
  auto add = [&s](const char* kind, long note, long delay) {
    lyravo::song::Event e;
    e.kind = kind;
    e.note = note;
    e.delay = e.delayMs = delay;
    e.staff = 2;
    e.redirect = static_cast<long>(s.events.size());
    s.events.push_back(std::move(e));
  };
  add("", 0, 0);  // line 0
  add("FR", 0, 0);
  add("FR", 0, 0);
  for (long i = 0; static_cast<long>(s.events.size()) <= lines; ++i) {
    switch (shape) {
      case Shape::MelodyOnly:
        add("FM", 60 + i % 12, 120);
        add("nFM", 60 + i % 12, 0);
        break;
      case Shape::Trills:
        add("FA", 72 + i % 2, i % 16 < 12 ? 90 : 400);
        add("nFA", 72 + i % 2, 0);
        break;
      case Shape::OneInstant:
        add("FM", 30 + i % 70, 0);
        break;
    }
  }
  s.events.back().delay = s.events.back().delayMs = 500;
  s.eventCount = static_cast<long>(s.events.size()) - 1;
  s.sectionStart = {0, 1, 2};
  s.sectionOrdinal = {0, 0, 1};
  s.sectionCount = 2;
  return s;
}

}  // namespace

int main() {
  const struct {
    Shape shape;
    const char* name;
  } shapes[] = {{Shape::MelodyOnly, "melody only (nothing examined)"},
                {Shape::Trills, "trills on the accompaniment"},
                {Shape::OneInstant, "imported, every note at one instant"}};
  std::printf("trill detection (CalculerAccentTrille), layout 23 (22 for the imported song)\n");
  for (const auto& shape : shapes) {
    std::printf("%s\n", shape.name);
    for (long lines : {5'000L, 10'000L, 20'000L, 40'000L}) {
      double best = 1e9;
      int found = 0;
      for (int run = 0; run < 3; ++run) {
        Song s = songOf(shape.shape, lines);
        trills::TrillSettings cfg;
        cfg.channelLayout = shape.shape == Shape::OneInstant ? lyravo::song::ChannelLayout::AllOn1 : lyravo::song::ChannelLayout::Accpt1;
        const auto start = Clock::now();
        found = trills::CalculerAccentTrille(s, cfg).trills;
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (ms < best) best = ms;
      }
      std::printf("  %6ld lines: %8.2f ms  (%d trills)\n", lines, best, found);
    }
  }
  return 0;
}
