#include "playback/follow/NoteMatcher.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace lyravo::playback::follow {
namespace {

constexpr int kOctave = 12;
constexpr int kFurthestOctaveSlip = 2;
// The cost of a candidate: its distance from the predicted place in beats,
// a half for each onset skipped and a half for an octave slip. A candidate
// costing more than kAcceptCost is no match.
constexpr double kSkipCost = 0.5;
constexpr double kOctaveCost = 0.5;
constexpr double kAcceptCost = 1.75;

}  // namespace

NoteMatcher::NoteMatcher(const FollowScore& score, MatchOptions options) : score_(score), options_(options) {}

bool NoteMatcher::pitchFits(int played, int written, bool& octaveOff) const {
  octaveOff = false;
  if (played == written) return true;
  const int diff = std::abs(played - written);
  if (options_.octaveSlips && diff % kOctave == 0 && diff / kOctave <= kFurthestOctaveSlip) {
    octaveOff = true;
    return true;
  }
  return false;
}

Match NoteMatcher::offer(const PlayedNote& note, double predictedScoreMs) {
  recent_.push_back(note);
  if (recent_.size() > kRefindLength) recent_.pop_front();
  const auto& melody = score_.melody;
  double bestCost = std::numeric_limits<double>::infinity();
  std::size_t best = melody.size();
  std::size_t skipped = 0;  // distinct onsets between the expected note and the candidate
  for (std::size_t i = next_; i < melody.size() && i < next_ + kLookahead; ++i) {
    if (i > next_ && melody[i].scoreMs > melody[i - 1].scoreMs) ++skipped;
    bool octaveOff = false;
    if (!pitchFits(note.pitch, melody[i].pitch, octaveOff)) continue;
    double cost = kSkipCost * static_cast<double>(skipped) + (octaveOff ? kOctaveCost : 0.0);
    // Before the first match the musician's place is unknown: the part's
    // first notes are taken in order only.
    if (started_) cost += std::abs(melody[i].scoreMs - predictedScoreMs) / score_.beatMs;
    if (cost < bestCost) {
      bestCost = cost;
      best = i;
    }
  }
  if (best < melody.size() && bestCost <= kAcceptCost) {
    started_ = true;
    next_ = best + 1;
    extrasInARow_ = 0;
    lastMatchedPitch_ = note.pitch;
    return Match{MatchKind::Matched, best, {}};
  }
  // A repeated note of the last one matched is an ornament, not a sign of
  // being lost.
  if (note.pitch != lastMatchedPitch_) ++extrasInARow_;
  if (extrasInARow_ >= kLostAfter) {
    if (const auto found = refind(predictedScoreMs)) {
      started_ = true;
      next_ = *found + 1;
      extrasInARow_ = 0;
      lastMatchedPitch_ = note.pitch;
      Match m{MatchKind::Relocated, *found, {}};
      const std::size_t n = recent_.size();
      for (std::size_t k = 0; k < n; ++k) {
        bool octaveOff = false;
        const std::size_t at = *found + 1 - n + k;
        if (pitchFits(recent_[k].pitch, melody[at].pitch, octaveOff)) m.evidence.emplace_back(recent_[k], at);
      }
      return m;
    }
  }
  return Match{MatchKind::Extra, 0, {}};
}

std::optional<std::size_t> NoteMatcher::refind(double predictedScoreMs) const {
  const auto& melody = score_.melody;
  const std::size_t n = recent_.size();
  if (n < kRefindLength || melody.size() < n) return std::nullopt;
  std::optional<std::size_t> best;
  std::size_t bestMismatches = kRefindMismatches + 1;
  double bestDistance = std::numeric_limits<double>::infinity();
  // Only ahead: what the accompaniment has played is not played again.
  for (std::size_t end = std::max(n - 1, next_); end < melody.size(); ++end) {
    std::size_t mismatches = 0;
    for (std::size_t k = 0; k < n && mismatches <= kRefindMismatches; ++k) {
      bool octaveOff = false;
      if (!pitchFits(recent_[k].pitch, melody[end + 1 - n + k].pitch, octaveOff)) ++mismatches;
    }
    // The last note played must be right: it is the one the place is taken from.
    bool lastOff = false;
    if (mismatches > kRefindMismatches || !pitchFits(recent_.back().pitch, melody[end].pitch, lastOff)) continue;
    const double distance = std::abs(melody[end].scoreMs - predictedScoreMs);
    if (mismatches < bestMismatches || (mismatches == bestMismatches && distance < bestDistance)) {
      best = end;
      bestMismatches = mismatches;
      bestDistance = distance;
    }
  }
  return best;
}

}  // namespace lyravo::playback::follow
