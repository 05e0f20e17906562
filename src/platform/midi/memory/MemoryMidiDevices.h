#pragma once
// In-memory output devices: every message sent is kept with the device index
// and the time given by a clock the owner sets. Used by tests and by
// lyravo-tool to see exactly what reached each device. A device can be told
// to answer "not ready" a number of times, to exercise the retry rules.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/midi/MidiOutDevices.h"

namespace lyravo::midi {

struct SentMessage {
  int device = 0;  // index in this list
  long timeMs = 0;
  int status = 0;
  int data1 = 0;
  int data2 = 0;
};

class MemoryMidiDevices : public MidiOutDevices {
 public:
  explicit MemoryMidiDevices(std::vector<std::string> names = {"Memory A", "Memory B"});

  int count() const override;
  std::string name(int index) const override;
  MidiResult open(int index, MidiHandle& handle) override;
  MidiResult send(MidiHandle handle, std::uint32_t packed) override;
  MidiResult close(MidiHandle handle) override;

  // Time stamped on the following messages.
  void setNowMs(long ms) { nowMs_ = ms; }
  // The next `times` sends to `device` answer kMidiNotReady; -1 = always.
  void failNextSends(int device, int times);
  // Opening `device` fails from now on.
  void failOpen(int device, bool fail);
  // `device` leaves the list, as an instrument unplugged does; the devices
  // after it move one place up. Only while it is closed.
  void unplug(int device);

  // Keeps each preload asked of a device (a real synthesizer would read
  // the sounds then).
  void preloadInstruments(int index, const std::vector<Instrument>& instruments) override {
    preloads_.push_back({index, instruments});
  }
  struct Preload {
    int device = 0;
    std::vector<Instrument> instruments;
  };
  // Every preload asked for, in order.
  const std::vector<Preload>& preloads() const { return preloads_; }

  // Where each start of play fell: the number of messages sent before it.
  void performanceStarts() override { performanceStarts_.push_back(sent_.size()); }
  const std::vector<std::size_t>& performanceStartsAt() const { return performanceStarts_; }

  const std::vector<SentMessage>& sent() const { return sent_; }
  void clearSent() { sent_.clear(); }
  int openCount(int device) const;  // opens not yet closed
  int sendAttempts() const { return sendAttempts_; }

 private:
  struct Device {
    std::string name;
    int openCount = 0;
    int failSends = 0;
    bool failOpen = false;
  };
  std::vector<Device> devices_;
  std::vector<SentMessage> sent_;
  std::vector<Preload> preloads_;
  std::vector<std::size_t> performanceStarts_;
  long nowMs_ = 0;
  int sendAttempts_ = 0;
};

}  // namespace lyravo::midi
