#pragma once
// Wakes the main thread's Qt event loop from any other thread (RtMidi's
// input thread) and runs a handler there. wake() is one write to an eventfd:
// no lock, no allocation, nothing the main thread could be holding; several
// wake-ups before the loop answers run the handler once.
#include <QObject>

#include <atomic>
#include <functional>

class QSocketNotifier;

namespace lyravo::midi {

class EventLoopWaker : public QObject {
 public:
  explicit EventLoopWaker(std::function<void()> onWake = {}, QObject* parent = nullptr);
  ~EventLoopWaker() override;

  // Main thread, before the first wake-up.
  void setHandler(std::function<void()> onWake) { onWake_ = std::move(onWake); }

  // Any thread.
  void wake();

 private:
  void woken();

  std::function<void()> onWake_;
  int fd_ = -1;
  QSocketNotifier* notifier_ = nullptr;
  std::atomic<bool> pending_{false};
};

}  // namespace lyravo::midi
