#pragma once
// Walks over the delay steps of the working table, the unit in which the
// tempo editor moves: a step is a line with a positive actual delay that is
// not a time signature ("FMes"). The lines of a step are those after the
// previous step's line up to and including the step's own line.
#include "song/Song.h"

namespace lyravo::control::tempo::steps {

bool valid(const song::Song& song, long line);
bool isStep(const song::Song& song, long line);
// The next / previous step line strictly after / before `line`; 0 when none.
long nextStep(const song::Song& song, long line);
long prevStep(const song::Song& song, long line);
// `line` when it is a step, else the previous step; 0 when none.
long stepAtOrBefore(const song::Song& song, long line);
// `line` when it is a step, else the next one; 0 when none.
long stepAtOrAfter(const song::Song& song, long line);
// The first line of the song proper (the first phrase marker), line 1 when
// the song has no sections.
long songStart(const song::Song& song);
// The first and last steps from the song start on; 0 when there is none.
long firstStep(const song::Song& song);
long lastStep(const song::Song& song);
// The column of `line` on a page whose column 1 is the step `first`: the
// number of steps from `first` up to the step that holds `line`.
int stepsBetween(const song::Song& song, long first, long line);
// The step line of `column` on the page that starts at `first`; 0 when the
// song ends before.
long stepOfColumn(const song::Song& song, long first, int column);

// Tempo marks (positive localTempo) and ramps (negative localTempo).
// The mark at or before `line`; line 1, which always carries one, at the latest.
long markAtOrBefore(const song::Song& song, long line);
// The first mark after `line`; 0 when none.
long nextMark(const song::Song& song, long line);
// The absolute local tempo in force on `line`.
long tempoAt(const song::Song& song, long line);

// currentSection back to the nearest phrase, not below section 2.
void backToPhrase(song::Song& song);
// The ordinal of the phrase at or before currentSection, not below section 2.
int phraseNumber(const song::Song& song);

}  // namespace lyravo::control::tempo::steps
