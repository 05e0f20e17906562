#pragma once
// Where the pedals of a real piano go down and come up, on the song's event
// table: the musical places (each line's pedal marks, in nominal
// milliseconds) and the commands sent (each line's pedal actions, in actual
// milliseconds at the tempos in force).
//
// A real piano's pedal needs time to come down after its command: every
// action is sent that time ahead of its mark. Marks are made by the
// automatic pedal (a stroke at every bar line, or one pedal held from the
// first sound to the end), by the song's own pedal lines and by the live
// capture; the actions are always rebuilt from them with AjusterDureePed.
#include <functional>

#include "song/Song.h"

namespace lyravo::adapt::pedal {

// The line from which pedal placement works: the second section marker of
// the song (the preamble before it never carries a pedal).
long bodyStart(const song::Song& song);
// A line's delay as the pedal counts it: measure markers ("FMes") never count.
long nominalDelay(const song::Event& e);
long actualDelay(const song::Event& e);

// Which notes keep the piano sounding while the bar-line pedal is placed:
// with two synthesizers the accompaniment; with one channel per staff, the
// notes of the staves that share the pedal staff's pedal.
struct PedalVoices {
  bool twoSynthRouting = true;
  std::function<bool(int staff)> sharesPedal;  // per-staff routing only
};

// What the bar-line placement asks for.
struct BarStrokes {
  long strokesPerMeasure = 1;  // asked by the musician; 0 places nothing
  long pedalTimeMs = 0;        // how long before each stroke the pedal is lifted
  PedalVoices voices;
};

// A pedal needs this long down at least: a measure gets fewer strokes than
// asked when they would come closer than the lift time plus this.
inline constexpr long kShortestStrokeMs = 1000;
// A silence of the accompaniment longer than this lifts the pedal.
inline constexpr long kLiftingSilenceMs = 480;
// No bar stroke within this of a silence's lift or of the press that ends it.
inline constexpr long kStrokeClearanceMs = 401;

// AppliquerPedAuto ("apply the automatic pedal"): sustain marks at every
// bar line (and the extra strokes asked per measure), each preceded by a
// lift pedalTimeMs earlier, the pedal lifted through long silences, a final
// release at the end; marks placed earlier by hand are kept where they do
// not contradict. Returns false (nothing changed) when nothing is asked or
// the song has no measure.
bool AppliquerPedAuto(song::Song& song, const BarStrokes& asked);

// The strokes a measure of `lengthMs` gets when `asked` are wanted.
long strokesInMeasure(long lengthMs, long asked, long pedalTimeMs);

// ToutPedale ("all pedal"): the sustain pedal pressed at the first sounding
// line and released at the end of the last; nothing when no line sounds.
// Returns whether a pedal was placed.
bool ToutPedale(song::Song& song);

// AjusterDureePed ("adjust the pedal durations"): every pedal action
// rebuilt from the marks, advanceMs ahead of its mark in actual time. An
// action that would fall before the song's first event goes on an empty
// line of advanceMs put in front of it (the one of the previous rebuild is
// taken out first).
void AjusterDureePed(song::Song& song, long advanceMs);

// PedSustainMid ("sustain pedal of a MIDI song"): an imported song's pedal
// lines ("Ped" press, "Ped*" release, pedal 1 to 3) become actions as they
// are, without advance.
void PedSustainMid(song::Song& song);

// Every sustain mark (or, for an imported song, every sustain action)
// taken away; other pedals stay.
void removeSustain(song::Song& song);

// Every pedal mark, action and stored measure fraction cleared.
void clearAllPedals(song::Song& song);

// Whether any line carries a pedal mark.
bool anyPedalMark(const song::Song& song);

// Inserts an empty line at p (as song::insertEvent) or deletes line p,
// keeping the measure-relative pedal store (which is numbered by entry, not
// by line) where it was, and the line numbers of the sub-event lists right.
void insertLineKeepingStore(song::Song& song, long p);
void deleteLineKeepingStore(song::Song& song, long p);

}  // namespace lyravo::adapt::pedal
