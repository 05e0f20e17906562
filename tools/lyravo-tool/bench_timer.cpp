// lyravo-tool bench-timer: how punctual the play timer is on this machine.
// Runs the program's timer on a Qt event loop and a bare sleep_until loop
// for the same time (taking turns), and prints the tick lateness of both (p50,
// p99, max), the ratio of the two p99s, and whether every period was
// accounted for (ticks + reported missed periods == elapsed / period).
// Figures only: nothing here fails on them.
#include <QCoreApplication>
#include <QEventLoop>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "Command.h"
#include "platform/timer/TickCounter.h"
#include "platform/timer/qt/QtHiTimer.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::duration;
using std::chrono::milliseconds;

// Lateness of a tick: from the deadline it was waiting for to the moment it
// runs. After a stall that is the whole stall, not just the part since the
// last missed period.
struct Run {
  std::vector<double> latenessMs;
  std::int64_t ticks = 0;
  std::int64_t missed = 0;
  std::int64_t elapsedPeriods = 0;  // summed over the blocks, from the clock at each block's last tick
  bool exact = true;                // ticks + missed == elapsed / period in every block
};

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  const auto i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
  return v[std::min(i, v.size() - 1)];
}

// One block of the program's timer on the running Qt event loop.
void qtBlock(int periodMs, double seconds, lyravo::timer::QtHiTimer::Wake wake, Run& run) {
  lyravo::timer::QtHiTimer timer(nullptr, wake);
  const auto period = milliseconds(periodMs);
  std::int64_t ticks = 0, missed = 0, elapsed = 0;
  Clock::time_point end;
  QEventLoop loop;
  timer.setPeriodMs(periodMs);
  timer.setTickHandler([&](int extra) {
    const auto now = Clock::now();
    const auto& c = timer.counter();
    run.latenessMs.push_back(duration<double, std::milli>(now - (c.lastDeadline() - extra * period)).count());
    ++ticks;
    missed += extra;
    elapsed = (now - c.startTime()) / period;
    if (c.nextDeadline() > end) {
      timer.setEnabled(false);
      loop.quit();
    }
  });
  timer.setEnabled(true);
  end = timer.counter().startTime() + std::chrono::duration_cast<Clock::duration>(duration<double>(seconds));
  loop.exec();
  run.ticks += ticks;
  run.missed += missed;
  run.elapsedPeriods += elapsed;
  run.exact = run.exact && ticks + missed == elapsed;
}

// One block of a bare loop sleeping until the same absolute deadlines.
void sleepBlock(int periodMs, double seconds, Run& run) {
  lyravo::timer::TickCounter counter;
  const auto period = milliseconds(periodMs);
  std::int64_t ticks = 0, missed = 0, elapsed = 0;
  counter.start(period);
  const auto end = counter.startTime() + std::chrono::duration_cast<Clock::duration>(duration<double>(seconds));
  while (counter.nextDeadline() <= end) {
    std::this_thread::sleep_until(counter.nextDeadline());
    const auto extra = counter.onTick();
    if (extra < 0) continue;
    const auto now = Clock::now();
    run.latenessMs.push_back(duration<double, std::milli>(now - (counter.lastDeadline() - extra * period)).count());
    ++ticks;
    missed += extra;
    elapsed = (now - counter.startTime()) / period;
  }
  run.ticks += ticks;
  run.missed += missed;
  run.elapsedPeriods += elapsed;
  run.exact = run.exact && ticks + missed == elapsed;
}

void print(const char* label, const Run& r) {
  std::printf("%-12s ticks %lld  missed periods %lld  lateness ms: p50 %.3f  p99 %.3f  max %.3f\n", label,
              static_cast<long long>(r.ticks), static_cast<long long>(r.missed), percentile(r.latenessMs, 0.50),
              percentile(r.latenessMs, 0.99), r.latenessMs.empty() ? 0.0 : *std::max_element(r.latenessMs.begin(), r.latenessMs.end()));
  const bool exact = r.exact && r.ticks + r.missed == r.elapsedPeriods;
  std::printf("%-12s ticks + missed = %lld, elapsed / period = %lld: %s\n", label,
              static_cast<long long>(r.ticks + r.missed), static_cast<long long>(r.elapsedPeriods),
              exact ? "every period accounted for" : "MISMATCH");
}

// A run long enough for any figure and short enough that its tick record
// (a few megabytes) fits; a period past a second is no timer of ours.
constexpr double kLongestRunSeconds = 3600.0;
constexpr double kShortestRunSeconds = 0.001;
constexpr double kLongestPeriodMs = 1000.0;

// A finite decimal number from `lo` to `hi`, the whole text.
bool parseNumber(const std::string& text, double lo, double hi, double& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size() || !std::isfinite(v) || v < lo || v > hi) return false;
  value = v;
  return true;
}

bool parseSeconds(const std::string& text, double& seconds) {
  return parseNumber(text, kShortestRunSeconds, kLongestRunSeconds, seconds);
}

int rangeError(const char* option, const std::string& value) {
  std::fprintf(stderr, "lyravo-tool bench-timer: %s '%s': ", option, value.c_str());
  if (std::string(option) == "--period") {
    std::fprintf(stderr, "a whole number of milliseconds from 1 to %.0f\n", kLongestPeriodMs);
  } else {
    std::fprintf(stderr, "a number of seconds from %g to %.0f\n", kShortestRunSeconds, kLongestRunSeconds);
  }
  return 2;
}

int benchTimer(const std::vector<std::string>& args) {
  double seconds = 10.0;
  double block = 1.0;
  int periodMs = 4;
  auto wake = lyravo::timer::QtHiTimer::Wake::kBest;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--seconds" && i + 1 < args.size()) {
      if (!parseSeconds(args[++i], seconds)) return rangeError("--seconds", args[i]);
    } else if (args[i] == "--block" && i + 1 < args.size()) {
      if (!parseSeconds(args[++i], block)) return rangeError("--block", args[i]);
    } else if (args[i] == "--period" && i + 1 < args.size()) {
      double period = 0;
      if (!parseNumber(args[++i], 1, kLongestPeriodMs, period) || period != std::floor(period)) {
        return rangeError("--period", args[i]);
      }
      periodMs = static_cast<int>(period);
    } else if (args[i] == "--qt-wake") {
      wake = lyravo::timer::QtHiTimer::Wake::kQtTimer;
    } else {
      std::fprintf(stderr, "usage: lyravo-tool bench-timer [--seconds S] [--block S] [--period MS] [--qt-wake]\n");
      return 2;
    }
  }
  if (seconds <= 0 || block <= 0 || periodMs <= 0) {
    std::fprintf(stderr, "lyravo-tool bench-timer: seconds, block and period must be positive\n");
    return 2;
  }
  int argc = 1;
  char name[] = "lyravo-tool";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);

  // The two take turns in short blocks, so that a burst of load from other
  // programs falls on both rather than on whichever ran at the time.
  Run qt, bare;
  const auto ticksPerSecond = 1000.0 / periodMs;
  qt.latenessMs.reserve(static_cast<std::size_t>(seconds * ticksPerSecond) + 64);
  bare.latenessMs.reserve(static_cast<std::size_t>(seconds * ticksPerSecond) + 64);
  const int blocks = std::max(1, static_cast<int>(seconds / block + 0.5));
  const double each = seconds / blocks;
  for (int b = 0; b < blocks; ++b) {
    qtBlock(periodMs, each, wake, qt);
    sleepBlock(periodMs, each, bare);
  }
  {
    lyravo::timer::QtHiTimer probe(nullptr, wake);
    std::printf("period %d ms, %.1f s each in %d alternating blocks; timer wakes by %s\n", periodMs, seconds, blocks,
                probe.usesKernelTimer() ? "timerfd" : "Qt precise timer + sleep");
  }
  print("QtHiTimer", qt);
  print("sleep_until", bare);
  const double p99Qt = percentile(qt.latenessMs, 0.99);
  const double p99Bare = percentile(bare.latenessMs, 0.99);
  if (p99Bare > 0) std::printf("p99 ratio (QtHiTimer / sleep_until): %.2f (goal <= 1.5)\n", p99Qt / p99Bare);
  return 0;
}

const lyravo::tool::RegisterCommand reg("bench-timer",
                                        "bench-timer [--seconds S] [--block S] [--period MS] [--qt-wake]  timer punctuality figures",
                                        benchTimer);

}  // namespace
