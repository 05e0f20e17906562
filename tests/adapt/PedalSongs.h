#pragma once
// Small songs for the pedal tests, written line by line: two section
// markers first (the second is where pedal placement starts), then the
// lines given, with actual delays equal to the nominal ones (tempo 120).
#include <string>
#include <utility>
#include <vector>

#include "song/Song.h"

namespace lyravo::test {

struct PedalLine {
  PedalLine(std::string k, long n = 0, long d = 0, std::string l = {}, int st = 1, int v = 64)  // NOLINT: a table row
      : kind(std::move(k)), note(n), delay(d), label(std::move(l)), staff(st), velocity(v) {}
  std::string kind;
  long note;
  long delay;
  std::string label;
  int staff;
  int velocity;
};

inline song::Song pedalSong(const std::vector<PedalLine>& lines) {
  song::Song s;
  s.songSource = song::SongSource::Own;
  auto add = [&s](const PedalLine& l) {
    song::Event e;
    e.kind = l.kind;
    e.note = l.note;
    e.delay = e.delayMs = l.delay;
    e.editExtras().measureLabel = l.label;
    e.staff = l.staff;
    e.velocity = l.velocity;
    e.redirect = static_cast<long>(s.events.size());
    s.events.push_back(e);
  };
  add({"FR"});
  add({"FR"});
  for (const PedalLine& l : lines) add(l);
  s.eventCount = static_cast<long>(s.events.size()) - 1;
  s.sectionStart = {0, 1, 2};
  s.sectionOrdinal = {0, 0, 1};
  s.sectionCount = 2;
  return s;
}

// A measure of accompaniment: its bar line labelled "n/n", then `beats`
// notes of `beatMs` each (note-on with the wait, note-off at once).
inline void addMeasure(std::vector<PedalLine>& lines, int number, int beats = 4, long beatMs = 500, long note = 60) {
  const std::string label = std::to_string(number) + "/" + std::to_string(number);
  lines.push_back({"F1E", 0, 0, label});
  for (int b = 0; b < beats; ++b) {
    lines.push_back({"FA", note + b, beatMs, "", 2});
    lines.push_back({"nFA", note + b, 0, "", 2});
  }
}

inline std::vector<PedalLine> measures(int count, int beats = 4, long beatMs = 500) {
  std::vector<PedalLine> lines;
  for (int m = 1; m <= count; ++m) addMeasure(lines, m, beats, beatMs);
  return lines;
}

// Line numbers of the bar lines ("F1E") of a song.
inline std::vector<long> barLines(const song::Song& s) {
  std::vector<long> out;
  for (long i = 1; i <= s.eventCount; ++i) {
    if (s.at(i).kind == "F1E") out.push_back(i);
  }
  return out;
}

}  // namespace lyravo::test
