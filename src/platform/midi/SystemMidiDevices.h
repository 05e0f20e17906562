#pragma once
// The machine's MIDI output devices as one numbered list: the built-in
// synthesizer first, then every ALSA sequencer output port, then the MIDI
// recorder. Cheap to construct: FluidSynth starts on the first open of the
// synthesizer, and a machine without a sequencer just lists no ALSA ports.
#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/midi/MidiOutDevices.h"

namespace lyravo::midi {

class FluidSynthBackend;
class MidiRecorderBackend;
class RtMidiBackend;

class SystemMidiDevices : public MidiOutDevices {
 public:
  SystemMidiDevices();
  ~SystemMidiDevices() override;

  int count() const override;
  std::string name(int index) const override;
  MidiResult open(int index, MidiHandle& handle) override;
  MidiResult send(MidiHandle handle, std::uint32_t packed) override;
  MidiResult close(MidiHandle handle) override;
  int outputLatencyMs(int index) const override;
  void preloadInstruments(int index, const std::vector<Instrument>& instruments) override;
  void performanceStarts() override;

  FluidSynthBackend& synthesizer() { return *synth_; }
  MidiRecorderBackend& recorder() { return *recorder_; }

 private:
  static constexpr int kMaxOpen = 32;
  struct Slot {
    MidiOutBackend* backend = nullptr;
    MidiHandle handle = 0;
  };
  // Finds which backend holds device `index`, and its port there.
  MidiOutBackend* locate(int index, int& port) const;

  std::unique_ptr<FluidSynthBackend> synth_;
  std::unique_ptr<RtMidiBackend> alsa_;
  std::unique_ptr<MidiRecorderBackend> recorder_;
  std::array<MidiOutBackend*, 3> order_{};
  std::array<Slot, kMaxOpen> slots_{};
};

}  // namespace lyravo::midi
