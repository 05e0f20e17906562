#pragma once
// The accompaniment that follows the soloist: the notes the musician plays
// go to the matcher, the matched ones to the tempo model, and the
// accompaniment's messages leave when the model's estimate of the
// musician's place reaches their score time. When the matcher reads its
// last notes again (the next note showed a repeated pitch or an added note
// read wrong), the model goes back to before them and hears them as now
// read; what was sent stays sent. What sounds with a melody note comes with
// the musician's note (or a wrong pitch in its time) when it comes where the
// model predicts it, earlier, or a little later, else at the model's time;
// a note matched early by much (maybe an added note of the next pitch)
// brings it only near the time the model gave it before. A quarter of a
// beat later the note is taken for missed and the accompaniment goes on up
// to the next melody onset (two beats at most), so that when the musician
// stops, it waits. It never goes past an awaited note (the first note, the
// note after a Long passage) before it is played.
//
// Everything is driven from outside with times in milliseconds: notePlayed
// when a note arrives, advance on every tick of the clock, finish at the end.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "playback/follow/FollowScore.h"
#include "playback/follow/NoteMatcher.h"
#include "playback/follow/TempoModel.h"

namespace lyravo::playback::follow {

// One message the accompaniment sent, with the line and score time it came from.
struct SentMessage {
  double ms = 0.0;
  std::uint8_t status = 0;
  std::uint8_t note = 0;
  std::uint8_t velocity = 0;
  long line = 0;  // 0 for a release sent at a jump or at the end
  double scoreMs = 0.0;
};

// A melody note heard where it was written: when it came, and whether the
// musician came back to the beat with it (after a wait, a fermata or a jump),
// so that the time before it says nothing of their tempo.
struct HeardNote {
  double ms = 0.0;
  double scoreMs = 0.0;
  bool afterWait = false;
};

struct FollowCounts {
  std::size_t matched = 0;
  std::size_t misplayed = 0;  // wrong pitches taken for the melody note in whose time they came
  std::size_t extra = 0;
  std::size_t relocations = 0;  // places found again after the musician went elsewhere
};

class Follower {
 public:
  using Send = std::function<void(const SentMessage&)>;

  // `score` must outlive the follower.
  Follower(const FollowScore& score, MatchOptions options, Send send = {});

  // The accompaniment is ready at `nowMs`, waiting for the first note.
  void begin(double nowMs);
  void notePlayed(int pitch, double nowMs);
  // Sends everything due by `nowMs`.
  void advance(double nowMs);
  // Releases what still sounds.
  void finish(double nowMs);

  // The accompaniment's place on the score clock.
  double shownScoreMs() const { return shownMs_; }
  bool done() const { return cursor_ >= score_.accompaniment.size(); }
  // Waiting for the musician: the place is held below the limit.
  bool waiting(double nowMs) const;
  // The musician's tempo as a share of the written one.
  double tempoRate() const { return model_.rate(); }
  const FollowCounts& counts() const { return counts_; }
  const std::vector<SentMessage>& sent() const { return sent_; }
  // The melody notes heard, in the order they came.
  const std::vector<HeardNote>& heard() const { return heard_; }
  const NoteMatcher& matcher() const { return matcher_; }

 private:
  // How far the accompaniment may go now.
  double limitScoreMs(double nowMs) const;
  // Where the musician probably is now, for the matcher.
  double expectedPlace(double nowMs) const;
  void sendDue(double nowMs);
  // Not "emit": the window includes this header after Qt, whose macro that is.
  void sendOut(const SentMessage& m);
  void releaseAll(double nowMs);
  void moveCursorTo(double scoreMs);
  // The notes before the newest read again by the matcher.
  void reread(const std::vector<std::pair<PlayedNote, std::optional<std::size_t>>>& revised);
  // How a played note was read, for the counts.
  enum class Reading { Matched, Misplayed, Extra };
  void uncount(Reading kind);

  const FollowScore& score_;
  NoteMatcher matcher_;
  TempoModel model_;
  Send send_;
  std::vector<SentMessage> sent_;
  std::vector<HeardNote> heard_;
  // The last note matched, how far (score ms) before the model's place it
  // came when that makes it doubtful (else 0), and the model as it was
  // before it.
  struct LastMatch {
    std::size_t index = 0;
    double earlyByMs = 0.0;
    TempoModel modelBefore;
  };
  std::optional<LastMatch> lastMatch_;
  // The notes the matcher may still read again, oldest first: the model
  // and the accompaniment's place before each, and how it was read.
  struct OpenNote {
    TempoModel modelBefore;
    double shownMs = 0.0;
    bool wasWaiting = false;
    std::size_t heardBefore = 0;
    Reading kind = Reading::Extra;
  };
  std::deque<OpenNote> open_;
  FollowCounts counts_;
  std::size_t cursor_ = 0;  // the next accompaniment message
  double shownMs_ = 0.0;
  bool begun_ = false;
  std::map<int, int> sounding_;  // (channel << 8 | note) -> notes held
};

// Plays a recorded performance (notes in time order) through the follower
// on a virtual clock of `tickMs` ticks: each note arrives at its own time,
// the accompaniment is sent at the ticks, and after the last note it plays
// out its lines at the tempo it last followed, for `playOutMs` at most.
void followRecording(Follower& follower, const std::vector<PlayedNote>& notes, double tickMs, double playOutMs);

}  // namespace lyravo::playback::follow
