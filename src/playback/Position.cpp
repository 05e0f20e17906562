/*
 * Answers the scheduler's position questions: a bounds-checked line lookup, whether a line carries
 * a measure number, which measure line to show, and which phrase section play starts from. Only
 * firstPhrase writes, setting currentSection and shownSection together.
 */
#include "playback/Position.h"

#include <string>

#include "song/Song.h"

namespace lyravo::playback {

const song::Event& lineOf(const song::Song& song, long line) {
  static const song::Event empty;
  // Index 0 and lines past the table read one shared default event, so callers need no bounds
  // check.
  if (line < 1 || line >= static_cast<long>(song.events.size())) return empty;
  return song.at(line);
}

bool hasMeasureLabel(const song::Event& e) { return !e.extras().measureLabel.empty() && e.extras().measureLabel != "0"; }

int firstPhraseSection(const song::Song& song) {
  for (int k = 1; k <= song.sectionCount && k < static_cast<int>(song.sectionOrdinal.size()); ++k) {
    if (song.sectionOrdinal[static_cast<std::size_t>(k)] > 0) return k;
  }
  return song.currentSection;
}

bool isPhrase(const song::Song& song, int k) {
  return k >= 1 && k <= song.sectionCount && k < static_cast<int>(song.sectionOrdinal.size()) &&
         song.sectionOrdinal[static_cast<std::size_t>(k)] > 0;
}

void firstPhrase(song::Song& song) {
  int k = 1;
  while (k < song.sectionCount && !isPhrase(song, k)) ++k;
  song.currentSection = song.sectionCount >= 1 ? k : 0;
  song.shownSection = song.currentSection;
}

long shownMeasureLine(const song::Song& song, long line) {
  if (hasMeasureLabel(lineOf(song, line))) return line;
  const long start = song.sectionStartOr0(2);
  // Searching back only as far as sectionStartOr0(2) lets a pickup find nothing here and fall to
  // the forward search.
  for (long l = line - 1; l >= start && l >= 1; --l) {
    if (hasMeasureLabel(lineOf(song, l))) return l;
  }
  for (long l = line + 1; l <= song.eventCount; ++l) {
    if (hasMeasureLabel(lineOf(song, l))) return l;
  }
  return line;
}

std::string scoreMeasureKey(std::string_view measureLabel) {
  const auto slash = measureLabel.find('/');
  return std::string(slash == std::string_view::npos ? measureLabel : measureLabel.substr(slash + 1));
}

}  // namespace lyravo::playback
