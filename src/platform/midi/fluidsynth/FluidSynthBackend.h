#pragma once
// The built-in synthesizer: FluidSynth with the system's General MIDI
// soundfont, playing to the default audio output. Started on first open (so
// that listing devices costs nothing) and kept warm afterwards: play opens
// and closes the devices at every start and stop.
//
// With no audio output (no sound card, no sound server) it still accepts
// every message and says once on standard error that it is silent. It never
// starts a JACK server and never blocks waiting for one.
#include <fluidsynth.h>

#include <string>

#include "platform/midi/MidiOutDevices.h"

namespace lyravo::midi {

class FluidSynthBackend : public MidiOutBackend {
 public:
  struct Options {
    std::string soundFont;  // empty: the system's GM soundfont
    bool audioOutput = true;  // false: never try an audio driver (tests, tools)
  };

  FluidSynthBackend();
  explicit FluidSynthBackend(Options options);
  ~FluidSynthBackend() override;
  FluidSynthBackend(const FluidSynthBackend&) = delete;
  FluidSynthBackend& operator=(const FluidSynthBackend&) = delete;

  int portCount() const override { return 1; }
  std::string portName(int port) const override;
  int open(int port, MidiHandle& handle) override;
  int send(MidiHandle handle, std::uint32_t packed) override;
  int close(MidiHandle handle) override;

  bool started() const { return synth_ != nullptr; }
  bool silent() const { return driver_ == nullptr; }
  const std::string& audioDriverName() const { return driverName_; }
  const std::string& soundFontLoaded() const { return soundFont_; }
  int activeVoices() const;
  // The audio output's buffering, from a note to its sound: the small
  // buffers it asks for (what the audio server grants may be more).
  static int outputLatencyMs();
  // Audio buffers: kept small so that the built-in synthesizer answers about
  // as fast as an external one; two periods are the least an audio driver
  // plays without gaps.
  static constexpr int kPeriodSize = 256;
  static constexpr int kPeriods = 2;

 private:
  int start();
  void startAudio();
  void releaseNotes();

  Options options_;
  fluid_settings_t* settings_ = nullptr;
  fluid_synth_t* synth_ = nullptr;
  fluid_audio_driver_t* driver_ = nullptr;
  std::string driverName_;
  std::string soundFont_;
  bool startFailed_ = false;
  int openCount_ = 0;
};

}  // namespace lyravo::midi
