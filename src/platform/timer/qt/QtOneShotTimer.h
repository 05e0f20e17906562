#pragma once
// The one-shot window timer of the program: a single-shot Qt timer of the
// main thread's event loop.
#include <QObject>
#include <QTimer>

#include "platform/timer/OneShotTimer.h"

namespace lyravo::timer {

class QtOneShotTimer : public QObject, public OneShotTimer {
 public:
  explicit QtOneShotTimer(QObject* parent = nullptr);

  void start(int intervalMs) override;
  void stop() override { timer_.stop(); }
  bool active() const override { return timer_.isActive(); }
  void setExpiryHandler(ExpiryHandler handler) override { handler_ = std::move(handler); }

 private:
  QTimer timer_;
  ExpiryHandler handler_;
};

}  // namespace lyravo::timer
