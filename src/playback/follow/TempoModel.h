#pragma once
// Where the musician is on the score clock, and how fast they go. The last
// few matched notes are fitted with a line (time against score time, the
// latest weighing most), and with a curve once there are a few more: the
// line's slope gives the tempo, smoothed and allowed to change by a bounded
// share per beat so that the accompaniment never lurches, and the fit (the
// curve when there is one), not the note's own time, gives the phase, so
// that the timing noise of a single note does not shake the accompaniment.
// How the tempo moves (a rubato, a ritardando: the curve's bend, else how
// it moved from one line to the next) carries the accompaniment's tempo on
// for a beat or two past the last note. The
// place is never taken back: when the musician is behind the accompaniment,
// the accompaniment slows down until the musician has caught up; when the
// musician is ahead, it goes straight to where they are.
#include <cstddef>
#include <deque>
#include <optional>

namespace lyravo::playback::follow {

class TempoModel {
 public:
  // The share of the tempo the estimate moves towards the observed pace at
  // each note (the fit has smoothed it already; the bound per beat holds).
  static constexpr double kSmoothing = 1.0;
  // The largest change of tempo per beat, as a share of the tempo: a
  // ritardando into a fermata takes a few tenths over two beats.
  static constexpr double kMostChangePerBeat = 0.12;
  // In the fit each older note weighs this share of the next one.
  static constexpr double kOlderWeight = 0.6;
  // The phase the line may move a note's place by, in beats either way.
  static constexpr double kMostPhaseShiftBeats = 0.15;
  // The tempo's trend (a rubato, a ritardando) is followed up to this share
  // of the tempo per beat, each note moving it by this share towards what it
  // shows, and carried on for at most this many beats past the last note.
  static constexpr double kMostTrendPerBeat = 0.03;
  static constexpr double kTrendSmoothing = 0.6;
  static constexpr double kTrendBeats = 2.0;
  // Notes closer than this many beats bound the tempo change as this many.
  static constexpr double kShortestStepBeats = 0.25;
  // While the accompaniment waits for the musician to catch up, it goes at this share of the tempo.
  static constexpr double kCatchUpPace = 0.5;
  // Matched notes the observed pace is measured over.
  static constexpr std::size_t kPaceNotes = 4;
  // With this many matched notes the trend is read from a curve through
  // them (each older note weighing this share of the next).
  static constexpr std::size_t kCurveNotes = 6;
  static constexpr double kCurveOlderWeight = 0.6;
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

  // The estimated place at `nowMs` (not before the last observation), the
  // tempo carried on by its trend: where the accompaniment goes.
  double positionAt(double nowMs) const;
  // The same at the tempo of the last note, with no trend: where the
  // musician is looked for (a trend guessed wrong must not make the
  // matcher skip a note).
  double steadyPositionAt(double nowMs) const;
  // Score milliseconds per real millisecond (1: as written).
  double rate() const { return rate_; }

 private:
  struct Point {
    double ms, scoreMs;
  };
  // The fitted time of the last note, and the line's slope.
  double fittedMsOfLast(double& msPerScoreMs, double& centreScoreMs) const;
  // The fitted time of the last note from a parabola, its slope and bend there.
  double fittedCurveOfLast(double& msPerScoreMs, double& bend) const;
  void forgetTrend();
  double beatMs_;
  double anchorMs_ = 0.0, anchorScoreMs_ = 0.0;
  double debtMs_ = 0.0;  // score time to absorb by going slower
  double rate_ = 1.0;
  double trend_ = 0.0;            // change of rate per score millisecond
  std::optional<Point> lastFit_;  // the last fit's rate (as ms) at its centre (as scoreMs)
  std::deque<Point> recent_;  // the last matched notes, oldest first
};

}  // namespace lyravo::playback::follow
