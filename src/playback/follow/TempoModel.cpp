#include "playback/follow/TempoModel.h"

#include <algorithm>
#include <cmath>

namespace lyravo::playback::follow {

void TempoModel::start(double nowMs, double scoreMs) {
  anchorMs_ = nowMs;
  anchorScoreMs_ = scoreMs;
  debtMs_ = 0.0;
  rate_ = 1.0;
  recent_.clear();
}

double TempoModel::positionAt(double nowMs) const {
  const double advance = rate_ * std::max(0.0, nowMs - anchorMs_);
  return anchorScoreMs_ + advance - std::min(debtMs_, advance * kCatchUpPace);
}

double TempoModel::fittedMsOfLast(double& msPerScoreMs) const {
  // Weighted least squares of the notes' times against their score times,
  // the latest weighing most: the timing noise of single notes averages
  // out, and an old note counts little once the tempo has moved on.
  double sw = 0, ss = 0, st = 0, sss = 0, sst = 0, w = 1.0;
  for (auto it = recent_.rbegin(); it != recent_.rend(); ++it, w *= kOlderWeight) {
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
    return recent_.back().ms;
  }
  msPerScoreMs = (sw * sst - ss * st) / det;
  return recent_.back().ms + (st - msPerScoreMs * ss) / sw;
}

void TempoModel::observe(double nowMs, double scoreMs, double shownMs, bool keepTempo) {
  if (keepTempo) recent_.clear();
  if (!recent_.empty() && scoreMs <= recent_.back().scoreMs) recent_.clear();  // a repeat of the same onset
  const double beatsSincePrevious =
      recent_.empty() ? 0.0 : std::max(kShortestStepBeats, (scoreMs - recent_.back().scoreMs) / beatMs_);
  recent_.push_back(Point{nowMs, scoreMs});
  if (recent_.size() > kPaceNotes) recent_.pop_front();
  double place = scoreMs;
  if (recent_.size() >= 2) {
    double msPerScoreMs = 0;
    const double fittedMs = fittedMsOfLast(msPerScoreMs);
    if (msPerScoreMs > 0) {
      const double observed = std::clamp(1.0 / msPerScoreMs, kSlowestRate, kFastestRate);
      const double target = rate_ + kSmoothing * (observed - rate_);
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
  recent_.clear();
  recent_.push_back(Point{nowMs, scoreMs});
}

}  // namespace lyravo::playback::follow
