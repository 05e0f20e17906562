#pragma once
// The pseudo-pedal, for pianos whose sustain pedal sounds poorly over MIDI:
// every accompaniment note is held by the notes themselves until the
// sustain pedal is released or the same key is struck again, by moving its
// note-off later in the song; the sustain messages are then not sent.
#include "song/Song.h"

namespace lyravo::adapt::pedal {

// DecalerNoffPseudoPed ("shift the note-offs of the pseudo-pedal"). Every
// line sounds at the time it did before; only the note-offs move, to just
// before the next stroke of their key or the next sustain release, and
// with them whatever else their lines carried. Applying it twice moves
// nothing more.
void DecalerNoffPseudoPed(song::Song& song);

}  // namespace lyravo::adapt::pedal
