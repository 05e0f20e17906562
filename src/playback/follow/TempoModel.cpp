#include "playback/follow/TempoModel.h"

#include <algorithm>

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

void TempoModel::observe(double nowMs, double scoreMs, double shownMs, bool keepTempo) {
  if (keepTempo) recent_.clear();
  if (!recent_.empty() && scoreMs <= recent_.back().scoreMs) recent_.clear();  // a repeat of the same onset
  recent_.push_back(Point{nowMs, scoreMs});
  if (recent_.size() > kPaceNotes) recent_.pop_front();
  if (recent_.size() >= 2) {
    const Point& first = recent_.front();
    const double span = nowMs - first.ms;
    const double scoreSpan = scoreMs - first.scoreMs;
    if (span > 0 && scoreSpan > 0) {
      const double observed = std::clamp(scoreSpan / span, kSlowestRate, kFastestRate);
      const double target = rate_ + kSmoothing * (observed - rate_);
      // The beats since the previous note bound the change.
      const double beats = std::max(0.25, (scoreMs - recent_[recent_.size() - 2].scoreMs) / beatMs_);
      const double most = rate_ * kMostChangePerBeat * beats;
      rate_ = std::clamp(target, rate_ - most, rate_ + most);
    }
  }
  anchorMs_ = nowMs;
  if (scoreMs >= shownMs) {
    anchorScoreMs_ = scoreMs;
    debtMs_ = 0.0;
  } else {
    anchorScoreMs_ = shownMs;
    debtMs_ = shownMs - scoreMs;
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
