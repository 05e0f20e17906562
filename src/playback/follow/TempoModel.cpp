#include "playback/follow/TempoModel.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kSingular = 1e-9;
}

namespace lyravo::playback::follow {

void TempoModel::start(double nowMs, double scoreMs) {
  anchorMs_ = nowMs;
  anchorScoreMs_ = scoreMs;
  debtMs_ = 0.0;
  rate_ = 1.0;
  forgetTrend();
  recent_.clear();
}

void TempoModel::forgetTrend() {
  trend_ = 0.0;
  lastFit_.reset();
}

double TempoModel::positionAt(double nowMs) const {
  // The tempo goes on changing as it did over the last notes (a rubato, a
  // ritardando), for a beat or two at most.
  const double dt = std::max(0.0, nowMs - anchorMs_);
  const double changing = std::min(dt, kTrendBeats * beatMs_ / rate_);
  const double advance = rate_ * dt + 0.5 * trend_ * rate_ * rate_ * changing * (2.0 * dt - changing);
  return anchorScoreMs_ + advance - std::min(debtMs_, advance * kCatchUpPace);
}

double TempoModel::steadyPositionAt(double nowMs) const {
  const double advance = rate_ * std::max(0.0, nowMs - anchorMs_);
  return anchorScoreMs_ + advance - std::min(debtMs_, advance * kCatchUpPace);
}

double TempoModel::fittedCurveOfLast(double& msPerScoreMs, double& bend) const {
  // Weighted least squares of the notes' times as a parabola of their score
  // times from the last note: t = a + b s + c s^2.
  double m[3][4] = {};
  double w = 1.0;
  for (auto it = recent_.rbegin(); it != recent_.rend(); ++it, w *= kCurveOlderWeight) {
    const double s = it->scoreMs - recent_.back().scoreMs;
    const double t = it->ms - recent_.back().ms;
    const double p[3] = {1.0, s, s * s};
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) m[i][j] += w * p[i] * p[j];
      m[i][3] += w * p[i] * t;
    }
  }
  // Gauss-Jordan elimination with partial pivoting.
  for (int c = 0; c < 3; ++c) {
    int pivot = c;
    for (int r = c + 1; r < 3; ++r) {
      if (std::abs(m[r][c]) > std::abs(m[pivot][c])) pivot = r;
    }
    if (std::abs(m[pivot][c]) < kSingular) {
      msPerScoreMs = 0;
      bend = 0;
      return recent_.back().ms;
    }
    for (int k = 0; k < 4; ++k) std::swap(m[c][k], m[pivot][k]);
    for (int r = 0; r < 3; ++r) {
      if (r == c) continue;
      const double f = m[r][c] / m[c][c];
      for (int k = c; k < 4; ++k) m[r][k] -= f * m[c][k];
    }
  }
  msPerScoreMs = m[1][3] / m[1][1];
  bend = m[2][3] / m[2][2];
  return recent_.back().ms + m[0][3] / m[0][0];
}

double TempoModel::fittedMsOfLast(double& msPerScoreMs, double& centreScoreMs) const {
  // Weighted least squares of the notes' times against their score times,
  // the latest weighing most: the timing noise of single notes averages
  // out, and an old note counts little once the tempo has moved on.
  double sw = 0, ss = 0, st = 0, sss = 0, sst = 0, w = 1.0;
  std::size_t used = 0;
  for (auto it = recent_.rbegin(); it != recent_.rend() && used < kPaceNotes; ++it, ++used, w *= kOlderWeight) {
    const double s = it->scoreMs - recent_.back().scoreMs;
    const double t = it->ms - recent_.back().ms;
    sw += w;
    ss += w * s;
    st += w * t;
    sss += w * s * s;
    sst += w * s * t;
  }
  const double det = sw * sss - ss * ss;
  if (det <= 0) {
    msPerScoreMs = 0;
    centreScoreMs = recent_.back().scoreMs;
    return recent_.back().ms;
  }
  msPerScoreMs = (sw * sst - ss * st) / det;
  centreScoreMs = recent_.back().scoreMs + ss / sw;
  return recent_.back().ms + (st - msPerScoreMs * ss) / sw;
}

void TempoModel::observe(double nowMs, double scoreMs, double shownMs, bool keepTempo) {
  if (keepTempo) {
    recent_.clear();
    forgetTrend();
  }
  if (!recent_.empty() && scoreMs <= recent_.back().scoreMs) recent_.clear();  // a repeat of the same onset
  const double beatsSincePrevious =
      recent_.empty() ? 0.0 : std::max(kShortestStepBeats, (scoreMs - recent_.back().scoreMs) / beatMs_);
  recent_.push_back(Point{nowMs, scoreMs});
  if (recent_.size() > kCurveNotes) recent_.pop_front();
  double place = scoreMs;
  if (recent_.size() >= 2) {
    double msPerScoreMs = 0, centre = 0;
    const double fittedMs = fittedMsOfLast(msPerScoreMs, centre);
    if (msPerScoreMs > 0) {
      const double observed = std::clamp(1.0 / msPerScoreMs, kSlowestRate, kFastestRate);
      // The fit gives the tempo at the middle of its notes; how that moved
      // since the last fit is the trend, which carries it on to this note.
      if (lastFit_ && centre > lastFit_->scoreMs) {
        const double seen = (observed - lastFit_->ms) / (centre - lastFit_->scoreMs);
        const double most = kMostTrendPerBeat / beatMs_;
        trend_ += kTrendSmoothing * (std::clamp(seen, -most, most) - trend_);
      }
      lastFit_ = Point{observed, centre};
      const double atNote = observed + trend_ * (scoreMs - centre);
      const double target = rate_ + kSmoothing * (atNote - rate_);
      // The beats since the previous note bound the change.
      const double most = rate_ * kMostChangePerBeat * beatsSincePrevious;
      rate_ = std::clamp(target, rate_ - most, rate_ + most);
      // The line through the notes says when the musician was at this
      // note; the note's own time is off by its timing noise.
      if (recent_.size() > 2) {
        const double early = std::clamp(nowMs - fittedMs, -kMostPhaseShiftBeats * beatMs_, kMostPhaseShiftBeats * beatMs_);
        place = scoreMs + rate_ * early;
      }
    }
  }
  // With enough notes, a curve through them says better how the tempo is
  // moving (a rubato) than successive lines do: the accompaniment carries
  // its trend on, and it says when the musician was at this note.
  if (recent_.size() >= kCurveNotes) {
    double slope = 0, bend = 0;
    const double curveMs = fittedCurveOfLast(slope, bend);
    if (slope > 0) {
      const double most = kMostTrendPerBeat / beatMs_;
      trend_ = std::clamp(-2.0 * bend / (slope * slope), -most, most);
      const double early = std::clamp(nowMs - curveMs, -kMostPhaseShiftBeats * beatMs_, kMostPhaseShiftBeats * beatMs_);
      place = scoreMs + rate_ * early;
    }
  }
  anchorMs_ = nowMs;
  if (place >= shownMs) {
    anchorScoreMs_ = place;
    debtMs_ = 0.0;
  } else {
    anchorScoreMs_ = shownMs;
    debtMs_ = shownMs - place;
  }
}

void TempoModel::relocate(double nowMs, double scoreMs) {
  anchorMs_ = nowMs;
  anchorScoreMs_ = scoreMs;
  debtMs_ = 0.0;
  forgetTrend();
  recent_.clear();
  recent_.push_back(Point{nowMs, scoreMs});
}

}  // namespace lyravo::playback::follow
