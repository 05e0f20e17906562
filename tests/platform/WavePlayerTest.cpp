/*
 * Runs one behaviour contract against both WavePlayer implementations, the null player and the Qt
 * Multimedia one. The contract is driven through string commands matched without regard to case,
 * such as open and OPEN, or close and Close. Positions are in milliseconds, and the mode is read
 * back after each command. A separate test plays a generated tone through Qt for real, and skips
 * when the media framework reports an error.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <filesystem>
#include <functional>
#include <memory>

#include "PlatformTestSupport.h"
#include "platform/audio/NullWavePlayer.h"
#include "platform/audio/qt/QtWavePlayer.h"
#include "support/TempFolder.h"

using namespace lyravo::audio;
using lyravo::test::TempFolder;

namespace {

// A named factory, so each test builds a fresh player and the name labels the instantiation.
struct PlayerKind {
  const char* name;
  std::function<std::unique_ptr<WavePlayer>()> make;
};

// Lets gtest print the parameter by its name.
std::ostream& operator<<(std::ostream& os, const PlayerKind& k) { return os << k.name; }

class WavePlayerContract : public ::testing::TestWithParam<PlayerKind> {
 protected:
  void SetUp() override {
    // The Qt player needs the application object before it is built.
    lyravo::testing::qtApp();
    player = GetParam().make();
    // Every contract test starts from the device type that opens wave files.
    player->setDeviceType("WaveAudio");
  }
  std::unique_ptr<WavePlayer> player;
  TempFolder dir;
};

}  // namespace

TEST_P(WavePlayerContract, MissingOrUnreadableFileIsAFailedOpenNothingMore) {
  // A missing file, a folder and an empty name must all fail alike and leave the player closed at
  // position 0.
  for (const std::string& path : {dir.file("missing.wav"), dir.path().string(), std::string()}) {
    player->setFileName(path);
    EXPECT_FALSE(player->command("open")) << "'" << path << "'";
    EXPECT_EQ(player->mode(), kModeNotOpen);
    EXPECT_FALSE(player->command("Play"));
    EXPECT_EQ(player->mode(), kModeNotOpen);
    EXPECT_EQ(player->positionMs(), 0);
  }
  EXPECT_TRUE(player->command("close")) << "closing what is not open is harmless";
}

TEST_P(WavePlayerContract, PlayFromStopKeepsThePositionClose) {
  const std::string wav = dir.file("violin.wav");
  ASSERT_TRUE(lyravo::testing::writeToneWav(wav, 3.0));
  player->setFileName(wav);
  ASSERT_TRUE(player->command("open"));
  EXPECT_EQ(player->mode(), kModeStopped);
  player->setFrom(1500);
  ASSERT_TRUE(player->command("Play"));
  EXPECT_EQ(player->mode(), kModePlaying);
  // Play starts at From, so the position is already at least 1500 ms.
  EXPECT_GE(player->positionMs(), 1500);
  ASSERT_TRUE(player->command("stop"));
  EXPECT_EQ(player->mode(), kModeStopped);
  const long stoppedAt = player->positionMs();
  EXPECT_GE(stoppedAt, 1500) << "stop must not rewind";
  EXPECT_LE(stoppedAt, 3000);
  // Read twice: the position does not move while stopped.
  EXPECT_EQ(player->positionMs(), stoppedAt);
  EXPECT_TRUE(player->command("Close"));
  EXPECT_EQ(player->mode(), kModeNotOpen);
  EXPECT_FALSE(player->command("rewind")) << "unknown command";
}

TEST_P(WavePlayerContract, OtherDeviceTypesDoNotOpen) {
  const std::string wav = dir.file("a.wav");
  ASSERT_TRUE(lyravo::testing::writeToneWav(wav, 0.5));
  player->setFileName(wav);
  // Only the wave device type opens; its match ignores case, as waveaudio shows.
  player->setDeviceType("Sequencer");
  EXPECT_FALSE(player->command("open"));
  player->setDeviceType("waveaudio");
  EXPECT_TRUE(player->command("OPEN"));
}

INSTANTIATE_TEST_SUITE_P(
    Players, WavePlayerContract,
    ::testing::Values(PlayerKind{"Null", [] { return std::unique_ptr<WavePlayer>(new NullWavePlayer); }},
                      PlayerKind{"Qt", [] { return std::unique_ptr<WavePlayer>(new QtWavePlayer); }}),
    [](const auto& info) { return std::string(info.param.name); });

namespace {
// Runs the Qt event loop until `done` or `ms` have passed.
template <class Pred>
bool runUntil(Pred done, int ms) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  // Asked once more after the loop, so a condition met on the last pass still counts.
  return done();
}
}  // namespace

// Real playback through Qt Multimedia: "From" must survive the asynchronous
// loading (the GStreamer backend drops early seeks), and a recording that
// ends by itself leaves the device stopped at its end.
TEST(QtWavePlayer, PlaysFromTheGivenPositionAndStopsAtTheEnd) {
  lyravo::testing::qtApp();
  TempFolder dir;
  const std::string wav = dir.file("take.wav");
  ASSERT_TRUE(lyravo::testing::writeToneWav(wav, 2.0));
  QtWavePlayer player;
  player.setFileName(wav);
  ASSERT_TRUE(player.command("open"));
  player.setFrom(1200);
  ASSERT_TRUE(player.command("Play"));
  // Starts far above any position, so the lowest position seen while playing can be checked.
  long lowest = 1L << 30;
  const bool moved = runUntil(
      [&] {
        lowest = std::min(lowest, player.positionMs());
        // An error ends the wait early, so the test can skip instead of timing out.
        return player.positionMs() > 1400 || !player.lastError().empty();
      },
      3000);
  if (!player.lastError().empty()) GTEST_SKIP() << "the media framework cannot play here: " << player.lastError();
  ASSERT_TRUE(moved) << "position stuck at " << player.positionMs();
  // 50 ms of slack below From 1200; a dropped seek would show positions near 0.
  EXPECT_GE(lowest, 1150) << "playing did not start at From";

  ASSERT_TRUE(runUntil([&] { return player.mode() != kModePlaying; }, 4000)) << "never reached the end";
  EXPECT_EQ(player.mode(), kModeStopped);
  // The 2-second tone ends at about 2000 ms, give or take 100 ms.
  EXPECT_NEAR(player.positionMs(), 2000, 100);
}
