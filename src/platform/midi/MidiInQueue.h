#pragma once
// Hands MIDI input from the backend's thread (one producer) to the main
// thread (one consumer) without a lock: the main thread's timer tick must
// never wait for the input thread, and the input thread must never wait for
// a tick. A full queue drops the newest message (a pedal sends a handful per
// second; 256 pending means the main thread is stalled anyway).
#include <array>
#include <atomic>
#include <cstddef>

#include "platform/midi/MidiInDevices.h"

namespace lyravo::midi {

class MidiInQueue {
 public:
  static constexpr std::size_t kCapacity = 256;  // a power of two

  // Producer thread only. False when the queue was full.
  bool push(const MidiInMessage& m) {
    const std::size_t head = head_.load(std::memory_order_relaxed);
    const std::size_t tail = tail_.load(std::memory_order_acquire);
    if (head - tail == kCapacity) {
      dropped_.fetch_add(1, std::memory_order_relaxed);
      return false;
    }
    ring_[head & (kCapacity - 1)] = m;
    head_.store(head + 1, std::memory_order_release);
    return true;
  }
  // Consumer thread only. False when nothing is pending.
  bool pop(MidiInMessage& m) {
    const std::size_t tail = tail_.load(std::memory_order_relaxed);
    if (tail == head_.load(std::memory_order_acquire)) return false;
    m = ring_[tail & (kCapacity - 1)];
    tail_.store(tail + 1, std::memory_order_release);
    return true;
  }
  std::size_t dropped() const { return dropped_.load(std::memory_order_relaxed); }

 private:
  static_assert((kCapacity & (kCapacity - 1)) == 0, "kCapacity must be a power of two");
  std::array<MidiInMessage, kCapacity> ring_{};
  alignas(64) std::atomic<std::size_t> head_{0};  // next slot the producer writes
  alignas(64) std::atomic<std::size_t> tail_{0};  // next slot the consumer reads
  std::atomic<std::size_t> dropped_{0};
};

}  // namespace lyravo::midi
