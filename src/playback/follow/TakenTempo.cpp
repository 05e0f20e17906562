#include "playback/follow/TakenTempo.h"

#include <algorithm>

namespace lyravo::playback::follow {

std::vector<MeasureTempo> takenTempos(const FollowScore& score, const std::vector<HeardNote>& heard) {
  // The measures: from the start of the score (a pick-up before the first
  // measure line counts as a measure of its own) to the end.
  std::vector<double> starts;
  std::vector<long> lines;
  if (score.measureStarts.empty() || score.measureStarts.front() > 0.0) {
    starts.push_back(0.0);
    lines.push_back(score.firstLine);
  }
  starts.insert(starts.end(), score.measureStarts.begin(), score.measureStarts.end());
  lines.insert(lines.end(), score.measureLines.begin(), score.measureLines.end());
  const std::size_t count = starts.size();
  auto endOf = [&](std::size_t k) { return k + 1 < count ? starts[k + 1] : score.endMs; };

  // Each stretch between two notes heard in a row shares its score time and
  // its real time among the measures it crosses, by score time.
  std::vector<double> scoreSpan(count, 0.0), realSpan(count, 0.0);
  for (std::size_t i = 1; i < heard.size(); ++i) {
    const HeardNote& a = heard[i - 1];
    const HeardNote& b = heard[i];
    const double span = b.scoreMs - a.scoreMs;
    const double real = b.ms - a.ms;
    if (b.afterWait || span <= 0.0 || real <= 0.0) continue;
    for (std::size_t k = 0; k < count; ++k) {
      const double from = std::max(a.scoreMs, starts[k]);
      const double to = std::min(b.scoreMs, endOf(k));
      if (to <= from) continue;
      const double share = (to - from) / span;
      scoreSpan[k] += span * share;
      realSpan[k] += real * share;
    }
  }
  std::vector<MeasureTempo> out;
  std::size_t first = count, last = 0;
  for (std::size_t k = 0; k < count; ++k) {
    if (realSpan[k] > 0.0) {
      first = std::min(first, k);
      last = k;
    }
  }
  if (first == count) return out;
  // The measure of the last note heard is played too, though no stretch
  // ends in it: it keeps the tempo of the one before.
  for (std::size_t k = last + 1; k < count; ++k) {
    if (std::any_of(heard.begin(), heard.end(), [&](const HeardNote& h) { return h.scoreMs >= starts[k] && h.scoreMs < endOf(k); })) last = k;
  }
  double rate = scoreSpan[first] / realSpan[first];
  for (std::size_t k = first; k <= last; ++k) {
    if (realSpan[k] > 0.0) rate = scoreSpan[k] / realSpan[k];
    out.push_back(MeasureTempo{lines[k], rate});
  }
  return out;
}

}  // namespace lyravo::playback::follow
