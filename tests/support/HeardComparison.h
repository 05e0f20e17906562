#pragma once
// What a note detector heard, set against the notes really played: each
// performed note is paired with at most one detected note of its pitch near
// its onset (the nearest pairs first), and what is left over says what went
// wrong: a performed note with no pair was missed; a detected note with no
// pair was heard an octave off, twice (the same pitch as a note played just
// before it), or is an extra note of a wrong pitch.
//
//   const HeardComparison c = compareHeard(performance.notes(), detected);
//   c.missed.size(), c.onsetErrors (detected - performed, ms)
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "GeneratedPerformance.h"
#include "playback/listen/NoteDetector.h"

namespace lyravo::test {

struct HeardComparison {
  // A detected note this close to a performed note of its pitch is that note.
  static constexpr double kPairedWithinMs = 150.0;

  std::vector<double> onsetErrors;  // detected onset - performed onset, per paired note
  std::vector<double> knownAfter;   // when the detector knew it - performed onset, per paired note
  std::vector<std::size_t> missed;  // performed notes never heard
  std::size_t octave = 0;           // detected an octave or two off a performed note
  std::size_t doubled = 0;          // a second note for one performed
  std::size_t wrong = 0;            // any other detected note
  // The performed note each detected note was paired with (-1: none).
  std::vector<long> pairOf;

  std::size_t extra() const { return octave + doubled + wrong; }
};

inline HeardComparison compareHeard(const std::vector<PerformedNote>& performed,
                                    const std::vector<playback::listen::DetectedNote>& detected) {
  HeardComparison c;
  struct Pair {
    double distance;
    std::size_t p, d;
  };
  std::vector<Pair> pairs;
  for (std::size_t p = 0; p < performed.size(); ++p) {
    for (std::size_t d = 0; d < detected.size(); ++d) {
      const double distance = std::abs(detected[d].onsetMs - performed[p].ms);
      if (detected[d].pitch == performed[p].pitch && distance < HeardComparison::kPairedWithinMs)
        pairs.push_back({distance, p, d});
    }
  }
  std::stable_sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) { return a.distance < b.distance; });
  std::vector<long> pairOfPerformed(performed.size(), -1);
  c.pairOf.assign(detected.size(), -1);
  for (const Pair& x : pairs) {
    if (pairOfPerformed[x.p] >= 0 || c.pairOf[x.d] >= 0) continue;
    pairOfPerformed[x.p] = static_cast<long>(x.d);
    c.pairOf[x.d] = static_cast<long>(x.p);
  }
  for (std::size_t p = 0; p < performed.size(); ++p) {
    if (pairOfPerformed[p] < 0) {
      c.missed.push_back(p);
      continue;
    }
    const auto& d = detected[static_cast<std::size_t>(pairOfPerformed[p])];
    c.onsetErrors.push_back(d.onsetMs - performed[p].ms);
    c.knownAfter.push_back(d.heardMs - performed[p].ms);
  }
  for (std::size_t d = 0; d < detected.size(); ++d) {
    if (c.pairOf[d] >= 0) continue;
    bool octave = false, doubled = false;
    for (const auto& p : performed) {
      if (std::abs(detected[d].onsetMs - p.ms) >= HeardComparison::kPairedWithinMs) continue;
      const int apart = std::abs(detected[d].pitch - p.pitch);
      if (apart != 0 && apart % 12 == 0) octave = true;
    }
    // The same pitch as the last note performed before it: that note heard
    // again while it still sounds.
    const auto before = std::find_if(performed.rbegin(), performed.rend(),
                                     [&](const PerformedNote& p) { return p.ms <= detected[d].onsetMs; });
    if (before != performed.rend() && before->pitch == detected[d].pitch) doubled = true;
    if (octave) ++c.octave;
    else if (doubled) ++c.doubled;
    else ++c.wrong;
  }
  return c;
}

// The q-quantile (0..1) of the absolute values; 0 for none.
inline double absQuantile(std::vector<double> v, double q) {
  if (v.empty()) return 0.0;
  for (double& x : v) x = std::abs(x);
  std::sort(v.begin(), v.end());
  const auto i = static_cast<std::size_t>(std::ceil(q * static_cast<double>(v.size())));
  return v[std::min(i > 0 ? i - 1 : 0, v.size() - 1)];
}

// The median of the signed values; 0 for none.
inline double signedMedian(std::vector<double> v) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  return v[(v.size() - 1) / 2];
}

}  // namespace lyravo::test
