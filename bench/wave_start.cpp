// The start latency of the wave player (Qt Multimedia on its GStreamer
// pipeline): from the "Play" command to the first sound leaving the player,
// as the player itself measures it (the first position past the start, less
// what had already played), over 20 starts of a recording from a position
// in it, as the "Audio" play mode starts it. The audio play mode moves the
// recording's start later by this figure when it exceeds one period of the
// play timer (4 ms). Prints figures only.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

#include "platform/audio/WavePlayer.h"
#include "platform/audio/qt/QtWavePlayer.h"
#include "support/TempFolder.h"
#include "support/WaveFiles.h"

namespace {

constexpr int kStarts = 20;
constexpr long kStartFromMs = 1000;
constexpr int kWaitMs = 3000;
constexpr long kTimerPeriodMs = 4;

template <class Pred>
bool runUntil(Pred done, int ms) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
  return done();
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  lyravo::test::TempFolder folder("lyravo-bench-wave");
  const std::string take = folder.file("take.wav");
  if (!lyravo::testing::writeToneWav(take, 4.0, 440.0, 44100)) {
    std::printf("cannot write %s\n", take.c_str());
    return 1;
  }
  lyravo::audio::QtWavePlayer player;
  player.setDeviceType("WaveAudio");
  player.setFileName(take);
  std::vector<double> latencies;
  for (int i = 0; i < kStarts; ++i) {
    if (!player.command("open")) {
      std::printf("the player does not open %s\n", take.c_str());
      return 1;
    }
    // Opened a moment before, as the start of play opens it before the
    // first melody note is reached.
    runUntil([] { return false; }, 200);
    player.setFrom(kStartFromMs);
    player.command("Play");
    const bool measured = runUntil([&] { return player.lastStartLatencyMs() >= 0 || !player.lastError().empty(); },
                                   kWaitMs);
    if (!player.lastError().empty()) {
      std::printf("the media framework cannot play here: %s\n", player.lastError().c_str());
      return 1;
    }
    if (!measured) {
      std::printf("start %d: no sound within %d ms\n", i + 1, kWaitMs);
    } else {
      latencies.push_back(static_cast<double>(player.lastStartLatencyMs()));
      std::printf("start %2d: %4ld ms\n", i + 1, player.lastStartLatencyMs());
    }
    player.command("stop");
    player.command("close");
  }
  if (latencies.empty()) return 1;
  std::vector<double> sorted = latencies;
  std::sort(sorted.begin(), sorted.end());
  const double mean = std::accumulate(sorted.begin(), sorted.end(), 0.0) / static_cast<double>(sorted.size());
  double variance = 0;
  for (double v : sorted) variance += (v - mean) * (v - mean);
  const double deviation = std::sqrt(variance / static_cast<double>(sorted.size()));
  std::printf("wave player start latency over %zu starts: mean %.1f ms, median %.1f ms, min %.0f ms, max %.0f ms, "
              "spread %.0f ms, standard deviation %.1f ms\n",
              sorted.size(), mean, sorted[sorted.size() / 2], sorted.front(), sorted.back(),
              sorted.back() - sorted.front(), deviation);
  std::printf("compensation used by the audio play mode: %ld ms (%s one timer period of %ld ms)\n",
              player.startLatencyMs(), player.startLatencyMs() > kTimerPeriodMs ? "more than" : "within",
              kTimerPeriodMs);
  return 0;
}
