/*
 * Builds the follower's score from a song. It walks the lines from firstLine, adding each line's
 * delay to the score clock, and sorts the events into melody notes, accompaniment MIDI messages
 * and measure starts. It then takes the beat from the melody onsets; msOfLine and measureMsAt look
 * up the result.
 */
#include "playback/follow/FollowScore.h"

#include <algorithm>

namespace lyravo::playback::follow {
namespace {

constexpr int kMidiChannels = 16;
constexpr double kBeatsPerMeasureWithoutLines = 4.0;
// No beat shorter than this is taken from the melody's onsets (a run of
// sixteenths does not make the beat).
constexpr double kShortestBeatMs = 250.0;

bool isAccompOnKind(song::EventKind k) {
  return song::isAccompOn(k) || k == song::EventKind::AccompWithMelodyOn || k == song::EventKind::AccompAsMelodyOn;
}
bool isAccompOffKind(song::EventKind k) {
  return song::isAccompOff(k) || k == song::EventKind::AccompWithMelodyOff || k == song::EventKind::AccompAsMelodyOff;
}

}  // namespace

std::uint8_t channelOfStaff(int staff) {
  // Staff 1 gives channel index 0; staff 0 or below clamps to 0, staff 17 or above to 15.
  return static_cast<std::uint8_t>(std::clamp(staff - 1, 0, kMidiChannels - 1));
}

double FollowScore::measureMsAt(double scoreMs) const {
  // Fewer than two measure starts: four beats, e.g. beatMs 500 gives 2000.
  if (measureStarts.size() < 2) return kBeatsPerMeasureWithoutLines * beatMs;
  // With starts {0, 2000, 3500} and scoreMs 2500, this points at 3500 and gives 1500. A time
  // exactly on 2000 also gives 1500, because a line belongs to the measure it opens.
  auto it = std::upper_bound(measureStarts.begin(), measureStarts.end(), scoreMs);
  // Before the first start, the first measure's length is used; past the last, the last one's.
  if (it == measureStarts.begin()) ++it;
  if (it == measureStarts.end()) --it;
  return *it - *(it - 1);
}

double FollowScore::msOfLine(long line) const {
  if (line < firstLine) return 0.0;
  const auto index = static_cast<std::size_t>(line - firstLine);
  return index < lineMs.size() ? lineMs[index] : endMs;
}

FollowScore followScoreOf(const song::Song& song, long firstLine) {
  FollowScore score;
  score.firstLine = std::max(1L, firstLine);
  double at = 0.0;
  bool awaitNext = true;  // the first note is awaited
  for (long i = score.firstLine; i <= song.eventCount; ++i) {
    // Stored before this line's delay is added, so each line's time is its start.
    score.lineMs.push_back(at);
    const song::Event& e = song.at(i);
    const song::EventKind k = e.kind.code();
    if (song::longmark::isEnd(e.longEndMark)) awaitNext = true;
    if (song::isMelodyOn(k) && e.velocity > 0) {
      score.melody.push_back(MelodyNote{i, static_cast<int>(e.note), at, awaitNext});
      awaitNext = false;
    } else if ((isAccompOnKind(k) || isAccompOffKind(k)) && e.note > 0 && e.note < 128) {
      // An accompaniment note-on with velocity 0 is sent as a note-off.
      const bool on = isAccompOnKind(k) && e.velocity > 0;
      AccompMessage m;
      m.line = i;
      m.scoreMs = at;
      m.status = static_cast<std::uint8_t>((on ? 0x90 : 0x80) | channelOfStaff(e.staff));
      m.note = static_cast<std::uint8_t>(e.note);
      m.velocity = static_cast<std::uint8_t>(on ? std::clamp(e.velocity, 1, 127) : 0);
      score.accompaniment.push_back(m);
    } else if (song::isMeasureStart(k)) {
      // Keeps measureStarts strictly rising, as upper_bound needs, and lets no measure have zero
      // length.
      if (score.measureStarts.empty() || score.measureStarts.back() < at) {
        score.measureStarts.push_back(at);
        score.measureLines.push_back(i);
      }
    }
    // Negative delays count as zero, so the clock never runs back.
    at += static_cast<double>(std::max(0L, e.delayMs));
  }
  score.endMs = at;
  // The beat: the median distance between distinct melody onsets, no
  // shorter than an eighth note at tempo 120.
  std::vector<double> gaps;
  for (std::size_t i = 1; i < score.melody.size(); ++i) {
    const double gap = score.melody[i].scoreMs - score.melody[i - 1].scoreMs;
    // Notes of a chord share an onset and give no gap.
    if (gap > 0) gaps.push_back(gap);
  }
  if (!gaps.empty()) {
    // For an even count this takes the upper middle value: {200, 400, 600, 800} gives 600. With no
    // gaps, beatMs keeps 500.
    std::nth_element(gaps.begin(), gaps.begin() + static_cast<long>(gaps.size() / 2), gaps.end());
    score.beatMs = std::max(kShortestBeatMs, gaps[gaps.size() / 2]);
  }
  return score;
}

}  // namespace lyravo::playback::follow
