#pragma once
// Two fixed tables the displays read: the key signature of a pitch class
// and the height of a tempo in the tempo editor's drawing.

#include "song/Pitch.h"

namespace lyravo::app {

// Sharps (positive) or flats (negative) of the major key on pitch class
// `index` (1..12, C = 1), repeated for 13..48; kept with the note names.
using song::keySignature;

// Vertical position (logical units) of tempo `tempo` (10..240) in the tempo
// editor: higher tempos are drawn higher, so the value decreases. 0 outside.
long tempoHeight(int tempo);

}  // namespace lyravo::app
