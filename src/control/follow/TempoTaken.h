#pragma once
// The tempo the musician took in a followed performance, kept as the
// interpretation's local tempos, in the very form the tempo editor writes
// them: a tempo mark (a positive local tempo) on the first line of every
// measure the musician played, the value the tempo in force there times the
// share of it the musician took. A line inside such a measure that carries
// a mark or a ramp value of its own is scaled by the same share, so that a
// ramp written by hand keeps its shape; the line after the last measure
// played gets back the tempo in force there before, so that what was not
// played keeps its tempo. The song's actual durations are computed again
// and its settings marked as changed: saving the interpretation keeps them,
// and every play mode then plays at the musician's tempo.
#include <vector>

#include "playback/follow/TakenTempo.h"

namespace lyravo::app {
class Session;
}

namespace lyravo::control::follow {

// False (and the song untouched) when there is no tempo to keep.
bool keepTakenTempos(app::Session& session, const std::vector<playback::follow::MeasureTempo>& tempos);

}  // namespace lyravo::control::follow
