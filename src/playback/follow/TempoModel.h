#pragma once
// Where the musician is on the score clock, and how fast they go. Each
// matched note says where the musician was at its time; the tempo is the
// pace of the last few matched notes, smoothed and allowed to change by a
// bounded share per beat so that the accompaniment never lurches. The
// place is never taken back: when the musician is behind the accompaniment,
// the accompaniment slows down until the musician has caught up; when the
// musician is ahead, it goes straight to where they are.
#include <cstddef>
#include <deque>

namespace lyravo::playback::follow {

class TempoModel {
 public:
  // The share of the tempo the estimate moves towards the observed pace at each note.
  static constexpr double kSmoothing = 0.5;
  // The largest change of tempo per beat, as a share of the tempo.
  static constexpr double kMostChangePerBeat = 0.08;
  // While the accompaniment waits for the musician to catch up, it goes at this share of the tempo.
  static constexpr double kCatchUpPace = 0.5;
  // Matched notes the observed pace is measured over.
  static constexpr std::size_t kPaceNotes = 3;
  // The slowest and fastest tempos followed, as a share of the written tempo.
  static constexpr double kSlowestRate = 0.25;
  static constexpr double kFastestRate = 4.0;

  explicit TempoModel(double beatMs) : beatMs_(beatMs) {}

  // The accompaniment starts at `scoreMs` at `nowMs`, at the written tempo.
  void start(double nowMs, double scoreMs);
  // A matched note: the musician was at `scoreMs` at `nowMs`; `shownMs` is
  // where the accompaniment is at that moment (it never goes back). With
  // `keepTempo` the note only sets the place (after a wait or a jump).
  void observe(double nowMs, double scoreMs, double shownMs, bool keepTempo);
  // The musician went elsewhere: the place is theirs, the tempo is kept.
  void relocate(double nowMs, double scoreMs);

  // The estimated place at `nowMs` (not before the last observation).
  double positionAt(double nowMs) const;
  // Score milliseconds per real millisecond (1: as written).
  double rate() const { return rate_; }

 private:
  struct Point {
    double ms, scoreMs;
  };
  double beatMs_;
  double anchorMs_ = 0.0, anchorScoreMs_ = 0.0;
  double debtMs_ = 0.0;  // score time to absorb by going slower
  double rate_ = 1.0;
  std::deque<Point> recent_;  // the last matched notes, oldest first
};

}  // namespace lyravo::playback::follow
