#pragma once
// Output ports of a system MIDI API through RtMidi: ALSA sequencer ports for
// the device list, JACK ports where a JACK server runs. A machine without the
// service (no /dev/snd/seq, no JACK server) simply has no such ports: nothing
// is thrown and nothing is printed.
#include <rtmidi/RtMidi.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/midi/MidiOutDevices.h"

namespace lyravo::midi {

// Port count and port name of an RtMidi lister, input or output alike; a
// failure of the sound system reads as no port and leaves its text in `error`.
int rtMidiPortCount(RtMidi* lister, std::string& error);
std::string rtMidiPortName(RtMidi* lister, int port, std::string& error);

// Our own cheap probe of the API's service (the ALSA sequencer device, a
// running JACK server), asked before RtMidi may try it and complain.
bool rtMidiServiceReachable(RtMidi::Api api);

class RtMidiBackend : public MidiOutBackend {
 public:
  struct Options {
    RtMidi::Api api = RtMidi::LINUX_ALSA;
    std::string clientName = "Lyravo";
    // Ask the service even when our own probe says it is absent. RtMidi and
    // ALSA then print their complaints; only tests want this.
    bool skipProbe = false;
  };

  RtMidiBackend();
  explicit RtMidiBackend(Options options);
  ~RtMidiBackend() override;

  int portCount() const override;
  std::string portName(int port) const override;
  MidiResult open(int port, MidiHandle& handle) override;
  MidiResult send(MidiHandle handle, std::uint32_t packed) override;
  MidiResult close(MidiHandle handle) override;

  // False when the API could not be reached (then there are no ports).
  bool available() const { return lister_ != nullptr; }
  // The last error RtMidi reported, for diagnostics.
  const std::string& lastError() const { return lastError_; }

 private:
  static constexpr int kMaxOpen = 16;
  static void onError(RtMidiError::Type type, const std::string& text, void* self);
  std::unique_ptr<RtMidiOut> makeOut() const;

  Options options_;
  std::unique_ptr<RtMidiOut> lister_;  // queries the port list
  std::array<std::unique_ptr<RtMidiOut>, kMaxOpen> open_;  // one RtMidiOut per open port
  mutable std::string lastError_;
  bool errorSeen_ = false;
};

}  // namespace lyravo::midi
