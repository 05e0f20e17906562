#pragma once
// The MIDI output devices the program can send to, as one numbered list:
// the built-in synthesizer first, then every ALSA sequencer output port, then
// the MIDI recorder. Calls return error values; nothing here throws.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace lyravo::midi {

// Opaque handle of an open device; 0 means "not open".
using MidiHandle = std::intptr_t;

// Result codes of device calls. 0 is success.
enum MidiResult : int {
  kMidiOk = 0,
  kMidiBadDevice = 2,   // no device with that index
  kMidiNoMemory = 7,
  kMidiInvalidHandle = 5,
  kMidiNotReady = 67,   // the device is busy; the caller may retry
  kMidiOpenFailed = 68, // the device exists but could not be opened
  kMidiWriteFailed = 69, // the recorder could not write its file (messages kept)
};

// Packs a short message the way the output call expects it.
constexpr std::uint32_t packShortMessage(int status, int data1, int data2) {
  return static_cast<std::uint32_t>(status & 0xFF) + 256u * static_cast<std::uint32_t>(data1 & 0xFF) +
         65536u * static_cast<std::uint32_t>(data2 & 0xFF);
}

// One kind of device (FluidSynth, ALSA ports, recorder, in-memory...).
// Every backend has the same shape so that the list can hold any of them.
class MidiOutBackend {
 public:
  virtual ~MidiOutBackend() = default;
  virtual int portCount() const = 0;
  virtual std::string portName(int port) const = 0;
  // On success sets `handle` to a non-zero value and returns kMidiOk.
  [[nodiscard]] virtual MidiResult open(int port, MidiHandle& handle) = 0;
  [[nodiscard]] virtual MidiResult send(MidiHandle handle, std::uint32_t packed) = 0;
  [[nodiscard]] virtual MidiResult close(MidiHandle handle) = 0;
};

// One instrument a song plays: the channel (0..15) it plays on, which tells
// a drum kit from a melodic instrument, and its program (0..127).
struct Instrument {
  int channel = 0;
  int program = 0;
  bool operator==(const Instrument&) const = default;
};

// The numbered list seen by the rest of the program.
class MidiOutDevices {
 public:
  virtual ~MidiOutDevices() = default;
  virtual int count() const = 0;
  virtual std::string name(int index) const = 0;
  [[nodiscard]] virtual MidiResult open(int index, MidiHandle& handle) = 0;
  [[nodiscard]] virtual MidiResult send(MidiHandle handle, std::uint32_t packed) = 0;
  [[nodiscard]] virtual MidiResult close(MidiHandle handle) = 0;
  // How long device `index` takes from a message to its sound, in
  // milliseconds, when it says so (the built-in synthesizer's audio buffers);
  // -1 for a device that does not know (an external instrument).
  virtual int outputLatencyMs(int index) const { return -1; }

  // A device that reads an instrument's sounds only when a program change
  // first asks for it (the built-in synthesizer) reads these now, away from
  // the window's thread, so that the first notes of a song never wait for a
  // file. The others have their sounds at hand and ignore it.
  virtual void preloadInstruments(int /*index*/, const std::vector<Instrument>& /*instruments*/) {}

  // Play starts, the devices just opened: a device that records (the MIDI
  // recorder) begins its take here, so that what was sent before (a latency
  // test, a key tried) stays out of it. The others ignore it.
  virtual void performanceStarts() {}
};

}  // namespace lyravo::midi
