#pragma once
// Note lengths that real instruments can play: an organ pipe or a piano
// hammer cannot sound a note of a few milliseconds, and a piano key must
// rise before its note can be struck again. Both transformations change the
// working table of a song in our own format only; the times of the notes
// they do not touch stay exactly where they were.
#include <functional>

#include "song/Song.h"
#include "song/SongSettings.h"

namespace lyravo::adapt::notes {

// AllongerNotesCourtes ("lengthen short notes"): every note shorter than
// `shortestMs` (nominal milliseconds) whose note is not struck again first
// gets its note-off moved to exactly `shortestMs` after its note-on. Zero or
// a negative length (already applied) changes nothing. Returns how many
// notes were lengthened. Actual delays follow the nominal ones in
// proportion; the caller recomputes them from the tempos afterwards.
int AllongerNotesCourtes(song::Song& song, long shortestMs);

// The settings the separation reads.
struct Separation {
  // The gap kept before a repetition on the organ and on channel 2 (a
  // synthesizer or a second instrument): the musician's choice, 60 by default.
  long gapMs = 60;
  bool organ = false;
  song::ChannelLayout channelLayout = song::ChannelLayout::Accpt1;
  bool twoSynthRouting = true;
  // In per-staff routing, the staves of the first pass (those that share the
  // piano's pedal); empty: every staff is in the first pass.
  std::function<bool(int staff)> firstPassStaff;
};

// The longest silence before a repetition that still needs a separation,
// and the longest gap a piano note is shortened by.
constexpr long kSeparatedSilenceMs = 181;
constexpr long kLongestGapMs = 180;
// A note keeps at least this much sound after it is separated.
constexpr long kShortestSeparatedMs = 20;

// SeparerNotesProches ("separate close notes"): when a note is struck again
// less than 181 ms after its note-off, the note-off comes earlier so that a
// gap lies before the repetition (the key can rise). Returns how many
// note-offs were moved. Actual delays drive it; nominal ones follow.
int SeparerNotesProches(song::Song& song, const Separation& settings);

}  // namespace lyravo::adapt::notes
