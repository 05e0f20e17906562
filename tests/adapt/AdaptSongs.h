#pragma once
// Small songs for the adaptation tests, written line by line, and songs
// generated at random for the properties every adaptation must keep.
#include <algorithm>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "song/Song.h"
#include "song/SongTable.h"

namespace lyravo::test {

struct Line {
  std::string kind;
  long note = 0;
  long delay = 0;
  int staff = 1;
};

// A song of our own format: the header's section marker, the body's, then
// the lines given (so the body starts at line 2 and the first given line is 3).
inline song::Song songOf(const std::vector<Line>& lines, song::SongSource source = song::SongSource::Own) {
  song::Song s;
  s.songSource = source;
  std::vector<Line> all = {{"FR"}, {"FR"}};
  all.insert(all.end(), lines.begin(), lines.end());
  const long n = static_cast<long>(all.size());
  song::resetEvents(s, n, n + 8);
  for (long i = 1; i <= n; ++i) {
    const Line& l = all[static_cast<std::size_t>(i - 1)];
    song::Event& e = s.at(i);
    e.kind = l.kind;
    e.note = l.note;
    e.delay = l.delay;
    e.delayMs = l.delay;
    e.staff = l.staff;
    e.redirect = i;
  }
  song::CalculerTableauFR(s);
  return s;
}

// A song of several voices with notes of random lengths and gaps (many of
// them short, many repeated), measure and section markers, pedal lines and
// sub-event lists that name note lines.
inline song::Song generatedSong(unsigned seed) {
  std::mt19937 rng(seed);
  const auto pick = [&rng](std::initializer_list<long> values) {
    std::uniform_int_distribution<std::size_t> d(0, values.size() - 1);
    return *(values.begin() + static_cast<std::ptrdiff_t>(d(rng)));
  };
  struct Timed {
    long time;
    int order;  // note-offs before note-ons at the same time
    Line line;
  };
  std::vector<Timed> timeline;
  const std::vector<std::pair<std::string, int>> voices = {{"FA", 2}, {"FA+", 3}, {"FM", 1}, {"FA-m", 1}, {"FA", 4}};
  for (const auto& [kind, staff] : voices) {
    if (pick({0, 1, 1}) == 0) continue;
    for (long t = pick({0, 10, 120}); t < 4000;) {
      const long note = 60 + pick({0, 0, 1, 2, 3});
      const long length = pick({5, 10, 20, 30, 50, 120, 300});
      const long gap = pick({0, 0, 10, 30, 100, 200, 400});
      timeline.push_back({t, 1, {kind, note, 0, staff}});
      timeline.push_back({t + length, 0, {"n" + kind, note, 0, staff}});
      t += length + gap;
    }
  }
  std::stable_sort(timeline.begin(), timeline.end(),
                   [](const Timed& a, const Timed& b) { return a.time != b.time ? a.time < b.time : a.order < b.order; });
  std::vector<Line> lines;
  for (std::size_t i = 0; i < timeline.size(); ++i) {
    Line l = timeline[i].line;
    l.delay = i + 1 < timeline.size() ? timeline[i + 1].time - timeline[i].time : 500;
    // Markers of no duration stand before some lines and take their time.
    const long marker = pick({0, 0, 0, 0, 0, 0, 1, 2, 3, 4});
    if (marker == 1) lines.push_back({"F1E", 0, 0, 1});
    if (marker == 2) lines.push_back({"FR", 0, 0, 1});
    if (marker == 3) lines.push_back({"Ped", 1, 0, 1});
    if (marker == 4) lines.push_back({"FMes", 3, 4, 1});
    lines.push_back(l);
  }
  song::Song s = songOf(lines);
  // Sub-event lists on a few lines, naming note lines further on.
  for (long i = 3; i + 3 <= s.eventCount; i += static_cast<long>(pick({5, 9, 13}))) {
    s.at(i).editExtras().subEventLines = std::to_string(i + 1) + ";" + std::to_string(i + 3) + ";";
    s.at(i).editExtras().subEventDelays = "0;10;";
  }
  return s;
}

}  // namespace lyravo::test
