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
// A note matched this many beats or more before the model expected it, and
// this share of the time since the note before, may be an added note of
// the pitch of the next: what sounds with it waits
// until the model before it is this share of the earliness from the note
// (the note after may show it was an added note, or the musician early).
constexpr double kDoubtfulBeats = 0.4;
constexpr double kDoubtfulShare = 0.3;
constexpr double kDoubtfulHoldShare = 0.25;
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
  // A note matched well before its time may be an added note of the same
  // pitch: what sounds with it waits for the time the model gave it before.
  if (lastMatch_ && lastMatch_->earlyByMs > 0) {
    const double noteMs = melody[lastMatch_->index].scoreMs;
    if (lastMatch_->modelBefore.positionAt(nowMs) < noteMs - kDoubtfulHoldShare * lastMatch_->earlyByMs)
      return noteMs - kBeforeAwaitedMs;
  }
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
  open_.push_back(OpenNote{model_, shownMs_, wasWaiting, heard_.size(), Reading::Extra});
  const Match m = matcher_.offer(PlayedNote{pitch, nowMs}, expected, model_.rate());
  if (!m.revised.empty()) reread(m.revised);
  open_.back().kind = m.inItsTime ? Reading::Misplayed : m.kind == MatchKind::Matched ? Reading::Matched : Reading::Extra;
  switch (m.kind) {
    case MatchKind::Extra:
      if (!m.inItsTime) {
        ++counts_.extra;
        break;
      }
      [[fallthrough]];
    case MatchKind::Matched: {
      const MelodyNote& n = score_.melody[m.index];
      const bool afterWait = wasWaiting || n.awaited;
      if (m.kind == MatchKind::Matched) {
        ++counts_.matched;
        // Early by a good share of the time since the note before, it may
        // be an added note.
        const double since = heard_.empty() ? 0.0 : n.scoreMs - heard_.back().scoreMs;
        const double early = n.scoreMs - expected;
        const bool doubtful = early >= kDoubtfulBeats * score_.beatMs && early >= kDoubtfulShare * since;
        lastMatch_ = LastMatch{m.index, doubtful ? early : 0.0, model_};
      } else {
        // A wrong pitch in the note's time marks the time as well as the note.
        ++counts_.misplayed;
        lastMatch_.reset();
      }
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
  while (open_.size() > matcher_.openCount()) open_.pop_front();
  advance(nowMs);
}

void Follower::reread(const std::vector<std::pair<PlayedNote, std::optional<std::size_t>>>& revised) {
  // The notes read again: the model goes back to where it was before the
  // first of them and hears them as now read. What the accompaniment has
  // sent stays sent, and its place does not go back.
  const std::size_t first = open_.size() - 1 - revised.size();
  model_ = open_[first].modelBefore;
  heard_.resize(open_[first].heardBefore);
  lastMatch_.reset();
  for (std::size_t k = 0; k < revised.size(); ++k) {
    OpenNote& o = open_[first + k];
    uncount(o.kind);
    o.modelBefore = model_;
    o.heardBefore = heard_.size();
    const auto& [note, index] = revised[k];
    if (!index) {
      o.kind = Reading::Extra;
      ++counts_.extra;
      continue;
    }
    const MelodyNote& n = score_.melody[*index];
    constexpr int kOctave = 12;
    if ((note.pitch - n.pitch) % kOctave == 0) {
      o.kind = Reading::Matched;
      ++counts_.matched;
    } else {
      o.kind = Reading::Misplayed;
      ++counts_.misplayed;
    }
    const bool afterWait = o.wasWaiting || n.awaited;
    model_.observe(note.ms, n.scoreMs, o.shownMs, afterWait);
    heard_.push_back(HeardNote{note.ms, n.scoreMs, afterWait});
  }
  open_.back().modelBefore = model_;
  open_.back().heardBefore = heard_.size();
}

void Follower::uncount(Reading kind) {
  std::size_t& c = kind == Reading::Matched ? counts_.matched : kind == Reading::Misplayed ? counts_.misplayed : counts_.extra;
  if (c > 0) --c;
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
