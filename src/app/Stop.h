#pragma once
// Stopping a song that plays, and the Play button.
namespace lyravo::app {

class Session;

// Interrompre ("interrupt"): silences everything, releases the pedals,
// stops the clock and the attached recording, closes the MIDI devices,
// empties the journal and leaves a listing of the first 50 song lines on
// the clipboard. It returns at once: the extra slow note-offs, the pedal
// releases after them, the closing and the emptying follow when the MIDI
// output's pause is over (see MidiOutput::AllNoteOff).
void Interrompre(Session& session);

// Click of cmdPlay: the same command as the foot pedal (key 750), unless
// the Space release that produced the click was already handled.
void cmdPlay_Click(Session& session);

// The 50-line listing that every stop appends to stopDump.
constexpr int kStopListingLines = 50;

}  // namespace lyravo::app
