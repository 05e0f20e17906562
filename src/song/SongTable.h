#pragma once
// Operations on the working event table that every part shares: the event
// kind tests, the section index and the insertion of an empty line.
#include <string_view>

#include "song/Song.h"

namespace lyravo::song {

inline bool startsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}
// "FR", "FS" and "fs" start a section.
inline bool isSectionMarker(std::string_view kind) {
  return kind == "FR" || kind == "FS" || kind == "fs";
}
// Every kind that begins with "F1E" starts a measure ("F1E", "F1E*", "F1E?").
inline bool isMeasureStart(std::string_view kind) { return startsWith(kind, "F1E"); }
// A measure label that names a measure: neither empty nor "0".
inline bool hasMeasureLabel(const Event& e) {
  return !e.measureLabel.empty() && e.measureLabel != "0";
}

// Rebuilds sectionStart, sectionOrdinal(A) and sectionCount from the kinds,
// and gives each labelled measure start the phrase it belongs to.
void CalculerTableauFR(Song& song);

// Inserts an empty event at line p (1..eventCount+1): later lines move one
// place down, every non-zero latencyLink grows by 1, eventRedirect stays the
// identity. Does nothing when p is outside the table.
void insertEvent(Song& song, long p);

// Working table of `count` empty lines (index 0 unused), with room reserved
// for `capacity` lines so that later insertions do not reallocate.
void resetEvents(Song& song, long count, long capacity);

}  // namespace lyravo::song
