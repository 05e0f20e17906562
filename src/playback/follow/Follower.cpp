#include "playback/follow/Follower.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace lyravo::playback::follow {
namespace {

// How far past a missed melody note the accompaniment may go when the next
// onset is further: this many beats.
constexpr double kMostPastMissedBeats = 2.0;
// A note waited for holds the accompaniment just before its own time.
constexpr double kBeforeAwaitedMs = 0.001;
// How long, in beats past where the model expects it, the accompaniment
// waits for a note before it takes it for missed and goes on past it.
constexpr double kPatienceBeats = 0.25;
// How long past where the model predicts it the accompaniment waits to hear
// a melody note before what sounds with it comes without it.
constexpr double kGraceMs = 60.0;
// A note matched this many beats or more before the model expected it may
// have been an added note: the same pitch nearer its time takes its place.
constexpr double kEarlyMatchBeats = 0.25;
// Held back by more than this many beats, the accompaniment is waiting for
// the musician: the note that ends the wait sets the place, not the tempo.
constexpr double kWaitingBeats = 1.0;
// The musician is not guessed further than this many beats past the next
// note not yet played.
constexpr double kFarthestGuessBeats = 4.0;

int keyOf(std::uint8_t status, std::uint8_t note) { return ((status & 0x0F) << 8) | note; }

}  // namespace

Follower::Follower(const FollowScore& score, MatchOptions options, Send send)
    : score_(score), matcher_(score, options), model_(score.beatMs), send_(std::move(send)) {}

void Follower::begin(double nowMs) {
  begun_ = true;
  // Just before the score's start, so that nothing leaves before the first note.
  shownMs_ = -1.0;
  cursor_ = 0;
  model_.start(nowMs, 0.0);
}

double Follower::limitScoreMs(double nowMs) const {
  const auto& melody = score_.melody;
  const std::size_t next = matcher_.expected();
  if (next >= melody.size()) return std::numeric_limits<double>::infinity();
  const MelodyNote& n = melody[next];
  const double beforeNote = n.scoreMs - kBeforeAwaitedMs;
  if (n.awaited || !matcher_.started()) return beforeNote;
  // What sounds with the note comes with it when it comes where the model
  // predicts it, or a little later; later still, it comes without it, at
  // the model's time. What comes after waits for the note a little longer;
  // after that the note is taken for missed.
  const double place = model_.positionAt(nowMs);
  if (place < n.scoreMs + kGraceMs * model_.rate()) return beforeNote;
  if (place < n.scoreMs + kPatienceBeats * score_.beatMs) return n.scoreMs;
  // Past it: the note was missed (or played wrong), and the accompaniment
  // goes on with the model up to the next melody onset, where it waits, so
  // that when the musician stops, it stops too.
  double following = n.scoreMs + kMostPastMissedBeats * score_.beatMs;
  for (std::size_t i = next + 1; i < melody.size(); ++i) {
    if (melody[i].scoreMs > n.scoreMs) {
      following = std::min(following, melody[i].scoreMs - kBeforeAwaitedMs);
      break;
    }
  }
  return following;
}

double Follower::expectedPlace(double nowMs) const {
  // The model runs on at the tempo it followed; it does not guess past an
  // awaited note (the musician may hold a fermata as long as they like),
  // nor far past the next note not yet played.
  double place = model_.steadyPositionAt(nowMs);
  const auto& melody = score_.melody;
  const std::size_t next = matcher_.expected();
  if (next < melody.size()) {
    const double farthest = melody[next].awaited ? melody[next].scoreMs
                                                 : melody[next].scoreMs + kFarthestGuessBeats * score_.beatMs;
    place = std::min(place, farthest);
  }
  return place;
}

bool Follower::waiting(double nowMs) const {
  return model_.positionAt(nowMs) > limitScoreMs(nowMs) + kWaitingBeats * score_.beatMs;
}

void Follower::notePlayed(int pitch, double nowMs) {
  if (!begun_) begin(nowMs);
  advance(nowMs);  // what was due before the note leaves first
  const bool wasWaiting = waiting(nowMs);
  const double expected = expectedPlace(nowMs);
  const Match m = matcher_.offer(PlayedNote{pitch, nowMs}, expected);
  switch (m.kind) {
    case MatchKind::Extra:
      if (takeForTheEarlyMatch(pitch, nowMs, expected)) break;
      ++counts_.extra;
      return;
    case MatchKind::Matched: {
      ++counts_.matched;
      const MelodyNote& n = score_.melody[m.index];
      const bool afterWait = wasWaiting || n.awaited;
      lastMatch_ = LastMatch{m.index, n.scoreMs - expected, afterWait, model_};
      model_.observe(nowMs, n.scoreMs, shownMs_, afterWait);
      heard_.push_back(HeardNote{nowMs, n.scoreMs, afterWait});
      break;
    }
    case MatchKind::Relocated: {
      ++counts_.relocations;
      lastMatch_.reset();
      const MelodyNote& n = score_.melody[m.index];
      releaseAll(nowMs);
      // The notes the place was found from give the tempo at once.
      const auto& first = m.evidence.front();
      model_.relocate(first.first.ms, score_.melody[first.second].scoreMs);
      heard_.push_back(HeardNote{first.first.ms, score_.melody[first.second].scoreMs, true});
      for (std::size_t k = 1; k < m.evidence.size(); ++k) {
        const double s = score_.melody[m.evidence[k].second].scoreMs;
        model_.observe(m.evidence[k].first.ms, s, s, false);
        heard_.push_back(HeardNote{m.evidence[k].first.ms, s, false});
      }
      // What lies between the old place and the new one is not played: the
      // accompaniment comes in where the musician is.
      moveCursorTo(n.scoreMs);
      shownMs_ = n.scoreMs;
      break;
    }
  }
  advance(nowMs);
}

bool Follower::takeForTheEarlyMatch(int pitch, double nowMs, double expected) {
  // A note matched well before the model expected it, then the same pitch
  // again nearer its time: the first was an added note (a slip towards the
  // next note), this one is the note. The model forgets the first.
  if (!lastMatch_ || lastMatch_->earlyByMs < kEarlyMatchBeats * score_.beatMs) return false;
  const MelodyNote& n = score_.melody[lastMatch_->index];
  if (n.pitch != pitch || std::abs(n.scoreMs - expected) >= lastMatch_->earlyByMs) return false;
  model_ = lastMatch_->modelBefore;
  model_.observe(nowMs, n.scoreMs, shownMs_, lastMatch_->afterWait);
  if (!heard_.empty() && heard_.back().scoreMs == n.scoreMs) heard_.back().ms = nowMs;
  lastMatch_.reset();
  return true;
}

void Follower::advance(double nowMs) {
  if (!begun_) return;
  const double estimate = std::min(model_.positionAt(nowMs), limitScoreMs(nowMs));
  shownMs_ = std::max(shownMs_, estimate);
  sendDue(nowMs);
}

void Follower::sendDue(double nowMs) {
  const auto& acc = score_.accompaniment;
  while (cursor_ < acc.size() && acc[cursor_].scoreMs <= shownMs_) {
    const AccompMessage& a = acc[cursor_++];
    const int key = keyOf(a.status, a.note);
    if (a.isNoteOn()) {
      // A note struck again while it still sounds is released first, so
      // that every note-on has its own note-off.
      if (sounding_[key] > 0) {
        sendOut(SentMessage{nowMs, static_cast<std::uint8_t>(0x80 | (a.status & 0x0F)), a.note, 0, a.line, a.scoreMs});
        sounding_[key] = 0;
      }
      sendOut(SentMessage{nowMs, a.status, a.note, a.velocity, a.line, a.scoreMs});
      sounding_[key] = 1;
    } else if (sounding_[key] > 0) {
      sendOut(SentMessage{nowMs, a.status, a.note, a.velocity, a.line, a.scoreMs});
      sounding_[key] = 0;
    }
  }
}

void Follower::sendOut(const SentMessage& m) {
  sent_.push_back(m);
  if (send_) send_(m);
}

void Follower::releaseAll(double nowMs) {
  for (auto& [key, count] : sounding_) {
    if (count == 0) continue;
    sendOut(SentMessage{nowMs, static_cast<std::uint8_t>(0x80 | (key >> 8)), static_cast<std::uint8_t>(key & 0xFF), 0, 0,
                     shownMs_});
    count = 0;
  }
}

void Follower::moveCursorTo(double scoreMs) {
  const auto& acc = score_.accompaniment;
  cursor_ = static_cast<std::size_t>(
      std::lower_bound(acc.begin(), acc.end(), scoreMs,
                       [](const AccompMessage& a, double s) { return a.scoreMs < s; }) -
      acc.begin());
}

void Follower::finish(double nowMs) { releaseAll(nowMs); }

void followRecording(Follower& follower, const std::vector<PlayedNote>& notes, double tickMs, double playOutMs) {
  follower.begin(0.0);
  const double lastNoteMs = notes.empty() ? 0.0 : notes.back().ms;
  std::size_t next = 0;
  for (double now = 0.0;; now += tickMs) {
    while (next < notes.size() && notes[next].ms <= now) {
      follower.notePlayed(notes[next].pitch, notes[next].ms);
      ++next;
    }
    follower.advance(now);
    if (next >= notes.size() && (follower.done() || now > lastNoteMs + playOutMs)) {
      follower.finish(now);
      return;
    }
  }
}

}  // namespace lyravo::playback::follow
