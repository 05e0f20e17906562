#pragma once
// In-memory input ports for tests: named ports that a test fills, presses
// delivered by hand (on the calling thread, or on a thread of the test's), and
// ports that disappear, as a USB pedal pulled out would.
#include <mutex>
#include <string>
#include <vector>

#include "platform/midi/MidiInDevices.h"

namespace lyravo::midi {

class MemoryMidiIn : public MidiInBackend {
 public:
  explicit MemoryMidiIn(std::vector<std::string> names = {"Memory pedal"});

  int portCount() const override;
  std::string portName(int port) const override;
  MidiResult open(int port, Receiver receiver) override;
  void close() override;
  bool isOpen() const override;

  // The open port receives `m` (nothing happens when no port is open).
  void deliver(const MidiInMessage& m);
  // The port leaves the list; an open one stops delivering.
  void removePort(const std::string& name);
  void addPort(const std::string& name);
  // The name of the open port; empty when none.
  std::string openName() const;

 private:
  mutable std::mutex mutex_;  // tests deliver from threads of their own
  std::vector<std::string> names_;
  std::string open_;
  Receiver receiver_;
};

}  // namespace lyravo::midi
