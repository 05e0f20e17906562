#pragma once
// From the raw table to a working table ready to play: the play order, the
// expansion of the sections (`Developper`), and the repairs and indexes the
// loader runs after it.
#include "song/Song.h"
#include "song/SongSettings.h"

namespace lyravo::song {

// Raw line of the section marker where each play-order entry starts (0 when
// the entry's section never occurs).
void computePlayOrderStarts(Song& song);

// Lays the sections end to end in play order into the working table (the
// preamble first), numbers the measures, indexes the sections and makes
// every staff at least 1. Gives automatic measure numbers to a file that has
// none, inserting a measure start before an accompaniment that starts
// without one. Returns false, leaving an empty working table, when the play
// order would make more than kMaxEvents lines.
// Developper: French "unfold": the sections written out in play order.
bool Developper(Song& song);

// Song velocity ranges from the raw table and the velocity maps from them
// and the target ranges (targets <= 1 get their defaults first).
void computeVelocityMaps(Song& song, SongSettings& settings);

// The velocities a sent note-on may carry.
constexpr int kLowestVelocity = 1;
constexpr int kHighestVelocity = 127;
// One velocity map: entry v (1..127) is lo + floor((v - songMin) /
// (songMax - songMin) * (hi - lo)), extrapolated outside the written range
// and kept to 1..127; every entry is lo when the target range is narrower
// than two steps or the written range is empty.
void buildVelocityMap(std::array<int, 128>& map, int songMin, int songMax, int lo, int hi);

// Gives an empty measure (two measure starts with no time between them) the
// average measure length, taken from the last delay before it. Returns the
// number of lines inserted.
long repairEmptyMeasures(Song& song);

// Ascending staves 1..100 used by the working lines, then 101 and 102.
// Returns the number of distinct staves.
long computeStaffList(Song& song);

// "FA-" lines that double a second-voice melody note ("FM+") become "FA-m",
// with their note offs "nFA-m".
void renameMelodyDoubling(Song& song);

// lastMelodyLine: last "FM" or "FM+" line from the first playable line on.
void findLastMelodyLine(Song& song);

// currentSection, shownSection and currentLine at the first numbered phrase.
void setStartPosition(Song& song);

// When the song still has no measure numbers, writes n/n numbers of the
// measure starts into the raw table (so that a later expansion finds them)
// and clears measuresAbsent when a measure start exists.
void keepAutomaticMeasureNumbers(Song& song);

}  // namespace lyravo::song
