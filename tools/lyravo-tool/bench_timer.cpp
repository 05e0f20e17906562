// lyravo-tool bench-timer: how punctual the play timer is on this machine.
// Runs the program's timer on a Qt event loop for a while, then a bare
// sleep_until loop for as long, and prints the tick lateness of both (p50,
// p99, max), the ratio of the two p99s, and whether every period was
// accounted for (ticks + reported missed periods == elapsed / period).
// Figures only: nothing here fails on them.
#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <chrono>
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

struct Run {
  std::vector<double> latenessMs;
  std::int64_t ticks = 0;
  std::int64_t missed = 0;
  std::int64_t elapsedPeriods = 0;  // at the last tick, from the clock
};

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  const auto i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
  return v[std::min(i, v.size() - 1)];
}

Run runQtTimer(int periodMs, double seconds) {
  int argc = 1;
  char name[] = "lyravo-tool";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  lyravo::timer::QtHiTimer timer;
  Run run;
  run.latenessMs.reserve(static_cast<std::size_t>(seconds * 1000 / periodMs) + 16);
  const auto period = milliseconds(periodMs);
  timer.setPeriodMs(periodMs);
  timer.setTickHandler([&](int extra) {
    const auto now = Clock::now();
    const auto& c = timer.counter();
    run.latenessMs.push_back(duration<double, std::milli>(now - c.lastDeadline()).count());
    ++run.ticks;
    run.missed += extra;
    run.elapsedPeriods = (now - c.startTime()) / period;
  });
  timer.setEnabled(true);
  QTimer::singleShot(static_cast<int>(seconds * 1000), &app, [&] {
    timer.setEnabled(false);
    app.quit();
  });
  app.exec();
  return run;
}

Run runSleepLoop(int periodMs, double seconds) {
  lyravo::timer::TickCounter counter;
  Run run;
  run.latenessMs.reserve(static_cast<std::size_t>(seconds * 1000 / periodMs) + 16);
  const auto period = milliseconds(periodMs);
  counter.start(period);
  const auto end = counter.startTime() + std::chrono::duration_cast<Clock::duration>(duration<double>(seconds));
  while (counter.nextDeadline() <= end) {
    std::this_thread::sleep_until(counter.nextDeadline());
    const auto extra = counter.onTick();
    if (extra < 0) continue;
    const auto now = Clock::now();
    run.latenessMs.push_back(duration<double, std::milli>(now - counter.lastDeadline()).count());
    ++run.ticks;
    run.missed += extra;
    run.elapsedPeriods = (now - counter.startTime()) / period;
  }
  return run;
}

void print(const char* label, const Run& r) {
  std::printf("%-12s ticks %lld  missed periods %lld  lateness ms: p50 %.3f  p99 %.3f  max %.3f\n", label,
              static_cast<long long>(r.ticks), static_cast<long long>(r.missed), percentile(r.latenessMs, 0.50),
              percentile(r.latenessMs, 0.99), r.latenessMs.empty() ? 0.0 : *std::max_element(r.latenessMs.begin(), r.latenessMs.end()));
  const bool exact = r.ticks + r.missed == r.elapsedPeriods;
  std::printf("%-12s ticks + missed = %lld, elapsed / period = %lld: %s\n", label,
              static_cast<long long>(r.ticks + r.missed), static_cast<long long>(r.elapsedPeriods),
              exact ? "every period accounted for" : "MISMATCH");
}

int benchTimer(const std::vector<std::string>& args) {
  double seconds = 10.0;
  int periodMs = 4;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--seconds" && i + 1 < args.size()) {
      seconds = std::atof(args[++i].c_str());
    } else if (args[i] == "--period" && i + 1 < args.size()) {
      periodMs = std::atoi(args[++i].c_str());
    } else {
      std::fprintf(stderr, "usage: lyravo-tool bench-timer [--seconds S] [--period MS]\n");
      return 2;
    }
  }
  if (seconds <= 0 || periodMs <= 0) {
    std::fprintf(stderr, "lyravo-tool bench-timer: seconds and period must be positive\n");
    return 2;
  }
  std::printf("period %d ms, %.1f s each, one after the other\n", periodMs, seconds);
  const Run qt = runQtTimer(periodMs, seconds);
  print("QtHiTimer", qt);
  const Run bare = runSleepLoop(periodMs, seconds);
  print("sleep_until", bare);
  const double p99Qt = percentile(qt.latenessMs, 0.99);
  const double p99Bare = percentile(bare.latenessMs, 0.99);
  if (p99Bare > 0)
    std::printf("p99 ratio (QtHiTimer / sleep_until): %.2f (goal <= 1.5)\n", p99Qt / p99Bare);
  return 0;
}

const lyravo::tool::RegisterCommand reg("bench-timer",
                                        "bench-timer [--seconds S] [--period MS]  timer punctuality figures",
                                        benchTimer);

}  // namespace
