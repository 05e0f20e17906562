#pragma once
// MIDI input ports the musician can lead with (a foot switch, the sustain
// pedal of a keyboard). Every backend has the same shape; one port is open at
// a time. The receiver runs on the backend's own thread (RtMidi's), never on
// the main thread: it must only hand the message over, without waiting.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/midi/MidiOutDevices.h"

namespace lyravo::midi {

// One short message as it arrived.
struct MidiInMessage {
  std::uint8_t status = 0;
  std::uint8_t data1 = 0;
  std::uint8_t data2 = 0;
};

class MidiInBackend {
 public:
  using Receiver = std::function<void(const MidiInMessage&)>;

  virtual ~MidiInBackend() = default;
  virtual int portCount() const = 0;
  virtual std::string portName(int port) const = 0;
  // Opens `port` (closing the one open before) and hands every short message
  // that arrives to `receiver`, on the backend's thread. kMidiOk (0) or one of
  // the MidiResult codes of MidiOutDevices.h.
  [[nodiscard]] virtual MidiResult open(int port, Receiver receiver) = 0;
  // After close() returns the receiver is not called any more.
  virtual void close() = 0;
  virtual bool isOpen() const = 0;
};

}  // namespace lyravo::midi
