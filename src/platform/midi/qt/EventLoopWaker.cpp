/*
 * Pairs an eventfd with a QSocketNotifier: wake() writes to the descriptor from any thread, the
 * notifier fires on the main loop, and woken() drains the counter and runs the handler, while
 * pending_ lets only the first wake-up of a batch write.
 */
#include "platform/midi/qt/EventLoopWaker.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cstdint>

namespace lyravo::midi {

EventLoopWaker::EventLoopWaker(std::function<void()> onWake, QObject* parent)
    : QObject(parent), onWake_(std::move(onWake)) {
  fd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  // Without a descriptor there is no notifier, and wake() then does nothing, so the handler never
  // runs.
  if (fd_ < 0) return;
  notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] { woken(); });
}

EventLoopWaker::~EventLoopWaker() {
  // The notifier goes before its descriptor is closed.
  delete notifier_;
  if (fd_ >= 0) ::close(fd_);
}

void EventLoopWaker::wake() {
  if (fd_ < 0 || pending_.exchange(true, std::memory_order_acq_rel)) return;
  const std::uint64_t one = 1;
  [[maybe_unused]] const auto n = ::write(fd_, &one, sizeof one);
}

void EventLoopWaker::woken() {
  std::uint64_t count = 0;
  [[maybe_unused]] const auto n = ::read(fd_, &count, sizeof count);
  // Cleared before the handler runs: a message queued while it runs wakes
  // the loop again.
  pending_.store(false, std::memory_order_release);
  if (onWake_) onWake_();
}

}  // namespace lyravo::midi
