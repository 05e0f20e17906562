#pragma once
// What every transformation of a song's working table must leave true, and
// the tools to check it: each line gets a tag that travels with it, so that
// a test can tell where a line went and which line a list names.
#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "song/Song.h"

namespace lyravo::test {

// Tags every line with its own number (in a column no transformation
// reads), so that moved lines can be followed.
inline void tagLines(song::Song& song) {
  for (long i = 1; i <= song.eventCount; ++i) song.at(i).editExtras().pedalPercentKind = "#" + std::to_string(i);
}
inline std::string tagOf(const song::Song& song, long line) {
  return line >= 1 && line <= song.eventCount ? song.at(line).extras().pedalPercentKind : std::string("?");
}

inline bool isNoteOnKind(std::string_view k) {
  return (k.starts_with("FA") || k.starts_with("FM")) && k != "FArm" && k != "FMes";
}
inline bool isNoteOffKind(std::string_view k) { return k.starts_with("nFA") || k.starts_with("nFM"); }

// Start times (sum of the delays before each line, nominal or actual).
inline std::vector<long> lineTimes(const song::Song& song, bool actual) {
  std::vector<long> t(static_cast<std::size_t>(song.eventCount) + 2, 0);
  for (long i = 1; i <= song.eventCount; ++i) {
    const song::Event& e = song.at(i);
    const long d = e.kind == "FMes" ? 0 : (actual ? e.delayMs : e.delay);
    t[static_cast<std::size_t>(i) + 1] = t[static_cast<std::size_t>(i)] + d;
  }
  return t;
}
inline long totalTime(const song::Song& song, bool actual) {
  return lineTimes(song, actual)[static_cast<std::size_t>(song.eventCount) + 1];
}

// The first fault found in the note pairs of the song's body (the header
// before the second section marker lists the range, it is never played):
// each note-on is followed by its note-off (same kind with "n", same note,
// same staff), and no note-off comes without its note-on. Empty when all is
// well.
inline std::string notePairFault(const song::Song& song) {
  std::map<std::tuple<std::string, long, int>, int> open;
  for (long i = std::max(song.sectionStartOr0(2), 1L); i <= song.eventCount; ++i) {
    const song::Event& e = song.at(i);
    const std::string_view k = e.kind;
    if (isNoteOnKind(k)) {
      ++open[{std::string(k), e.note, e.staff}];
    } else if (isNoteOffKind(k)) {
      int& n = open[{std::string(k.substr(1)), e.note, e.staff}];
      if (n == 0) return "line " + std::to_string(i) + " (" + std::string(k) + " " + std::to_string(e.note) +
                         ") ends a note that is not sounding";
      --n;
    }
  }
  for (const auto& [key, n] : open) {
    if (n != 0) return std::get<0>(key) + " " + std::to_string(std::get<1>(key)) + " is never ended";
  }
  return {};
}

// The tags of the lines each sub-event list names, line by line.
inline std::map<std::string, std::vector<std::string>> namedLines(const song::Song& song) {
  std::map<std::string, std::vector<std::string>> out;
  for (long i = 1; i <= song.eventCount; ++i) {
    const std::string& list = song.at(i).extras().subEventLines;
    if (list.empty()) continue;
    auto& names = out[tagOf(song, i)];
    std::size_t start = 0;
    for (std::size_t semi; (semi = list.find(';', start)) != std::string::npos; start = semi + 1) {
      names.push_back(tagOf(song, std::stol(list.substr(start, semi - start))));
    }
  }
  return out;
}

// Where each note-on of the body starts, by tag.
inline std::map<std::string, long> noteOnTimes(const song::Song& song, bool actual) {
  const auto t = lineTimes(song, actual);
  std::map<std::string, long> out;
  for (long i = std::max(song.sectionStartOr0(2), 1L); i <= song.eventCount; ++i) {
    if (isNoteOnKind(song.at(i).kind)) out[tagOf(song, i)] = t[static_cast<std::size_t>(i)];
  }
  return out;
}

}  // namespace lyravo::test
