// The microphone's note detector on sound from the built-in synthesizer: a
// short phrase sung by a choir and bowed on a violin gives its notes with
// their pitches and onsets, a repeated note twice, silence nothing; and the
// follower fed from a rendered performance stays with the performer and
// waits at a Long passage until the performer's next note is heard.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "platform/audio/WaveSamples.h"
#include "platform/midi/fluidsynth/SoundFont.h"
#include "playback/Scheduler.h"
#include "playback/listen/HeardRecording.h"
#include "support/FollowRig.h"
#include "support/HeardComparison.h"
#include "support/RenderedPerformance.h"
#include "support/TempFolder.h"

namespace lyravo::test {
namespace {

using playback::listen::DetectedNote;

std::vector<DetectedNote> heardFrom(const std::vector<PerformedNote>& notes, int program, double breathMs,
                                    playback::listen::PartRange range) {
  TempFolder folder;
  const std::string wav = folder.file("phrase.wav");
  std::string error;
  audio::MonoSamples sound;
  EXPECT_TRUE(renderNotes(notes, program, wav, error, breathMs)) << error;
  EXPECT_TRUE(audio::readWaveMono(wav, sound, error)) << error;
  return playback::listen::detectNotes(sound, range);
}

std::string listed(const std::vector<DetectedNote>& notes) {
  std::string s;
  for (const auto& n : notes) s += std::to_string(n.pitch) + "@" + std::to_string(std::lround(n.onsetMs)) + " ";
  return s;
}

// The phrase's notes each heard with their pitch near their onset; a
// repeated note heard twice. (A sampled choir, whose notes swell slowly
// over the long release of the one before, is not heard this well: see
// bench_follow_audio.)
TEST(NoteDetector, ABowedPhraseGivesItsNotesAtTheirOnsetsTheRepeatedNoteTwice) {
  if (midi::findSoundFont().empty()) GTEST_SKIP() << "no soundfont in /usr/share/sounds/sf2";
  // A leap, steps and a repeated note, each note released a breath before
  // the next.
  const std::vector<PerformedNote> phrase = {{62, 300, true}, {67, 900, true}, {71, 1500, true},
                                             {71, 2100, true}, {66, 2700, true}, {67, 3300, true}};
  constexpr double kBreathMs = 100.0;
  constexpr double kOnsetToleranceMs = 90.0;
  const auto heard = heardFrom(phrase, kViolin, kBreathMs, {62, 74});
  for (std::size_t i = 0; i < phrase.size(); ++i) {
    const auto found = std::find_if(heard.begin(), heard.end(), [&](const DetectedNote& n) {
      return n.pitch == phrase[i].pitch && std::abs(n.onsetMs - phrase[i].ms) <= kOnsetToleranceMs;
    });
    EXPECT_NE(found, heard.end()) << "note " << i << " (" << phrase[i].pitch << ") not heard: " << listed(heard);
  }
  for (const auto& n : heard) {
    EXPECT_NEAR(n.heardMs - n.onsetMs, 1000.0 * playback::listen::kDetectionLatencyFrames / 44100, 1e-6)
        << "every note is known the same time after its onset";
  }
}

// Phrases sung by a choir and bowed on a violin legato, each note released
// a millisecond before the next: the next note grows out of the release of
// the one before, with no dip in the level to show where it began, and the
// pitch heard stays the old note's, or both notes' common period, for a
// tenth of a second. Each note is still heard with its pitch, near its
// onset. (A choir's note swells for a tenth of a second, hence its wider
// bound; a choir's leap of a fifth is still heard an octave low: see
// bench_follow_audio.)
struct LegatoPhrase {
  const char* name;
  int program;
  std::vector<PerformedNote> notes;
  playback::listen::PartRange range;
  double onsetWithinMs;  // |heard onset - played onset|
};

class NoteDetectorLegato : public ::testing::TestWithParam<LegatoPhrase> {};

TEST_P(NoteDetectorLegato, EachNoteIsHeardNearItsOnset) {
  if (midi::findSoundFont().empty()) GTEST_SKIP() << "no soundfont in /usr/share/sounds/sf2";
  const LegatoPhrase& phrase = GetParam();
  constexpr double kLegatoBreathMs = 1.0;
  const auto heard = heardFrom(phrase.notes, phrase.program, kLegatoBreathMs, phrase.range);
  const HeardComparison c = compareHeard(phrase.notes, heard);
  for (std::size_t i : c.missed) {
    ADD_FAILURE() << "note " << i << " (" << phrase.notes[i].pitch << " at " << phrase.notes[i].ms
                  << ") not heard: " << listed(heard);
  }
  for (double error : c.onsetErrors) EXPECT_LE(std::abs(error), phrase.onsetWithinMs) << listed(heard);
}

// Steps and leaps up and down, notes of half a second.
std::vector<PerformedNote> legatoLine(std::vector<int> pitches) {
  std::vector<PerformedNote> notes;
  double at = 300.0;
  for (int p : pitches) {
    notes.push_back({p, at, true});
    at += 500.0;
  }
  return notes;
}

INSTANTIATE_TEST_SUITE_P(
    Phrases, NoteDetectorLegato,
    ::testing::Values(LegatoPhrase{"ChoirSteps", kChoirAahs, legatoLine({67, 69, 71, 72, 71, 69, 67}), {64, 74}, 110.0},
                      LegatoPhrase{"ViolinSteps", kViolin, legatoLine({67, 69, 71, 72, 71, 69, 67}), {64, 74}, 45.0},
                      LegatoPhrase{"ViolinLeaps", kViolin, legatoLine({62, 67, 64, 71, 69, 74, 67}), {60, 76}, 45.0}),
    [](const ::testing::TestParamInfo<LegatoPhrase>& info) { return std::string(info.param.name); });

// Noise that comes and goes (a breath, a rustle, traffic) raises every
// note's partials alike: no note.
TEST(NoteDetector, NoiseThatComesAndGoesGivesNoNote) {
  constexpr int kRate = 44100;
  constexpr std::size_t kBurstFrames = kRate * 3 / 10;
  audio::MonoSamples noise{kRate, std::vector<float>(kRate * 3, 0.0F)};
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> hiss(-0.1F, 0.1F);  // about -25 dB
  for (std::size_t i = 0; i < noise.frames.size(); ++i) {
    if ((i / kBurstFrames) % 2 == 1) noise.frames[i] = hiss(rng);
  }
  const auto heard = playback::listen::detectNotes(noise, {60, 76});
  EXPECT_TRUE(heard.empty()) << listed(heard);
}

TEST(NoteDetector, SilenceAndFaintNoiseGiveNoNote) {
  audio::MonoSamples quiet{44100, std::vector<float>(44100 * 2, 0.0F)};
  EXPECT_TRUE(playback::listen::detectNotes(quiet, {}).empty());
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> hiss(-0.002F, 0.002F);  // about -57 dB
  for (float& f : quiet.frames) f = hiss(rng);
  EXPECT_TRUE(playback::listen::detectNotes(quiet, {}).empty()) << listed(playback::listen::detectNotes(quiet, {}));
}

// The demo song's part with a Long passage in the middle, performed on a
// violin with a tempo curve and a held fermata: the follower keeps its
// place, and nothing at or after the awaited note leaves before that note
// was heard.
TEST(NoteDetector, TheFollowerFedFromAViolinStaysWithThePerformerAndWaitsAtTheLongPassage) {
  if (midi::findSoundFont().empty()) GTEST_SKIP() << "no soundfont in /usr/share/sounds/sf2";
  FollowRig rig;
  auto score = rig.load("Greensleeves.q@n");
  ASSERT_FALSE(score.melody.empty());
  const std::size_t k = score.melody.size() / 2;
  song::Song& song = rig.session.song;
  song.at(score.melody[k].line).longStartMark = song::longmark::kSongBipedalStart;
  song.at(score.melody[k + 1].line).longEndMark = song::longmark::kSongBipedalEnd;
  score = playback::follow::followScoreOf(song);
  ASSERT_TRUE(score.melody[k + 1].awaited);

  PerformanceShape shape(4);
  shape.withoutMistakes();
  const GeneratedPerformance p(score, shape);
  const auto heard = heardFrom(p.notes(), kViolin, 1.0, playback::listen::partRangeOf(score));
  const double awaitedIdeal = p.idealMsOf(score.melody[k + 1].scoreMs);
  const auto resume = std::find_if(heard.begin(), heard.end(), [&](const DetectedNote& n) {
    return n.pitch == score.melody[k + 1].pitch && std::abs(n.onsetMs - awaitedIdeal) < 200.0;
  });
  ASSERT_NE(resume, heard.end()) << "the note after the fermata was not heard: " << listed(heard);

  double clockMs = 0.0;
  std::vector<playback::follow::SentMessage> sent;
  playback::follow::Follower f(score, playback::follow::MatchOptions{}, [&](const auto& m) {
    sent.push_back(m);
    sent.back().ms = clockMs;
  });
  playback::listen::followHeard(f, heard, playback::Scheduler::kPeriodMs, 60000.0, clockMs);
  EXPECT_TRUE(f.done());
  EXPECT_EQ(f.counts().relocations, 0U) << "the follower lost its place";
  std::size_t afterFermata = 0;
  for (const auto& m : sent) {
    if (m.line == 0 || m.scoreMs < score.melody[k + 1].scoreMs) continue;
    ++afterFermata;
    EXPECT_GE(m.ms, resume->heardMs) << "line " << m.line << " left before the note after the fermata was heard";
  }
  EXPECT_GT(afterFermata, 0U);
}

}  // namespace
}  // namespace lyravo::test
