// The tempo model on its own: the place never goes back, and the tempo
// moves by a bounded share per beat.
#include <gtest/gtest.h>

#include "playback/follow/TempoModel.h"

namespace lyravo::test {
namespace {

using playback::follow::TempoModel;

constexpr double kBeatMs = 500.0;

TEST(TempoModel, APerformerBehindTheAccompanimentSlowsItDownWithoutTakingItBack) {
  TempoModel m(kBeatMs);
  m.start(0, 0);
  m.observe(0, 0, 0, true);
  // The accompaniment is at 1000 when the musician's note says 800.
  const double shown = m.positionAt(1000);
  ASSERT_DOUBLE_EQ(shown, 1000);
  m.observe(1000, 800, shown, true);
  double previous = shown;
  for (double t = 1000; t <= 3000; t += 4) {
    const double p = m.positionAt(t);
    EXPECT_GE(p, previous) << "at " << t;
    previous = p;
  }
  // Caught up: from here on the place is the musician's again.
  EXPECT_DOUBLE_EQ(m.positionAt(3000), 800 + m.rate() * 2000);
}

TEST(TempoModel, TheTempoChangesByABoundedSharePerBeat) {
  TempoModel m(kBeatMs);
  m.start(0, 0);
  m.observe(0, 0, 0, true);
  // The musician suddenly plays twice as slow: one beat every second.
  double before = m.rate();
  for (int beat = 1; beat <= 12; ++beat) {
    m.observe(1000.0 * beat, kBeatMs * beat, m.positionAt(1000.0 * beat), false);
    EXPECT_GE(m.rate(), before * (1 - TempoModel::kMostChangePerBeat) - 1e-9) << "beat " << beat;
    EXPECT_LE(m.rate(), before) << "beat " << beat;
    before = m.rate();
  }
  EXPECT_NEAR(m.rate(), 0.5, 0.05);
}

// A ritardando carries the tempo down past the last note for a beat or two
// only: long after it, the place still moves on, never back.
TEST(TempoModel, ASlowingTrendNeverTakesThePlaceBack) {
  TempoModel m(kBeatMs);
  m.start(0, 0);
  m.observe(0, 0, 0, true);
  double t = 0;
  double beat = kBeatMs;
  for (int k = 1; k <= 8; ++k) {
    beat *= 1.12;  // each beat an eighth or so longer
    t += beat;
    m.observe(t, kBeatMs * k, m.positionAt(t), false);
  }
  const double after = t;
  double previous = m.positionAt(after);
  for (double now = after; now <= after + 20000; now += 10) {
    const double p = m.positionAt(now);
    EXPECT_GE(p, previous) << "at " << now - after << " ms after the last note";
    previous = p;
  }
  EXPECT_GT(m.positionAt(after + 20000), m.positionAt(after + 10000)) << "still moving on";
}

}  // namespace
}  // namespace lyravo::test
