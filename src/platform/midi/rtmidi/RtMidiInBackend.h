#pragma once
// Input ports of a system MIDI API through RtMidi: ALSA sequencer ports on a
// desktop, JACK ports where a JACK server runs (tests). Like the output
// backend, a machine without the service lists no ports, quietly.
#include <rtmidi/RtMidi.h>

#include <memory>
#include <string>

#include "platform/midi/MidiInDevices.h"

namespace lyravo::midi {

class RtMidiInBackend : public MidiInBackend {
 public:
  struct Options {
    RtMidi::Api api = RtMidi::LINUX_ALSA;
    std::string clientName = "Lyravo";
    bool skipProbe = false;  // see RtMidiBackend::Options
  };

  RtMidiInBackend();
  explicit RtMidiInBackend(Options options);
  ~RtMidiInBackend() override;

  int portCount() const override;
  std::string portName(int port) const override;
  MidiResult open(int port, Receiver receiver) override;
  void close() override;
  bool isOpen() const override { return in_ != nullptr; }

  bool available() const { return lister_ != nullptr; }
  const std::string& lastError() const { return lastError_; }

 private:
  static void onMessage(double deltaSeconds, std::vector<unsigned char>* bytes, void* self);
  static void onError(RtMidiError::Type type, const std::string& text, void* self);
  std::unique_ptr<RtMidiIn> makeIn() const;

  Options options_;
  std::unique_ptr<RtMidiIn> lister_;
  std::unique_ptr<RtMidiIn> in_;  // the open port
  Receiver receiver_;            // read on RtMidi's thread while in_ is open
  mutable std::string lastError_;
};

}  // namespace lyravo::midi
