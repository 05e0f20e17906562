#pragma once
// The tempo the musician took, measure by measure, from the melody notes the
// follower heard: in each measure, the score time the musician covered over
// the real time it took them. The time before a note heard after a wait (a
// fermata held, the first note, a jump) is left out: it is the musician's
// pause, not their tempo.
#include <vector>

#include "playback/follow/FollowScore.h"
#include "playback/follow/Follower.h"

namespace lyravo::playback::follow {

struct MeasureTempo {
  long line = 0;       // the measure's first line (the score's first line before the first measure line)
  double rate = 1.0;   // score milliseconds per real millisecond (1: as written)
};

// One entry per measure from the first measure the musician was heard in to
// the last; a measure with no stretch between two notes in it (a long note
// held across it, the last note of the song) takes the tempo of the measure
// before it. Empty when fewer than two notes
// in a row were heard.
std::vector<MeasureTempo> takenTempos(const FollowScore& score, const std::vector<HeardNote>& heard);

}  // namespace lyravo::playback::follow
