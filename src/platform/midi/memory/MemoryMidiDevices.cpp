/*
 * Simulated output devices held in a vector. Open, name and the failure switches address a device
 * by index, and an open device is addressed by its handle, which is the index plus one. open
 * counts opens per device, and send checks that the handle is open, applies any programmed
 * failure, then unpacks the message into sent_ stamped with nowMs_. close only lowers the count.
 * Removing a device with unplug moves every later device down one index.
 */
#include "platform/midi/memory/MemoryMidiDevices.h"

namespace lyravo::midi {

// Handles are the device index + 1, so that 0 stays "not open".
namespace {
int deviceOf(MidiHandle handle) { return static_cast<int>(handle) - 1; }
}  // namespace

MemoryMidiDevices::MemoryMidiDevices(std::vector<std::string> names) {
  sent_.reserve(4096);
  for (auto& n : names) devices_.push_back(Device{std::move(n)});
}

void MemoryMidiDevices::unplug(int device) {
  if (device < 0 || device >= count() || devices_[static_cast<std::size_t>(device)].openCount > 0) return;
  devices_.erase(devices_.begin() + device);
}

int MemoryMidiDevices::count() const { return static_cast<int>(devices_.size()); }

std::string MemoryMidiDevices::name(int index) const {
  if (index < 0 || index >= count()) return {};
  return devices_[static_cast<std::size_t>(index)].name;
}

MidiResult MemoryMidiDevices::open(int index, MidiHandle& handle) {
  handle = 0;
  if (index < 0 || index >= count()) return kMidiBadDevice;
  auto& d = devices_[static_cast<std::size_t>(index)];
  if (d.failOpen) return kMidiOpenFailed;
  ++d.openCount;
  handle = index + 1;
  return kMidiOk;
}

MidiResult MemoryMidiDevices::send(MidiHandle handle, std::uint32_t packed) {
  // Counted before any check, so sends with a bad handle or a programmed failure count too.
  ++sendAttempts_;
  int dev = deviceOf(handle);
  if (dev < 0 || dev >= count() || devices_[static_cast<std::size_t>(dev)].openCount == 0) {
    return kMidiInvalidHandle;
  }
  auto& d = devices_[static_cast<std::size_t>(dev)];
  if (d.failSends != 0) {
    // A positive count runs down to zero, after which sends succeed again; a negative one such as
    // -1 never changes, so every send fails.
    if (d.failSends > 0) --d.failSends;
    return kMidiNotReady;
  }
  // The packed word holds status in its low byte, data1 in the next and data2 in the third:
  // 0x7F3C90 gives status 0x90, data1 60, data2 127.
  sent_.push_back(SentMessage{dev, nowMs_, static_cast<int>(packed & 0xFF),
                              static_cast<int>((packed >> 8) & 0xFF),
                              static_cast<int>((packed >> 16) & 0xFF)});
  return kMidiOk;
}

MidiResult MemoryMidiDevices::close(MidiHandle handle) {
  int dev = deviceOf(handle);
  if (dev < 0 || dev >= count() || devices_[static_cast<std::size_t>(dev)].openCount == 0) {
    return kMidiInvalidHandle;
  }
  // The device and its sent messages stay; a device opened twice needs two closes before sends to
  // it fail.
  --devices_[static_cast<std::size_t>(dev)].openCount;
  return kMidiOk;
}

void MemoryMidiDevices::failNextSends(int device, int times) {
  // Setting times to 0 ends the failures.
  if (device >= 0 && device < count()) devices_[static_cast<std::size_t>(device)].failSends = times;
}

void MemoryMidiDevices::failOpen(int device, bool fail) {
  if (device >= 0 && device < count()) devices_[static_cast<std::size_t>(device)].failOpen = fail;
}

int MemoryMidiDevices::openCount(int device) const {
  if (device < 0 || device >= count()) return 0;
  return devices_[static_cast<std::size_t>(device)].openCount;
}

}  // namespace lyravo::midi
