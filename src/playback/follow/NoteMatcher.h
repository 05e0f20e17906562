#pragma once
// Matches the notes the musician plays, as they arrive, against the melody
// notes of the song in order. The last few notes played are aligned
// together with the part: each is the next note, a note a little further on
// (the notes between were missed), the next note played with a wrong pitch
// in its time, or an extra note (an ornament, a slip, a repeated note). The
// alignment weighs the notes skipped against how well the time between two
// matched notes fits the musician's tempo, so that in a run of repeated
// pitches the time says which note was missed, and a note that fitted
// while it was alone can be taken for another once the next note shows the
// musician's pace. After several extra notes in a row the musician has gone
// somewhere else: the last notes played are looked up in the rest of the
// part (ahead of the expected note), and the place that fits them best,
// nearest to where the musician was expected, is taken.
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
  Extra,      // wrong, added or ornamental: no place in the part (but see Match::inItsTime)
  Relocated,  // the musician is elsewhere: the place was found again at `index`
};

struct Match {
  MatchKind kind = MatchKind::Extra;
  std::size_t index = 0;  // into FollowScore::melody
  // Extra: a wrong pitch in the time of the melody note at `index`, taken
  // for that note played wrong: it marks the note's time.
  bool inItsTime = false;
  // Relocated: the notes played that the new place was found from, each
  // with the melody note it was taken for, oldest first (the last is `index`).
  std::vector<std::pair<PlayedNote, std::size_t>> evidence;
  // The notes before this one whose reading changed with it (one taken for
  // another melody note, for an extra note, or an extra note now placed):
  // the notes still open to revision from the first that changed on, oldest
  // first, each with its melody note (nullopt: extra), this note excluded.
  // Empty when nothing before changed.
  std::vector<std::pair<PlayedNote, std::optional<std::size_t>>> revised;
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
  // The notes played that are aligned together; older ones are settled.
  static constexpr std::size_t kOpenNotes = 3;
  // A wrong pitch is taken for the expected note when it comes this close
  // to its time (in beats, where the tempo model puts the musician) and
  // this close in pitch (semitones).
  static constexpr double kMisplayedBeats = 0.2;
  static constexpr int kMisplayedSemitones = 2;

  NoteMatcher(const FollowScore& score, MatchOptions options);

  // `predictedScoreMs`: where the tempo model puts the musician at the
  // note's time, `rate` the model's tempo (score ms per ms); both ignored
  // before the first match.
  Match offer(const PlayedNote& note, double predictedScoreMs, double rate = 1.0);

  // The next melody note expected; melody.size() once the part is done.
  std::size_t expected() const { return next_; }
  bool started() const { return started_; }

 // The notes played still open to revision, this one included after offer.
  std::size_t openCount() const { return open_.size(); }

 private:
  // A note played and still open to revision: what it was read as.
  struct Open {
    PlayedNote note;
    double predictedScoreMs = 0.0;
    double rate = 1.0;
    std::optional<std::size_t> index;  // nullopt: extra
    bool misplayed = false;
  };
  // The last settled match, that the open notes are aligned after.
  struct Settled {
    std::size_t index = 0;
    double ms = 0.0;
  };
  // The match a reading goes on from, and the first melody note it may take.
  struct Previous {
    std::optional<std::size_t> index;  // nullopt: none yet
    double ms = 0.0;
    std::size_t from = 0;
    bool extrasBetween = false;  // notes read as extra came after it
  };
  bool pitchFits(int played, int written, bool& octaveOff) const;
  std::optional<std::size_t> refind(double predictedScoreMs) const;
  Previous settledPrevious() const;
  // Reads the open notes again; true when one before the newest changed
  // (from firstRevised_ on).
  bool align();
  // The cost of reading open note `k` as melody note `i` after `previous`;
  // infinite when it cannot be.
  double costOf(std::size_t k, std::size_t i, const Previous& previous, bool& misplayed) const;
  void settleOldest();
  // The pitch of the last note matched right before open note `k` (-1: none).
  int settledPitchBefore(std::size_t k) const;

  const FollowScore& score_;
  MatchOptions options_;
  std::size_t next_ = 0;
  bool started_ = false;
  std::size_t firstCandidate_ = 0;
  std::optional<Settled> settled_;
  int settledPitch_ = -1;
  int settledExtras_ = 0;          // notes not the part's in a row among the settled ones
  bool settledOrnaments_ = true;   // and all of them repeats of the pitch matched before
  std::deque<Open> open_;
  std::size_t firstRevised_ = 0;
  std::deque<PlayedNote> recent_;  // the last notes played, oldest first
};

}  // namespace lyravo::playback::follow
