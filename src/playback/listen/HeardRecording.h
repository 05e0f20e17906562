#pragma once
// A recorded soloist heard as the microphone would hear it, for the tool
// and the tests: the recording's frames go to the note detector in device
// periods, and the notes it hears are played through the follower on a
// virtual clock, each arriving when the detector knew it (its heardMs) and
// handed over with its onset time, as the program does with a microphone.
#include <cstddef>
#include <vector>

#include "platform/audio/WaveSamples.h"
#include "playback/follow/Follower.h"
#include "playback/listen/NoteDetector.h"

namespace lyravo::playback::listen {

// The lowest and highest notes of the soloist's part (0, 0 for none).
struct PartRange {
  int lowest = 0;
  int highest = 0;
};
PartRange partRangeOf(const follow::FollowScore& score);

// The notes of a recording that starts at 0 ms; `range` as setRange takes it.
std::vector<DetectedNote> detectNotes(const audio::MonoSamples& recording, PartRange range,
                                      std::size_t blockFrames = 480);

// Like followRecording, for heard notes: the follower begins at 0, each
// note is handed over at the first tick at or after its heardMs, with its
// onsetMs, and after the last one the accompaniment plays out for
// `playOutMs` at most. `clockMs` holds the virtual time of every call into
// the follower, so that a Send callback reads when a message really left.
void followHeard(follow::Follower& follower, const std::vector<DetectedNote>& notes, double tickMs,
                 double playOutMs, double& clockMs);

}  // namespace lyravo::playback::listen
