#pragma once
// Fast trills and repeated chords on an upright piano: played pianissimo,
// the hammers barely reach the strings. The soft pedal brings them closer.
// This finds the trills in the song and marks where the soft pedal goes
// down ("P" in softMark) and where a trill begins ("D"), goes on ("A") and
// ends ("F") in trillMark; the note emission presses and lifts the pedal at
// those marks while the trill accent is on.
#include <functional>

#include "song/Song.h"
#include "song/SongSettings.h"

namespace lyravo::adapt::trills {

// Two notes of the same pitch less than this apart belong to one trill.
constexpr long kTrillWindowMs = 350;
// A trill that ends less than this before the next begins is joined to it.
constexpr long kJoinTrillsMs = 401;
// The soft pedal needs this much silence before a trill to go down in time.
constexpr long kSoftPedalLeadMs = 299;
// The line put before a song that opens with a trill, so that the soft
// pedal is down before the first note.
constexpr long kLeadInMs = 733;

struct TrillSettings {
  song::ChannelLayout channelLayout = song::ChannelLayout::Accpt1;
  bool twoSynthRouting = true;
  // In per-staff routing, the staves played by the piano (the side and
  // channel of the pedal staff); empty: none.
  std::function<bool(int staff)> pianoStaff;
  // The lead line may be inserted (only while the accent is in use: the
  // line lengthens the start of the song).
  bool allowLeadIn = true;
};

struct TrillResult {
  int trills = 0;         // lines marked "D"
  long leadInLine = 0;    // the lead line carrying the soft pedal, 0 none
  bool inserted = false;  // that line was inserted now (later lines moved down one)
};

// CalculerAccentTrille ("compute the trill accents"): recomputes trillMark,
// softMark and trillValue from the body start to the end.
TrillResult CalculerAccentTrille(song::Song& song, const TrillSettings& settings);

// The trill and soft-pedal marks cleared from where the detection starts
// (the body start, or line 1 of an imported song): a song opened while the
// accent is not in use is not searched for trills at all.
void clearTrillMarks(song::Song& song);

// TrilleEnDebut ("trill at the start"): the empty lead line of kLeadInMs
// with a soft-pedal mark, just before the first note of the body. An
// existing lead line is used again rather than a second one added. Returns
// its line, 0 when the song has no note.
long TrilleEnDebut(song::Song& song, bool& inserted);

}  // namespace lyravo::adapt::trills
