/*
 * Finds delay steps and tempo marks in the song's event lines by scanning forward or backward from
 * a given line. The step helpers build on valid and isStep. Page columns are counted in steps
 * starting at a first step. The section helpers move currentSection back to a phrase.
 */
#include "control/tempo/TempoSteps.h"

#include <algorithm>
#include <cstdlib>

#include "playback/Position.h"

namespace lyravo::control::tempo::steps {

bool valid(const song::Song& song, long line) {
  return line >= 1 && line <= song.eventCount && line < static_cast<long>(song.events.size());
}

bool isStep(const song::Song& song, long line) {
  return valid(song, line) && song.at(line).delayMs > 0 && song.at(line).kind != "FMes";
}

long nextStep(const song::Song& song, long line) {
  for (long j = std::max(line + 1, 1L); j <= song.eventCount; ++j) {
    if (isStep(song, j)) return j;
  }
  return 0;
}

long prevStep(const song::Song& song, long line) {
  // A line past eventCount starts the backward scan at the last event.
  for (long j = std::min(line - 1, song.eventCount); j >= 1; --j) {
    if (isStep(song, j)) return j;
  }
  return 0;
}

long stepAtOrBefore(const song::Song& song, long line) {
  return isStep(song, line) ? line : prevStep(song, line);
}

long stepAtOrAfter(const song::Song& song, long line) { return isStep(song, line) ? line : nextStep(song, line); }

long songStart(const song::Song& song) { return std::max(song.sectionStartOr0(2), 1L); }

long firstStep(const song::Song& song) { return stepAtOrAfter(song, songStart(song)); }

long lastStep(const song::Song& song) {
  const long last = stepAtOrBefore(song, song.eventCount);
  return last >= songStart(song) ? last : 0;
}

int stepsBetween(const song::Song& song, long first, long line) {
  const long target = stepAtOrAfter(song, line);
  if (target == 0 || first < 1 || target < first) return 0;
  int column = 0;
  for (long j = first; j <= target; ++j) column += isStep(song, j) ? 1 : 0;
  return column;
}

long stepOfColumn(const song::Song& song, long first, int column) {
  long line = stepAtOrAfter(song, first);
  // A column of 1 or less gives the step at or after first; the loop stops early once nextStep
  // returns 0.
  for (int k = 1; k < column && line > 0; ++k) line = nextStep(song, line);
  return line;
}

long markAtOrBefore(const song::Song& song, long line) {
  for (long j = std::min(line, song.eventCount); j >= 1; --j) {
    if (song.at(j).localTempo > 0) return j;
  }
  return 1;
}

long nextMark(const song::Song& song, long line) {
  for (long j = std::max(line + 1, 1L); j <= song.eventCount; ++j) {
    if (song.at(j).localTempo > 0) return j;
  }
  return 0;
}

long tempoAt(const song::Song& song, long line) {
  for (long j = std::min(line, song.eventCount); j >= 1; --j) {
    // A ramp (negative) counts by its absolute value; with no nonzero tempo on or before the line,
    // 120 is used.
    if (song.at(j).localTempo != 0) return std::labs(song.at(j).localTempo);
  }
  return 120;
}

void backToPhrase(song::Song& song) {
  int k = std::min(song.currentSection, song.sectionCount);
  while (k > 2 && !playback::isPhrase(song, k)) --k;
  song.currentSection = std::max(k, 2);
}

int phraseNumber(const song::Song& song) {
  int k = std::min(song.currentSection, song.sectionCount);
  while (k > 2 && !playback::isPhrase(song, k)) --k;
  // Falls back to 1 when not even section 2 is a phrase.
  return playback::isPhrase(song, k) ? song.sectionOrdinal[static_cast<std::size_t>(k)] : 1;
}

}  // namespace lyravo::control::tempo::steps
