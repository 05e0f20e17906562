#pragma once
// The measure-relative pedal store: the sustain marks kept as fractions of
// their measure, so that they stay in place when the song is re-timed
// (tempo changes, lengthened or separated notes) and travel with an
// interpretation. Entries are numbered from 1, in the song's
// pedalPercent / pedalPercentKind columns (entry i in line i's fields,
// whatever that line is):
//   kind "!"          value = the measure number of the entries that follow
//                     (kMeasureOne for measure 1, which a fraction would
//                     otherwise be taken for);
//   kind "a","b","c"  value = where in that measure, 0 to 1, negative for a
//                     release.
#include "song/Song.h"

namespace lyravo::adapt::pedal {

inline constexpr float kMeasureOne = 111111.0F;
inline constexpr const char* kMeasureEntry = "!";

// StockerDureePedFix ("store the fixed pedal durations"): the sustain marks
// into the store, measure by measure.
void StockerDureePedFix(song::Song& song);

// RemettreDansDureePedFix ("put them back"): the marks rebuilt from the
// store. A release and a press at the same moment (a re-pedalling written
// in the song) become a lift pedalTimeMs earlier, so the piano has time to
// lift. Marks before the first numbered measure are not in the store and
// stay as they are.
void RemettreDansDureePedFix(song::Song& song, long pedalTimeMs);

// The lifts placed for a pedal time of `fromMs` (a sustain release exactly
// that long before the press that follows it) moved to stand `toMs` before
// their press: the lift follows the pedal time in force. A lift never goes
// back past the movement before it (in a measure shorter than that, the
// time is shared between the pedal down and the lift).
void moveLifts(song::Song& song, long fromMs, long toMs);

// DureePedPourCentDepuisPPP ("pedal durations in per cent from the pedal
// lines"): the song's own "Ped" / "Ped*" lines into the store. A second
// press (or release) of the same pedal at the same moment is emptied.
// Does nothing when the song has no "Ped" line.
void DureePedPourCentDepuisPPP(song::Song& song);

}  // namespace lyravo::adapt::pedal
