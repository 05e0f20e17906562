#pragma once
// Matches the notes the musician plays, as they arrive, against the melody
// notes of the song in order. A played note is taken for the expected note
// or for one a little further on (the notes between were missed) when its
// pitch fits and its time is plausible where the tempo model puts the
// musician; anything else is an extra note (a wrong note, an ornament, a
// repeated note) and moves nothing. After several extra notes in a row the
// musician has gone somewhere else: the last notes played are looked up in
// the rest of the part (ahead of the expected note), and the place that
// fits them best, nearest to where the musician was expected, is taken.
#include <cstddef>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

#include "playback/follow/FollowScore.h"

namespace lyravo::playback::follow {

struct PlayedNote {
  int pitch = 0;
  double ms = 0.0;  // arrival time on the performance clock
};

struct MatchOptions {
  bool octaveSlips = false;  // a note an octave (or two) off still matches
};

enum class MatchKind {
  Matched,    // the note is the melody note at `index` (notes before it were missed)
  Extra,      // wrong, added or ornamental: no place in the part
  Relocated,  // the musician is elsewhere: the place was found again at `index`
};

struct Match {
  MatchKind kind = MatchKind::Extra;
  std::size_t index = 0;  // into FollowScore::melody
  // Relocated: the notes played that the new place was found from, each
  // with the melody note it was taken for, oldest first (the last is `index`).
  std::vector<std::pair<PlayedNote, std::size_t>> evidence;
};

class NoteMatcher {
 public:
  // Notes looked at beyond the expected one.
  static constexpr std::size_t kLookahead = 6;
  // Extra notes in a row after which the place is looked for again.
  static constexpr int kLostAfter = 4;
  // Notes compared when looking for the place again, and the mismatches allowed.
  static constexpr std::size_t kRefindLength = 5;
  static constexpr std::size_t kRefindMismatches = 1;

  NoteMatcher(const FollowScore& score, MatchOptions options);

  // `predictedScoreMs`: where the tempo model puts the musician at the
  // note's time; ignored before the first match.
  Match offer(const PlayedNote& note, double predictedScoreMs);

  // The next melody note expected; melody.size() once the part is done.
  std::size_t expected() const { return next_; }
  bool started() const { return started_; }

 private:
  bool pitchFits(int played, int written, bool& octaveOff) const;
  std::optional<std::size_t> refind(double predictedScoreMs) const;

  const FollowScore& score_;
  MatchOptions options_;
  std::size_t next_ = 0;
  bool started_ = false;
  int extrasInARow_ = 0;
  int lastMatchedPitch_ = -1;
  std::deque<PlayedNote> recent_;  // the last notes played, oldest first
};

}  // namespace lyravo::playback::follow
