#include "platform/timer/qt/QtOneShotTimer.h"

#include <algorithm>

namespace lyravo::timer {

QtOneShotTimer::QtOneShotTimer(QObject* parent) : QObject(parent) {
  timer_.setSingleShot(true);
  // The conductor cue is timed to the note it announces: to the millisecond,
  // not to Qt's default 5 % slack.
  timer_.setTimerType(Qt::PreciseTimer);
  // A single-shot QTimer is no longer active when it times out, so the
  // handler sees the timer stopped and may start it again.
  connect(&timer_, &QTimer::timeout, this, [this] {
    if (handler_) handler_();
  });
}

void QtOneShotTimer::start(int intervalMs) { timer_.start(std::max(0, intervalMs)); }

}  // namespace lyravo::timer
