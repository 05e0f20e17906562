#pragma once
// Operations on the working event table that every part shares: the event
// kind tests, the section index and the insertion of an empty line.
#include <string_view>

#include "song/Song.h"

namespace lyravo::song {

// "FR", "FS" and "fs" start a section.
inline bool isSectionMarker(std::string_view kind) {
  return kind == "FR" || kind == "FS" || kind == "fs";
}
// Every kind that begins with "F1E" starts a measure ("F1E", "F1E*", "F1E?").
inline bool isMeasureStart(std::string_view kind) { return kind.starts_with("F1E"); }
// A measure label that names a measure: neither empty nor "0".
inline bool hasMeasureLabel(const Event& e) {
  return !e.extras().measureLabel.empty() && e.extras().measureLabel != "0";
}

// The routing slot of a staff number in per-staff routing: its place in
// staffList (1..staffCount, then the two overflow rows). A staff the song
// does not have gets kNoSlot, whose device is never opened, so its notes
// reach no synthesizer rather than the synthesizer of another staff.
inline constexpr long kNoSlot = -1;
long slotOfStaff(const Song& song, long staff);

// Rebuilds sectionStart, sectionOrdinal(A) and sectionCount from the kinds,
// and gives each labelled measure start the phrase it belongs to.
// CalculerTableauFR: French "compute the FR table", the index of the section markers.
void CalculerTableauFR(Song& song);

// Inserts an empty event at line p (1..eventCount+1): later lines move one
// place down, every non-zero latencyLink grows by 1, the sub-event lists
// still name the lines they named, eventRedirect stays the identity. Does
// nothing when p is outside the table.
void insertEvent(Song& song, long p);

// Moves line `from` to place `to` (both 1..eventCount) with every column;
// the lines between close up or make room by one place. The sub-event lists
// and latency links that name lines go on naming the same lines, and
// eventRedirect stays with the places. Does nothing outside the table.
void moveEvent(Song& song, long from, long to);

// The room a table of `lines` lines is given when a song is loaded: a
// quarter more and a thousand lines, so that the lines put in afterwards
// (an empty measure filled, a pedal's start line, notes separated) go in
// without moving a long song's whole table to a larger place.
constexpr long roomyCapacity(long lines) { return lines + lines / 4 + 1000; }

// Working table of `count` empty lines (index 0 unused), with room reserved
// for `capacity` lines so that later insertions do not reallocate.
void resetEvents(Song& song, long count, long capacity);

}  // namespace lyravo::song
