// The accompaniment that follows the soloist, on generated performances of
// the demo songs: it keeps with the performer through rubato, wrong, missed
// and added notes, finds its place after a jump, waits at a Long passage,
// and sends every accompaniment note once and releases it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "control/follow/TempoTaken.h"
#include "control/song/Interpretations.h"
#include "control/song/LoadPipeline.h"
#include "playback/Scheduler.h"
#include "playback/follow/Follower.h"
#include "playback/follow/TakenTempo.h"
#include "support/FollowRig.h"
#include "support/GeneratedPerformance.h"
#include "support/RecordingView.h"
#include "support/SessionRig.h"
#include "support/TempFolder.h"

namespace lyravo::test {
namespace {

using playback::follow::FollowScore;
using playback::follow::Follower;
using playback::follow::MatchKind;
using playback::follow::MatchOptions;
using playback::follow::NoteMatcher;
using playback::follow::PlayedNote;
using playback::follow::SentMessage;

const std::vector<std::string> kDemoSongs = {"Amazing Grace.q@n", "Au clair de la lune.q@n", "Frere Jacques.q@n",
                                             "Greensleeves.q@n",  "Ode an die Freude.q@n",   "Plaisir d'amour.q@n"};

// An accompaniment onset this far from where the performer's timing puts
// it is no longer heard with the performer: the follower has lost them.
constexpr double kWithPerformerMs = 300.0;
constexpr double kPlayOutMs = 60000.0;

std::vector<PlayedNote> playedOf(const GeneratedPerformance& p) {
  std::vector<PlayedNote> out;
  for (const auto& n : p.notes()) out.push_back(PlayedNote{n.pitch, n.ms});
  return out;
}

// Every accompaniment line leaves at most once, and every note-on is
// released by the end.
void expectEachNoteOnceAndReleased(const std::vector<SentMessage>& sent, const std::string& what) {
  std::set<long> onLines;
  std::map<int, int> held;
  for (const auto& m : sent) {
    const int key = ((m.status & 0x0F) << 8) | m.note;
    if ((m.status & 0xF0) == 0x90) {
      EXPECT_TRUE(onLines.insert(m.line).second) << what << ": line " << m.line << " sent twice";
      EXPECT_EQ(held[key], 0) << what << ": note " << int{m.note} << " struck while it sounds";
      held[key] = 1;
    } else {
      EXPECT_EQ(held[key], 1) << what << ": note " << int{m.note} << " released while silent";
      held[key] = 0;
    }
  }
  for (const auto& [key, n] : held) EXPECT_EQ(n, 0) << what << ": note " << (key & 0xFF) << " left hanging";
}

// The note-ons farther than kWithPerformerMs from their ideal onsets.
std::size_t notesAway(const std::vector<SentMessage>& sent, const GeneratedPerformance& p, double& worst) {
  std::size_t away = 0;
  worst = 0;
  for (const auto& m : sent) {
    if ((m.status & 0xF0) != 0x90 || p.skipped(m.scoreMs)) continue;
    const double off = std::abs(m.ms - p.idealMsOf(m.scoreMs));
    worst = std::max(worst, off);
    if (off > kWithPerformerMs) {
      ++away;
      ADD_FAILURE() << "score " << m.scoreMs << " ms sent at " << m.ms << " ms, ideal " << p.idealMsOf(m.scoreMs);
    }
  }
  return away;
}

// Through rubato and timing noise the accompaniment stays on the
// performer's beat on every demo song.
TEST(Follower, StaysOnTheSoloistsBeatThroughRubatoOnEveryDemoSong) {
  for (const auto& name : kDemoSongs) {
    for (std::uint32_t seed : {11U, 29U, 47U}) {
      FollowRig rig;
      const FollowScore score = rig.load(name);
      ASSERT_GT(score.melody.size(), 10U) << name;
      PerformanceShape shape(seed);
      const GeneratedPerformance p(score, shape.withoutMistakes());
      Follower f(score, MatchOptions{});
      playback::follow::followRecording(f, playedOf(p), playback::Scheduler::kPeriodMs, kPlayOutMs);
      const std::string what = name + " seed " + std::to_string(seed);
      EXPECT_EQ(f.counts().relocations, 0U) << what;
      double worst = 0;
      EXPECT_EQ(notesAway(f.sent(), p, worst), 0U) << what << ", worst " << worst << " ms";
      const auto ons = std::count_if(score.accompaniment.begin(), score.accompaniment.end(),
                                     [](const auto& a) { return a.isNoteOn(); });
      const auto sentOns = std::count_if(f.sent().begin(), f.sent().end(),
                                         [](const SentMessage& m) { return (m.status & 0xF0) == 0x90; });
      EXPECT_EQ(sentOns, ons) << what;
      expectEachNoteOnceAndReleased(f.sent(), what);
    }
  }
}

// With wrong, missed and added notes the accompaniment still plays every
// note once and leaves none hanging, and plays to the end of the song.
TEST(Follower, SendsEveryNoteOnceThroughWrongMissedAndAddedNotes) {
  for (const auto& name : kDemoSongs) {
    for (std::uint32_t seed : {11U, 29U, 47U}) {
      FollowRig rig;
      const FollowScore score = rig.load(name);
      const GeneratedPerformance p(score, PerformanceShape(seed));
      Follower f(score, MatchOptions{});
      playback::follow::followRecording(f, playedOf(p), playback::Scheduler::kPeriodMs, kPlayOutMs);
      const std::string what = name + " seed " + std::to_string(seed);
      expectEachNoteOnceAndReleased(f.sent(), what);
    }
  }
}

// The evaluation set: every demo song played by eight performers with
// wrong, missed and added notes. The follower never looks for its place
// (the performer never left it), and every melody note it hears is read as
// the note the performer meant: in "Au clair de la lune" the repeated
// pitches and a missed one among them do not shift the reading by a note.
TEST(Follower, KeepsItsPlaceThroughEveryGeneratedPerformanceWithMistakes) {
  for (const auto& name : kDemoSongs) {
    FollowRig rig;
    const FollowScore score = rig.load(name);
    for (std::uint32_t seed = 1; seed <= 8; ++seed) {
      const GeneratedPerformance p(score, PerformanceShape(seed));
      Follower f(score, MatchOptions{});
      playback::follow::followRecording(f, playedOf(p), playback::Scheduler::kPeriodMs, kPlayOutMs);
      const std::string what = name + " seed " + std::to_string(seed);
      EXPECT_EQ(f.counts().relocations, 0U) << what;
      for (const auto& h : f.heard()) {
        EXPECT_LT(std::abs(h.ms - p.idealMsOf(h.scoreMs)), kWithPerformerMs)
            << what << ": the note played at " << h.ms << " ms read as score " << h.scoreMs << " ms";
      }
    }
  }
}

// Six notes a beat apart, C to A, each with its bass an octave below
// sounding with it (a line of its own, released before the next).
FollowScore sixNotesEachWithItsBass() {
  FollowScore score;
  score.beatMs = 500;
  const int part[] = {60, 62, 64, 65, 67, 69};
  for (std::size_t i = 0; i < 6; ++i) {
    const double at = 500.0 * static_cast<double>(i);
    score.melody.push_back({static_cast<long>(2 * i + 1), part[i], at, i == 0});
    score.accompaniment.push_back({static_cast<long>(2 * i + 2), at, 0x90, static_cast<std::uint8_t>(part[i] - 12), 64});
    score.accompaniment.push_back({static_cast<long>(2 * i + 2), at + 400, 0x80, static_cast<std::uint8_t>(part[i] - 12), 0});
  }
  score.endMs = 3000;
  return score;
}

// A wrong pitch a semitone off, in the time of the note it stands for:
// the chord under that note comes with it, as with the right note, and the
// part goes on from the note after.
TEST(Follower, AWrongNoteInItsTimeBringsTheChordWithIt) {
  const FollowScore score = sixNotesEachWithItsBass();
  // Steady, then the fourth note (65) played as 66, a little late.
  const std::vector<PlayedNote> played = {{60, 1000}, {62, 1500}, {64, 2000}, {66, 2540}, {67, 3000}, {69, 3500}};
  Follower f(score, MatchOptions{});
  playback::follow::followRecording(f, played, playback::Scheduler::kPeriodMs, kPlayOutMs);
  const auto chord = std::find_if(f.sent().begin(), f.sent().end(),
                                  [](const SentMessage& m) { return (m.status & 0xF0) == 0x90 && m.scoreMs == 1500; });
  ASSERT_NE(chord, f.sent().end());
  EXPECT_DOUBLE_EQ(chord->ms, 2540) << "the chord under the wrong note comes with it";
  EXPECT_EQ(f.counts().misplayed, 1U);
  EXPECT_EQ(f.counts().relocations, 0U);
  EXPECT_EQ(f.matcher().expected(), score.melody.size());
  expectEachNoteOnceAndReleased(f.sent(), "wrong note");
}

TEST(Follower, FindsItsPlaceAfterTheSoloistJumpsTwoMeasuresAhead) {
  for (const auto& name : kDemoSongs) {
    FollowRig rig;
    const FollowScore score = rig.load(name);
    PerformanceShape shape(5);
    shape.withoutMistakes();
    shape.jumpAfter = score.melody.size() / 3;
    const GeneratedPerformance p(score, shape);
    ASSERT_LT(p.firstAfterJump(), score.melody.size()) << name;
    Follower f(score, MatchOptions{});
    playback::follow::followRecording(f, playedOf(p), playback::Scheduler::kPeriodMs, kPlayOutMs);
    EXPECT_EQ(f.counts().relocations, 1U) << name;
    // Within two measures of the jump the accompaniment is with the performer again.
    const double jumpedTo = score.melody[p.firstAfterJump()].scoreMs;
    const double settled = jumpedTo + 2 * score.measureMsAt(jumpedTo);
    std::size_t away = 0, after = 0;
    for (const auto& m : f.sent()) {
      if ((m.status & 0xF0) != 0x90 || m.scoreMs < settled) continue;
      ++after;
      if (std::abs(m.ms - p.idealMsOf(m.scoreMs)) > kWithPerformerMs) {
        ++away;
        ADD_FAILURE() << name << ": score " << m.scoreMs << " ms sent at " << m.ms << " ms, ideal "
                      << p.idealMsOf(m.scoreMs) << " (jumped to " << jumpedTo << ")";
      }
    }
    EXPECT_GT(after, 0U) << name;
    EXPECT_EQ(away, 0U) << name;
    expectEachNoteOnceAndReleased(f.sent(), name);
  }
}

// A Long passage over a melody note in the middle of the song; the line of
// the note after it.
long putLongPassageInTheMiddle(song::Song& s) {
  std::vector<long> melodyLines;
  for (long i = 1; i <= s.eventCount; ++i) {
    if (song::isMelodyOn(s.at(i).kind.code()) && s.at(i).velocity > 0) melodyLines.push_back(i);
  }
  const std::size_t k = melodyLines.size() / 2;
  s.at(melodyLines[k]).longStartMark = song::longmark::kSongBipedalStart;
  s.at(melodyLines[k + 1]).longEndMark = song::longmark::kSongBipedalEnd;
  return melodyLines[k + 1];
}

TEST(Follower, WaitsAtALongPassageUntilTheSoloistsNextNote) {
  FollowRig rig;
  long endLine = 0;
  const FollowScore score = rig.load("Amazing Grace.q@n", [&](song::Song& s) { endLine = putLongPassageInTheMiddle(s); });
  const auto awaited = std::find_if(score.melody.begin() + 1, score.melody.end(),
                                    [](const auto& n) { return n.awaited; });
  ASSERT_NE(awaited, score.melody.end());
  ASSERT_EQ(awaited->line, endLine);
  for (double holdMs : {1000.0, 3000.0}) {
    PerformanceShape shape(3);
    shape.withoutMistakes().fermataMs = holdMs;
    shape.fermataSpreadMs = 0.0;
    const GeneratedPerformance p(score, shape);
    // The performer's note after the fermata.
    const double resumeMs = p.idealMsOf(awaited->scoreMs);
    const auto played = std::min_element(p.notes().begin(), p.notes().end(), [&](const auto& a, const auto& b) {
      return std::abs(a.ms - resumeMs) < std::abs(b.ms - resumeMs);
    });
    ASSERT_EQ(played->pitch, awaited->pitch);
    Follower f(score, MatchOptions{});
    playback::follow::followRecording(f, playedOf(p), playback::Scheduler::kPeriodMs, kPlayOutMs);
    std::size_t atResume = 0;
    for (const auto& m : f.sent()) {
      if (m.scoreMs < awaited->scoreMs || m.line == 0) continue;
      EXPECT_GE(m.ms, played->ms) << "line " << m.line << " left before the soloist went on (hold " << holdMs << ")";
      if (m.scoreMs == awaited->scoreMs && (m.status & 0xF0) == 0x90) {
        ++atResume;
        EXPECT_EQ(m.ms, played->ms) << "the chord under the next note comes with it";
      }
    }
    EXPECT_EQ(f.counts().relocations, 0U);
    expectEachNoteOnceAndReleased(f.sent(), "hold " + std::to_string(holdMs));
    EXPECT_GT(atResume, 0U) << "a chord sounds with the note after the fermata";
  }
}

// The tempo a performer took, with a ritardando into the fermata of a Long
// passage, kept as local tempos: the measures of the ritardando slow down,
// the others keep the written tempo, the song then lasts as the performer
// played it (fermata aside), and the tempos are saved with the
// interpretation and read back.
TEST(TakenTempo, ARitardandoGivesLocalTemposThatSlowThereSavedAndReadBack) {
  const std::string name = "Amazing Grace.q@n";
  FollowRig rig;
  const FollowScore score = rig.load(name, putLongPassageInTheMiddle);
  const auto awaited = std::find_if(score.melody.begin() + 1, score.melody.end(), [](const auto& n) { return n.awaited; });
  ASSERT_NE(awaited, score.melody.end());
  PerformanceShape shape(7);
  shape.withoutMistakes();
  shape.rubato = 0.0;
  shape.ritardandoBeats = 8.0;
  shape.ritardando = 0.5;
  shape.fermataSpreadMs = 0.0;
  const GeneratedPerformance p(score, shape);
  Follower f(score, MatchOptions{});
  playback::follow::followRecording(f, playedOf(p), playback::Scheduler::kPeriodMs, kPlayOutMs);
  ASSERT_TRUE(control::follow::keepTakenTempos(rig.session, playback::follow::takenTempos(score, f.heard())));

  const auto& song = rig.session.song;
  const double ritFrom = awaited->scoreMs - shape.ritardandoBeats * score.beatMs;
  std::size_t slowed = 0, steady = 0;
  long slowest = 115;  // below the steady measures' least
  for (std::size_t k = 0; k < score.measureLines.size(); ++k) {
    const double from = score.measureStarts[k];
    const double to = k + 1 < score.measureStarts.size() ? score.measureStarts[k + 1] : score.endMs;
    const long tempo = song.at(score.measureLines[k]).localTempo;
    const std::string what = "measure at " + std::to_string(from) + " ms";
    if (to <= ritFrom && from > score.melody.front().scoreMs) {
      ++steady;
      EXPECT_NEAR(tempo, 120, 12) << what;
    } else if (from >= ritFrom && to <= awaited->scoreMs) {
      ++slowed;
      EXPECT_LT(tempo, slowest) << what << " is inside the ritardando: slower than the measure before";
      slowest = tempo;
    }
  }
  EXPECT_GT(slowed, 0U);
  EXPECT_LT(slowest, 96) << "the ritardando's last measure";
  EXPECT_GT(steady, 0U);
  // The song now lasts, from its first note to the one before the fermata,
  // as long as the performer took.
  const FollowScore kept = playback::follow::followScoreOf(song);
  const std::size_t beforeFermata = static_cast<std::size_t>(awaited - score.melody.begin()) - 1;
  const double played = p.idealMsOf(score.melody[beforeFermata].scoreMs) - p.idealMsOf(score.melody.front().scoreMs);
  const double nowWritten = kept.melody[beforeFermata].scoreMs - kept.melody.front().scoreMs;
  EXPECT_NEAR(nowWritten, played, 0.03 * played);

  TempFolder folder;
  ASSERT_TRUE(song::writeInterpretationFile(folder.file("a.qun"), song::captureInterpretation(rig.session)));
  FollowRig other;
  other.load(name, putLongPassageInTheMiddle);
  const auto read = song::readInterpretationFile(folder.file("a.qun"));
  ASSERT_TRUE(read.ok()) << read.reason;
  song::applyInterpretationFile(other.session, read);
  ASSERT_EQ(other.session.song.eventCount, song.eventCount);
  for (long i = 1; i <= song.eventCount; ++i) {
    EXPECT_EQ(other.session.song.at(i).localTempo, song.at(i).localTempo) << "line " << i;
  }
}

// A slip towards the next note, half a beat early, then that note in its
// time: the slip is matched first, and taken back when the note comes, so
// the accompaniment keeps the musician's beat instead of rushing on.
TEST(Follower, ANoteSlippedInEarlyDoesNotRushTheAccompaniment) {
  const FollowScore score = sixNotesEachWithItsBass();
  const std::vector<PlayedNote> played = {{60, 1000}, {62, 1500}, {64, 2000}, {65, 2250},
                                          {65, 2500}, {67, 3000}, {69, 3500}};
  Follower f(score, MatchOptions{});
  playback::follow::followRecording(f, played, playback::Scheduler::kPeriodMs, kPlayOutMs);
  for (const auto& m : f.sent()) {
    if ((m.status & 0xF0) != 0x90 || m.scoreMs < 2000) continue;
    EXPECT_NEAR(m.ms, 1000 + m.scoreMs, 20) << "the chord of score " << m.scoreMs << " ms";
  }
  EXPECT_EQ(f.counts().relocations, 0U);
  expectEachNoteOnceAndReleased(f.sent(), "slip");
}

// The matcher on its own: a part of five notes a beat apart.
struct MatchCase {
  const char* what;
  std::vector<int> played;  // one a beat, from the first note's time
  bool octaveSlips;
  std::vector<MatchKind> expected;
  std::size_t expectedNext;
};

TEST(NoteMatcher, ToleratesWrongMissedRepeatedAndOctaveNotes) {
  FollowScore score;
  score.beatMs = 500;
  const int part[] = {60, 62, 64, 65, 67};
  for (std::size_t i = 0; i < 5; ++i) score.melody.push_back({static_cast<long>(i + 1), part[i], 500.0 * i, i == 0});
  const std::vector<MatchCase> cases = {
      {"as written", {60, 62, 64, 65, 67}, false, {MatchKind::Matched, MatchKind::Matched, MatchKind::Matched, MatchKind::Matched, MatchKind::Matched}, 5},
      {"a wrong note", {60, 61, 64, 65}, false, {MatchKind::Matched, MatchKind::Extra, MatchKind::Matched, MatchKind::Matched}, 4},
      {"a missed note", {60, 64, 65}, false, {MatchKind::Matched, MatchKind::Matched, MatchKind::Matched}, 4},
      {"a repeated note", {60, 60, 62}, false, {MatchKind::Matched, MatchKind::Extra, MatchKind::Matched}, 2},
      {"an octave slip refused", {60, 74}, false, {MatchKind::Matched, MatchKind::Extra}, 1},
      {"an octave slip allowed", {60, 74}, true, {MatchKind::Matched, MatchKind::Matched}, 2},
  };
  for (const auto& c : cases) {
    NoteMatcher m(score, MatchOptions{c.octaveSlips});
    std::vector<MatchKind> got;
    // Each note is played where the written tempo puts the note it means.
    double at = 0;
    for (int pitch : c.played) {
      got.push_back(m.offer(PlayedNote{pitch, at}, m.started() ? score.melody[std::min<std::size_t>(m.expected(), 4)].scoreMs : 0).kind);
      at += 500;
    }
    EXPECT_EQ(got, c.expected) << c.what;
    EXPECT_EQ(m.expected(), c.expectedNext) << c.what;
  }
}

}  // namespace
}  // namespace lyravo::test
