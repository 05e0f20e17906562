#pragma once
// Latency compensation between synthesizers that answer at different
// speeds. A note that must sound earlier or later than its written moment is
// listed in the sub-event list of the line that sounds at that moment; the
// scheduler plays those lists between its steps. The measure display moves
// by the same amount, and the start of play moves back far enough that notes
// sent early are not lost.
//
// Everything here works on the song tables alone, so that it can be tested
// and timed on any song; control/synth applies it to the session (tempos,
// section index, pedal durations).
#include "song/Song.h"
#include "song/SongSettings.h"
#include "synth/Routing.h"

namespace lyravo::synth {

// What decides the shifts.
struct LatencyInput {
  bool twoSynthRouting = true;
  song::ChannelLayout channelLayout = song::ChannelLayout::Accpt1;
  // Two-synthesizer routing: positive sends the melody later, negative earlier.
  long synthLatencyMs = 0;
  // Per-staff routing: each played staff's own delay (staffLatencyMs, staffSide).
  const Routing* routing = nullptr;
};

// Rebuilds every sub-event list (subEventLines / subEventDelays) from
// scratch, each sorted by delay whatever its length. Returns the latency in
// force afterwards: synthLatencyMs in two-synthesizer routing (0 for the
// one-channel layouts, which get no list), and in per-staff routing the
// latency of the last staff that is shifted, 0 when none is.
long buildLatencySubEvents(song::Song& song, const LatencyInput& input);

// The measure display shifts (latencyShiftMs / latencyLink) for the latency
// in force: `latencyMs` negative only in two-synthesizer routing.
void buildLatencyDisplayShifts(song::Song& song, long latencyMs);

// Empties every sub-event list and display shift.
void clearLatency(song::Song& song);

// After one line was inserted at the start of the song: every line number
// of every sub-event list moves one place on.
// IncrementerLatenceLigneFM: French "increment the latency lines of the melody".
void IncrementerLatenceLigneFM(song::Song& song);

// The start of play moved back over a negative latency. `currentLine` is
// where play would start; returns the line play must start from (the same
// when nothing is to be sent early) and sets `preRoll` when an earlier line
// carries a sub-event list, so that only those sub-events sound up to the
// real start.
struct PreRoll {
  bool active = false;
  long startLine = 0;  // where play starts
  long endLine = 0;    // where play really starts (the scheduler clears the pre-roll there)
};
PreRoll startPreRoll(const song::Song& song, long currentLine, long latencyMs);

}  // namespace lyravo::synth
