#pragma once
// The real-time timer of the program: ticks on the main thread at absolute
// deadlines (start + k * period), so a late tick never pushes the later ones
// back. On Linux the deadline is a timerfd watched by the event loop: the
// loop wakes at the deadline to the microsecond, in one wake-up, and keeps
// running the window's events between ticks. Elsewhere a Qt precise timer
// wakes the loop just before the deadline and the rest is slept.
//
// A wake-up asked for between two ticks re-arms the same kernel timer for
// the earlier deadline; the tick after it keeps its own deadline.
//
// After a stall of the main thread the next tick reports the whole periods
// it missed, counted on std::chrono::steady_clock (Qt timers drop missed
// timeouts instead of catching up).
#include <QObject>
#include <QTimer>

#include "platform/timer/HiTimer.h"
#include "platform/timer/TickCounter.h"

class QSocketNotifier;

namespace lyravo::timer {

class QtHiTimer : public QObject, public HiTimer {
  Q_OBJECT
 public:
  // How the event loop is woken: a kernel timer where there is one, else a
  // Qt precise timer plus a short sleep. Tests ask for the Qt one by name.
  enum class Wake { kBest, kQtTimer };

  explicit QtHiTimer(QObject* parent = nullptr, Wake wake = Wake::kBest);
  ~QtHiTimer() override;

  // While enabled, a new period restarts the count from now.
  void setPeriodMs(int ms) override;
  int periodMs() const override { return periodMs_; }
  void setEnabled(bool enabled) override;
  bool enabled() const override { return enabled_; }
  void setTickHandler(TickHandler handler) override { handler_ = std::move(handler); }
  void wakeAfterLastTick(int offsetMs) override;
  void setWakeHandler(WakeHandler handler) override { wakeHandler_ = std::move(handler); }

  // For measurements (lyravo-tool bench-timer).
  const TickCounter& counter() const { return counter_; }
  // True when ticks come from a kernel timer (timerfd), false on the Qt fallback.
  bool usesKernelTimer() {
    ensureWakeSource();
    return timerFd_ >= 0;
  }

 private:
  void ensureWakeSource();
  void onWake();
  void arm();
  void disarm();
  // The next moment to wake: the pending wake-up when there is one, else the tick.
  TickCounter::TimePoint nextWake() const;

  Wake wake_;
  bool wakeReady_ = false;
  QTimer qtimer_;
  int timerFd_ = -1;
  QSocketNotifier* notifier_ = nullptr;
  bool armed_ = false;
  TickCounter counter_;
  TickHandler handler_;
  WakeHandler wakeHandler_;
  bool wakePending_ = false;
  TickCounter::TimePoint wakeAt_{};
  int periodMs_ = 4;
  bool enabled_ = false;
};

}  // namespace lyravo::timer
