#include "playback/follow/NoteMatcher.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace lyravo::playback::follow {
namespace {

constexpr int kOctave = 12;
constexpr int kFurthestOctaveSlip = 2;
constexpr double kNever = std::numeric_limits<double>::infinity();
// The costs of a reading of the notes played, as the less likely the
// dearer: an onset passed over (a missed note) costs kSkipCost, each more
// in a row one kSkipCost more than the one before, an octave
// slip kOctaveCost, a note read as extra kExtraCost, a wrong pitch taken for
// the expected note kMisplayedCost (when no note of its pitch fits well), a
// note read otherwise than when it came kReviseCost (the reading holds
// unless the notes after show it wrong).
// The time between two matched notes costs half the square of how far it is
// from what the tempo gives, in tolerances of kTimingNoiseMs and kTempoShare
// of the time the tempo gives. A musician later than the tempo with nothing
// played between costs at most kLateCost (they may have slowed down, or
// stopped), and nothing when a Long passage lies between (they held its
// fermata). A note more than
// kMostEarlyBeats before the tempo's time is not read as that note.
constexpr double kSkipCost = 1.0;
constexpr double kOctaveCost = 0.5;
constexpr double kExtraCost = 4.0;
constexpr double kMisplayedCost = 3.9;
constexpr double kReviseCost = 1.5;
constexpr double kTimingNoiseMs = 60.0;
constexpr double kTempoShare = 0.15;
constexpr double kLateCost = 2.0;
constexpr double kMostEarlyBeats = 1.5;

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

double NoteMatcher::costOf(std::size_t k, std::size_t i, const Previous& previous, bool& misplayed) const {
  const auto& melody = score_.melody;
  const Open& o = open_[k];
  misplayed = false;
  double cost = 0.0;
  bool octaveOff = false;
  if (pitchFits(o.note.pitch, melody[i].pitch, octaveOff)) {
    if (octaveOff) cost += kOctaveCost;
  } else if (previous.index && i == previous.from && !melody[i].awaited &&
             std::abs(o.note.pitch - melody[i].pitch) <= kMisplayedSemitones &&
             std::abs(melody[i].scoreMs - o.predictedScoreMs) <= kMisplayedBeats * score_.beatMs) {
    misplayed = true;
    cost += kMisplayedCost;
  } else {
    return kNever;
  }
  bool heldBetween = false;
  double skipped = 0.0;
  for (std::size_t j = previous.from; j <= i; ++j) {
    if (j > previous.from && melody[j].scoreMs > melody[j - 1].scoreMs) skipped += 1.0;
    if (melody[j].awaited) heldBetween = true;
  }
  cost += kSkipCost * skipped * (skipped + 1.0) / 2.0;
  // Before the first match the musician's place and tempo are unknown: the
  // part's first notes are taken in order only.
  if (!previous.index) return cost;
  const double writtenMs = (melody[i].scoreMs - melody[*previous.index].scoreMs) / std::max(o.rate, 1e-6);
  const double playedMs = o.note.ms - previous.ms;
  const double late = playedMs - writtenMs;
  const double tolerance = kTimingNoiseMs + kTempoShare * writtenMs;
  const double off = late / tolerance;
  if (late >= 0) {
    if (heldBetween) return cost;
    // Late with nothing played between: the musician may have stopped.
    return cost + (previous.extrasBetween ? 0.5 * off * off : std::min(0.5 * off * off, kLateCost));
  }
  // Much earlier than the tempo allows, the musician went elsewhere: that
  // is for the search of the place, not for a reading of the notes.
  if (-late > kMostEarlyBeats * score_.beatMs / std::max(o.rate, 1e-6)) return kNever;
  return cost + 0.5 * off * off;
}

NoteMatcher::Previous NoteMatcher::settledPrevious() const {
  Previous p;
  if (settled_) {
    p.index = settled_->index;
    p.ms = settled_->ms;
    p.from = settled_->index + 1;
  } else {
    p.from = firstCandidate_;
  }
  return p;
}

bool NoteMatcher::align() {
  const auto& melody = score_.melody;
  // The cheapest readings of the open notes, note by note, told apart by
  // the last melody note matched (and the open note that matched it).
  struct Step {
    std::optional<std::size_t> lastOpen;  // nullopt: the settled match
    std::optional<std::size_t> lastIndex;
    double cost = 0.0;
    int parent = -1;  // into the previous note's steps
    std::optional<std::size_t> index;
    bool misplayed = false;
  };
  std::vector<std::vector<Step>> steps(open_.size());
  const Previous settled = settledPrevious();
  const Step start{std::nullopt, settled.index, 0.0, -1, std::nullopt, false};
  for (std::size_t k = 0; k < open_.size(); ++k) {
    std::vector<Step>& now = steps[k];
    const auto keep = [&now](const Step& s) {
      for (auto& n : now) {
        if (n.lastOpen == s.lastOpen && n.lastIndex == s.lastIndex) {
          if (s.cost < n.cost) n = s;
          return;
        }
      }
      now.push_back(s);
    };
    const std::size_t count = k == 0 ? 1 : steps[k - 1].size();
    for (std::size_t b = 0; b < count; ++b) {
      const Step& from = k == 0 ? start : steps[k - 1][b];
      const int parent = k == 0 ? -1 : static_cast<int>(b);
      // Reading an earlier note otherwise than before costs kReviseCost.
      const bool earlier = k + 1 < open_.size();
      const auto revise = [&](std::optional<std::size_t> index, bool misplayed) {
        return earlier && (open_[k].index != index || open_[k].misplayed != misplayed) ? kReviseCost : 0.0;
      };
      keep(Step{from.lastOpen, from.lastIndex, from.cost + kExtraCost + revise(std::nullopt, false), parent, std::nullopt, false});
      Previous previous = settled;
      previous.extrasBetween = k > 0 || settledExtras_ > 0;
      if (from.lastOpen) {
        previous.index = from.lastIndex;
        previous.ms = open_[*from.lastOpen].note.ms;
        previous.from = *from.lastIndex + 1;
        previous.extrasBetween = k > *from.lastOpen + 1;
      }
      for (std::size_t i = previous.from; i < melody.size() && i < previous.from + kLookahead; ++i) {
        bool misplayed = false;
        const double c = costOf(k, i, previous, misplayed);
        if (c == kNever) continue;
        keep(Step{k, i, from.cost + c + revise(i, misplayed), parent, i, misplayed});
      }
    }
  }
  // The cheapest reading of them all, read back from the newest note.
  const auto& last = steps.back();
  std::size_t best = 0;
  for (std::size_t s = 1; s < last.size(); ++s) {
    if (last[s].cost < last[best].cost) best = s;
  }
  std::vector<std::pair<std::optional<std::size_t>, bool>> reading(open_.size());
  int at = static_cast<int>(best);
  for (std::size_t k = open_.size(); k-- > 0;) {
    const Step& s = steps[k][static_cast<std::size_t>(at)];
    reading[k] = {s.index, s.misplayed};
    at = s.parent;
  }
  bool changed = false;
  firstRevised_ = open_.size();
  for (std::size_t k = 0; k + 1 < open_.size(); ++k) {
    if (open_[k].index != reading[k].first || open_[k].misplayed != reading[k].second) {
      if (!changed) firstRevised_ = k;
      changed = true;
    }
  }
  for (std::size_t k = 0; k < open_.size(); ++k) {
    open_[k].index = reading[k].first;
    open_[k].misplayed = reading[k].second;
  }
  return changed;
}

void NoteMatcher::settleOldest() {
  const Open& o = open_.front();
  if (o.index) settled_ = Settled{*o.index, o.note.ms};
  if (o.index && !o.misplayed) {
    settledPitch_ = o.note.pitch;
    settledExtras_ = 0;
    settledOrnaments_ = true;
  } else if (!(settledOrnaments_ && !o.index && o.note.pitch == settledPitch_)) {
    settledOrnaments_ = false;
    ++settledExtras_;
  }
  open_.pop_front();
}

int NoteMatcher::settledPitchBefore(std::size_t k) const {
  for (std::size_t j = k; j-- > 0;) {
    if (open_[j].index && !open_[j].misplayed) return open_[j].note.pitch;
  }
  return settled_ ? settledPitch_ : -1;
}

Match NoteMatcher::offer(const PlayedNote& note, double predictedScoreMs, double rate) {
  recent_.push_back(note);
  if (recent_.size() > kRefindLength) recent_.pop_front();
  const auto& melody = score_.melody;
  open_.push_back(Open{note, predictedScoreMs, rate, std::nullopt, false});
  const bool changed = align();

  // The notes in a row at the end that are not the part's (extra, or wrong
  // pitches taken for a note): after kLostAfter of them the musician is
  // looked for elsewhere. Repeats of the pitch last matched right, straight
  // after it, are an ornament, not a sign of being lost.
  std::size_t firstWrong = open_.size();
  while (firstWrong > 0 && !(open_[firstWrong - 1].index && !open_[firstWrong - 1].misplayed)) --firstWrong;
  const bool noneRight = firstWrong == 0;
  int extras = noneRight ? settledExtras_ : 0;
  bool ornaments = noneRight ? settledOrnaments_ : true;
  const int rightPitch = settledPitchBefore(firstWrong);
  for (std::size_t k = firstWrong; k < open_.size(); ++k) {
    if (ornaments && !open_[k].index && open_[k].note.pitch == rightPitch) continue;
    ornaments = false;
    ++extras;
  }
  Match m;
  if (changed) {
    for (std::size_t k = firstRevised_; k + 1 < open_.size(); ++k) m.revised.emplace_back(open_[k].note, open_[k].index);
  }
  const Open& newest = open_.back();
  if (newest.index) {
    started_ = true;
    m.kind = newest.misplayed ? MatchKind::Extra : MatchKind::Matched;
    m.inItsTime = newest.misplayed;
    m.index = *newest.index;
  } else if (extras >= kLostAfter) {
    if (const auto found = refind(predictedScoreMs)) {
      started_ = true;
      Match r{MatchKind::Relocated, *found, false, {}, {}};
      const std::size_t n = recent_.size();
      for (std::size_t k = 0; k < n; ++k) {
        bool octaveOff = false;
        const std::size_t i = *found + 1 - n + k;
        if (pitchFits(recent_[k].pitch, melody[i].pitch, octaveOff)) r.evidence.emplace_back(recent_[k], i);
      }
      open_.clear();
      settled_ = Settled{*found, note.ms};
      settledPitch_ = note.pitch;
      settledExtras_ = 0;
      settledOrnaments_ = true;
      next_ = *found + 1;
      return r;
    }
  }
  // The expected note: after the last note matched, open or settled.
  next_ = settledPrevious().from;
  for (std::size_t k = open_.size(); k-- > 0;) {
    if (open_[k].index) {
      next_ = *open_[k].index + 1;
      break;
    }
  }
  while (open_.size() > kOpenNotes) settleOldest();
  return m;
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
