#pragma once
// The real-time timer of the program: ticks on the main thread at absolute
// deadlines (start + k * period). A Qt timer wakes the event loop just before
// each deadline and the last fraction of a millisecond is slept precisely, so
// ticks are as punctual as a bare sleep loop while the window keeps running
// its events between them. After a stall of the main thread the next tick
// reports the whole periods it missed, counted on std::chrono::steady_clock
// (Qt timers drop missed timeouts instead of catching up).
#include <QObject>
#include <QTimer>

#include "platform/timer/HiTimer.h"
#include "platform/timer/TickCounter.h"

namespace lyravo::timer {

class QtHiTimer : public QObject, public HiTimer {
  Q_OBJECT
 public:
  explicit QtHiTimer(QObject* parent = nullptr);

  // While enabled, a new period restarts the count from now.
  void setPeriodMs(int ms) override;
  int periodMs() const override { return periodMs_; }
  void setEnabled(bool enabled) override;
  bool enabled() const override { return enabled_; }
  void setTickHandler(TickHandler handler) override { handler_ = std::move(handler); }

  // For measurements (lyravo-tool bench-timer).
  const TickCounter& counter() const { return counter_; }

 private:
  void onTimeout();
  void arm();

  QTimer qtimer_;
  TickCounter counter_;
  TickHandler handler_;
  int periodMs_ = 4;
  bool enabled_ = false;
};

}  // namespace lyravo::timer
