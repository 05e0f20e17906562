#pragma once
// A soloist made up from a song's melody: played with a tempo curve, some
// wrong, missed and added notes, timing noise, held fermatas and, when asked,
// a jump ahead; every figure is drawn from a seeded generator, so the same
// shape gives the same performance on every machine. The performance knows
// where its own timing puts every score time (the ideal accompaniment
// onsets) and can be written as a MIDI file, one millisecond per tick.
//
//   GeneratedPerformance p(score, PerformanceShape(7));
//   p.writeMidi(folder.file("solo.mid"));
//   p.idealMsOf(line.scoreMs)
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "MidiFileBuilder.h"
#include "playback/follow/FollowScore.h"

namespace lyravo::test {

struct PerformanceShape {
  explicit PerformanceShape(std::uint32_t seedOfRun = 1) : seed(seedOfRun) {}
  // No wrong, missed or added note: only the timing varies.
  PerformanceShape& withoutMistakes() {
    wrongShare = missedShare = extraShare = 0.0;
    return *this;
  }
  std::uint32_t seed;
  double rubato = 0.25;        // the tempo swings by this share either way
  double rubatoBeats = 32.0;   // over a period of this many beats (a phrase of eight measures)
  double wrongShare = 0.05;
  double missedShare = 0.05;
  double extraShare = 0.03;
  double noiseMs = 30.0;       // each onset this much early or late at most
  double leadInMs = 1000.0;    // before the first note
  // Each awaited note after the first comes after a fermata held this long
  // and up to fermataSpreadMs longer, reached through a ritardando over
  // ritardandoBeats down to (1 - ritardando) of the tempo.
  double fermataMs = 1000.0;
  double fermataSpreadMs = 2000.0;
  double ritardandoBeats = 2.0;
  double ritardando = 0.3;
  // Two measures skipped after this melody note, when given.
  std::optional<std::size_t> jumpAfter;
  double jumpMeasures = 2.0;
};

struct PerformedNote {
  int pitch = 0;
  double ms = 0.0;
  bool written = false;  // a note of the part, right pitch
};

class GeneratedPerformance {
 public:
  GeneratedPerformance(const playback::follow::FollowScore& score, const PerformanceShape& shape)
      : score_(score), shape_(shape), rng_(shape.seed) {
    buildTimeMap();
    const auto& melody = score.melody;
    std::size_t i = 0;
    while (i < melody.size()) {
      const auto& n = melody[i];
      const double t = idealMsOf(n.scoreMs) + (2.0 * uniform() - 1.0) * shape.noiseMs;
      const double u = uniform();
      if (u < shape.missedShare && i > 0) {
        // missed
      } else if (u < shape.missedShare + shape.wrongShare && i > 0) {
        notes_.push_back(PerformedNote{wrongPitch(n.pitch), t, false});
      } else {
        notes_.push_back(PerformedNote{n.pitch, t, true});
        playedRight_.push_back(n.scoreMs);
      }
      if (uniform() < shape.extraShare && i + 1 < melody.size()) {
        const double later = 0.5 * (t + idealMsOf(melody[i + 1].scoreMs));
        notes_.push_back(PerformedNote{wrongPitch(n.pitch), later, false});
      }
      if (shape.jumpAfter && i == *shape.jumpAfter) {
        jumpFromMs_ = melody[i].scoreMs;
        i = jumpTarget(i);
        jumpToMs_ = i < melody.size() ? melody[i].scoreMs : jumpFromMs_;
        firstAfterJump_ = i;
        buildTimeMap();
        continue;
      }
      ++i;
    }
    std::stable_sort(notes_.begin(), notes_.end(), [](const PerformedNote& a, const PerformedNote& b) { return a.ms < b.ms; });
  }

  const std::vector<PerformedNote>& notes() const { return notes_; }
  // Whether a melody note at `scoreMs` was played, at its right pitch.
  bool playedRight(double scoreMs) const {
    return std::binary_search(playedRight_.begin(), playedRight_.end(), scoreMs);
  }
  // The melody index the performer jumped to (the part's size without a jump).
  std::size_t firstAfterJump() const { return firstAfterJump_; }
  bool skipped(double scoreMs) const { return scoreMs > jumpFromMs_ && scoreMs < jumpToMs_; }

  // Where the performer's own timing puts a score time.
  double idealMsOf(double scoreMs) const {
    if (scoreMs >= jumpToMs_) scoreMs -= (jumpToMs_ - jumpFromMs_) - gapAtJump_;
    const double step = kStepMs;
    const auto k = static_cast<std::size_t>(std::max(0.0, scoreMs) / step);
    if (k + 1 >= perfMs_.size()) return perfMs_.back();
    const double frac = (scoreMs - static_cast<double>(k) * step) / step;
    return perfMs_[k] + frac * (perfMs_[k + 1] - perfMs_[k]);
  }

  // Note-ons at their times, each released just before the next note.
  void writeMidi(const std::string& path) const {
    MidiFileBuilder f(0, kTicksPerBeat);  // at the default tempo one tick is one millisecond
    auto& track = f.track();
    double at = 0.0;
    for (std::size_t i = 0; i < notes_.size(); ++i) {
      const double on = std::max(at, std::round(notes_[i].ms));
      track.noteOn(static_cast<std::uint32_t>(on - at), 0, notes_[i].pitch, kVelocity);
      at = on;
      const double next = i + 1 < notes_.size() ? std::max(on, std::round(notes_[i + 1].ms)) : on + kLastNoteMs;
      const double off = std::max(on, next - 1.0);
      track.noteOff(static_cast<std::uint32_t>(off - at), 0, notes_[i].pitch);
      at = off;
    }
    track.end();
    f.write(path);
  }

 private:
  static constexpr double kStepMs = 1.0;  // score times are whole milliseconds
  static constexpr int kTicksPerBeat = 500;
  static constexpr int kVelocity = 80;
  static constexpr double kLastNoteMs = 500.0;
  static constexpr std::uint32_t kHoldSeed = 0x5eed;

  double uniform() { return static_cast<double>(rng_() >> 8) / static_cast<double>(1U << 24); }
  int wrongPitch(int pitch) {
    const int step = 1 + static_cast<int>(uniform() * 2.0);
    return uniform() < 0.5 ? pitch - step : pitch + step;
  }
  std::size_t jumpTarget(std::size_t from) const {
    const auto& melody = score_.melody;
    const double target = melody[from + 1 < melody.size() ? from + 1 : from].scoreMs +
                          shape_.jumpMeasures * score_.measureMsAt(melody[from].scoreMs);
    std::size_t j = from + 1;
    while (j < melody.size() && melody[j].scoreMs < target) ++j;
    return j;
  }

  // Performance time at every kStepMs of (jump-folded) score time: the tempo
  // curve, and the fermatas held before the awaited notes.
  void buildTimeMap() {
    gapAtJump_ = 0.0;
    if (jumpToMs_ > jumpFromMs_) {
      // The performer plays the jump target where the note after the jump
      // point would have been.
      for (const auto& n : score_.melody) {
        if (n.scoreMs > jumpFromMs_) {
          gapAtJump_ = n.scoreMs - jumpFromMs_;
          break;
        }
      }
    }
    const double span = score_.endMs + kStepMs * 2;
    perfMs_.assign(static_cast<std::size_t>(span / kStepMs) + 2, 0.0);
    const double period = shape_.rubatoBeats * score_.beatMs;
    constexpr double kPi = 3.14159265358979323846;
    // The fermata before each awaited note after the first.
    std::vector<double> holds;
    for (std::size_t i = 1; i < score_.melody.size(); ++i) {
      if (score_.melody[i].awaited && !skipped(score_.melody[i].scoreMs)) holds.push_back(folded(score_.melody[i].scoreMs));
    }
    // The holds' lengths come from a generator of their own, so that a
    // jump, which builds the map again, keeps them.
    std::mt19937 holdRng(shape_.seed ^ kHoldSeed);
    std::vector<double> holdMs;
    for (std::size_t h = 0; h < holds.size(); ++h) {
      holdMs.push_back(shape_.fermataMs + shape_.fermataSpreadMs * static_cast<double>(holdRng() >> 8) / (1U << 24));
    }
    const double ritMs = shape_.ritardandoBeats * score_.beatMs;
    double t = shape_.leadInMs;
    std::size_t hold = 0;
    for (std::size_t k = 0; k < perfMs_.size(); ++k) {
      const double s = static_cast<double>(k) * kStepMs;
      while (hold < holds.size() && holds[hold] <= s) {
        t += holdMs[hold];
        ++hold;
      }
      perfMs_[k] = t;
      double rate = 1.0 + shape_.rubato * std::sin(2.0 * kPi * s / period);
      if (hold < holds.size() && ritMs > 0 && holds[hold] - s < ritMs) {
        rate *= 1.0 - shape_.ritardando * (1.0 - (holds[hold] - s) / ritMs);
      }
      t += kStepMs / rate;
    }
  }
  double folded(double scoreMs) const {
    return scoreMs >= jumpToMs_ ? scoreMs - ((jumpToMs_ - jumpFromMs_) - gapAtJump_) : scoreMs;
  }

  const playback::follow::FollowScore& score_;
  PerformanceShape shape_;
  std::mt19937 rng_;
  std::vector<PerformedNote> notes_;
  std::vector<double> playedRight_;  // score times of the melody notes played right, in order
  std::vector<double> perfMs_;
  double jumpFromMs_ = 0.0, jumpToMs_ = 0.0, gapAtJump_ = 0.0;
  std::size_t firstAfterJump_ = static_cast<std::size_t>(-1);
};

}  // namespace lyravo::test
