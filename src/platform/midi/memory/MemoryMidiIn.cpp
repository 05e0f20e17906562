/*
 * A test double for MIDI input: a list of port names, at most one open port with its receiver, and
 * deliver() to push a message to that receiver. Every member takes the one mutex, so a test may
 * deliver or change the port list from a thread of its own.
 */
#include "platform/midi/memory/MemoryMidiIn.h"

#include <algorithm>

#include "platform/midi/MidiOutDevices.h"

namespace lyravo::midi {

MemoryMidiIn::MemoryMidiIn(std::vector<std::string> names) : names_(std::move(names)) {}

int MemoryMidiIn::portCount() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(names_.size());
}

std::string MemoryMidiIn::portName(int port) const {
  std::lock_guard lock(mutex_);
  if (port < 0 || port >= static_cast<int>(names_.size())) return {};
  return names_[static_cast<std::size_t>(port)];
}

MidiResult MemoryMidiIn::open(int port, Receiver receiver) {
  std::lock_guard lock(mutex_);
  // Whatever was open is dropped first, so a failed open leaves no port open.
  open_.clear();
  receiver_ = nullptr;
  if (port < 0 || port >= static_cast<int>(names_.size())) return kMidiBadDevice;
  open_ = names_[static_cast<std::size_t>(port)];
  receiver_ = std::move(receiver);
  return kMidiOk;
}

void MemoryMidiIn::close() {
  std::lock_guard lock(mutex_);
  open_.clear();
  receiver_ = nullptr;
}

bool MemoryMidiIn::isOpen() const {
  std::lock_guard lock(mutex_);
  return !open_.empty();
}

void MemoryMidiIn::deliver(const MidiInMessage& m) {
  Receiver r;
  {
    std::lock_guard lock(mutex_);
    // The receiver is copied under the lock and called outside it, so it may call back into this
    // object, close included, without deadlocking on the mutex.
    r = receiver_;
  }
  if (r) r(m);
}

void MemoryMidiIn::removePort(const std::string& name) {
  std::lock_guard lock(mutex_);
  // Every port of that name is removed, not just the first.
  names_.erase(std::remove(names_.begin(), names_.end(), name), names_.end());
  // The open name is kept, so isOpen() and openName() still report the port; only delivery stops.
  if (open_ == name) receiver_ = nullptr;
}

void MemoryMidiIn::addPort(const std::string& name) {
  std::lock_guard lock(mutex_);
  names_.push_back(name);
}

std::string MemoryMidiIn::openName() const {
  std::lock_guard lock(mutex_);
  return open_;
}

}  // namespace lyravo::midi
