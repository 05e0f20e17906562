/*
 * Plays a recorded soloist through the follower the way a microphone would. detectNotes feeds the
 * frames to a NoteDetector block by block, each block timestamped from its first frame. It then
 * feeds silence so that the last note gets decided. followHeard hands those notes to the follower
 * tick by tick on a virtual clock.
 */
#include "playback/listen/HeardRecording.h"

#include <algorithm>

namespace lyravo::playback::listen {

PartRange partRangeOf(const follow::FollowScore& score) {
  PartRange r;
  // An empty melody leaves 0, 0, which detectNotes reads as no range.
  if (score.melody.empty()) return r;
  r.lowest = r.highest = score.melody.front().pitch;
  for (const auto& n : score.melody) {
    r.lowest = std::min(r.lowest, n.pitch);
    r.highest = std::max(r.highest, n.pitch);
  }
  return r;
}

std::vector<DetectedNote> detectNotes(const audio::MonoSamples& recording, PartRange range, std::size_t blockFrames) {
  NoteDetector detector(recording.sampleRate);
  if (range.highest > 0) detector.setRange(range.lowest, range.highest);
  std::vector<DetectedNote> notes;
  // A block size of zero would never advance the loop, so it is taken as 1.
  const std::size_t block = std::max<std::size_t>(blockFrames, 1);
  // The recording, then silence enough for its last note to be decided.
  const std::size_t tail = kDetectionLatencyFrames + block;
  const std::vector<float> silence(block, 0.0F);
  const std::size_t total = recording.frames.size() + tail;
  for (std::size_t at = 0; at < total; at += block) {
    const bool inRecording = at < recording.frames.size();
    // The last block of the recording may be short: 1000 frames in blocks of 480 are fed as 480,
    // 480 and 40.
    const std::size_t n = inRecording ? std::min(block, recording.frames.size() - at) : block;
    const float* frames = inRecording ? recording.frames.data() + at : silence.data();
    const double ms = 1000.0 * static_cast<double>(at) / recording.sampleRate;
    detector.feed(audio::CapturedBlock{frames, n, recording.sampleRate, ms}, notes);
  }
  return notes;
}

void followHeard(follow::Follower& follower, const std::vector<DetectedNote>& notes, double tickMs,
                 double playOutMs, double& clockMs) {
  clockMs = 0.0;
  follower.begin(0.0);
  const double lastNoteMs = notes.empty() ? 0.0 : notes.back().heardMs;
  std::size_t next = 0;
  for (double now = 0.0;; now += tickMs) {
    clockMs = now;
    // Hand-over stops at the first note not yet heard, so the notes are expected in heardMs order.
    while (next < notes.size() && notes[next].heardMs <= now) {
      follower.notePlayed(notes[next].pitch, notes[next].onsetMs);
      ++next;
    }
    follower.advance(now);
    // Ends once every note is handed over and either the follower is done or the play-out time is
    // past; with no notes, lastNoteMs is 0.
    if (next >= notes.size() && (follower.done() || now > lastNoteMs + playOutMs)) {
      follower.finish(now);
      return;
    }
  }
}

}  // namespace lyravo::playback::listen
